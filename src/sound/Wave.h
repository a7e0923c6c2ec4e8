// CWave: RIFF WAVE files with integer PCM (8- or 16-bit, mono or stereo, any rate), chunks in any order.
#pragma once

#include "sound/ISound.h"

#include <cstdint>
#include <memory>

namespace velmora {

class CWave : public ISound {
public:
    [[nodiscard]] bool Open(const std::shared_ptr<CFile>& file) override;
    void Preload() override {}
    std::int64_t Read(void* buffer, std::size_t bytes) override;
    void Rewind() override;
    int GetSamplesPerSec() const override { return static_cast<int>(m_samplesPerSec); }
    int GetBitsPerSample() const override { return m_bitsPerSample; }
    int GetChannels() const override { return m_channels; }
    std::uint64_t GetLength() const override { return m_dataSize; }
    std::uint64_t GetLoopPartLength() const override { return m_loopPart ? m_loopPart->GetLength() : 0; }

private:
    // Reads the header and finds the data; true on failure. `padded` skips a pad byte after odd-sized chunks.
    [[nodiscard]] bool ReadHeader(bool padded, bool& outSkippedOdd);
    // Reads chunk headers until `id`; leaves the file just after that chunk's size field. True when it is missing.
    [[nodiscard]] bool FindChunk(const char* id, std::uint32_t& outSize, bool padded, bool& outSkippedOdd);

    std::shared_ptr<CFile> m_file;
    bool m_opened = false;
    std::uint32_t m_samplesPerSec = 0;
    std::uint16_t m_bitsPerSample = 0;
    std::uint16_t m_channels = 0;
    std::uint32_t m_dataSize = 0;
    std::int64_t m_dataStart = 0;
    std::uint32_t m_position = 0;
    std::shared_ptr<ISound> m_loopPart;
    bool m_switched = false;
};

} // namespace velmora
