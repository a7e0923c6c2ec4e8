// CVorbis: Ogg Vorbis files decoded by libvorbisfile, which reads through our file layer (so sounds in archives and
// patches play) or from an in-memory image of the file after Preload.
#pragma once

#include "sound/ISound.h"

#include <cstdint>
#include <memory>
#include <vector>

struct OggVorbis_File;

namespace velmora {

class CVorbis : public ISound {
public:
    CVorbis();
    ~CVorbis() override;
    CVorbis(const CVorbis&) = delete;
    CVorbis& operator=(const CVorbis&) = delete;

    // Parsing starts at the file's current position.
    [[nodiscard]] bool Open(const std::shared_ptr<CFile>& file) override;
    void Preload() override;
    std::int64_t Read(void* buffer, std::size_t bytes) override;
    void Rewind() override;
    int GetSamplesPerSec() const override { return m_samplesPerSec; }
    int GetBitsPerSample() const override { return 16; }
    int GetChannels() const override { return m_channels; }
    std::uint64_t GetLength() const override { return m_length; }
    std::uint64_t GetLoopPartLength() const override { return m_loopPart ? m_loopPart->GetLength() : 0; }

    // The decoder's I/O, over the memory image when there is one, else over the file.
    std::size_t SourceRead(void* buffer, std::size_t bytes);
    int SourceSeek(std::int64_t offset, int whence);
    long SourceTell();

private:
    // Opens the decoder at the source's current position; true on failure.
    [[nodiscard]] bool OpenDecoder();
    void CloseDecoder();

    std::unique_ptr<OggVorbis_File> m_decoder;
    bool m_decoderOpen = false;
    // Set when the stream changes format mid-way (a chained file); nothing after that point is delivered.
    bool m_ended = false;
    std::shared_ptr<CFile> m_file;
    std::vector<std::uint8_t> m_image;
    bool m_hasImage = false;
    std::size_t m_imagePosition = 0;
    int m_samplesPerSec = 0;
    int m_channels = 0;
    std::uint64_t m_length = 0;
    std::shared_ptr<ISound> m_loopPart;
    bool m_switched = false;
};

} // namespace velmora
