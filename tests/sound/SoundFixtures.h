// Sound test helpers: WAVE files built chunk by chunk, synthetic tones, Vorbis fixtures, whole-sound reads and a
// file factory that remembers the names it opened.
#pragma once

#include "file/FileFactory.h"
#include "sound/ISound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

// A RIFF WAVE file assembled from chunks in the order they are added; odd chunks are padded only when asked.
class CWaveBuilder {
public:
    CWaveBuilder& Chunk(const std::string& id, const std::string& body, bool pad = false);
    // A PCM format chunk whose byte rate and block align follow from the other fields unless given.
    CWaveBuilder& Format(int channels, int rate, int bits, int tag = 1, int byteRate = -1, int blockAlign = -1);
    CWaveBuilder& Data(const std::string& pcm) { return Chunk("data", pcm); }
    std::string Build() const;

private:
    std::string m_chunks;
};

// A plain PCM WAVE file.
std::string MakeWave(int channels, int rate, int bits, const std::string& pcm);

// Interleaved signed 16-bit frames: a sine of `hertz` in every channel, or channel c at hertz × (c + 2) / 2.
std::vector<std::int16_t> Tone(std::size_t frames, int channels, int rate, double hertz, int amplitude = 12000);
std::string Bytes(const std::vector<std::int16_t>& samples);
std::vector<std::int16_t> Samples(const std::string& bytes);
// An Ogg Vorbis file of the samples.
std::string MakeOgg(const std::vector<std::int16_t>& samples, int rate, int channels, int serial = 1);

// Byte strings of PCM compared without printing them: sizes and the first difference on failure.
::testing::AssertionResult SamePcm(const std::string& actual, const std::string& expected);

// Everything the sound delivers from where it stands until a read comes back short.
std::string ReadPcm(ISound& sound, std::size_t piece = 4096);

// PCM of an Ogg Vorbis file decoded by libvorbisfile alone, as 16-bit little-endian; empty when it cannot.
std::string ReferenceVorbisPcm(const std::filesystem::path& path);

// A sound held in memory, with an optional loop part that follows it as a file's "_b" companion would.
class CPcmSound : public ISound {
public:
    CPcmSound(std::string pcm, int rate, int channels, int bits = 16, std::shared_ptr<ISound> loopPart = nullptr)
        : m_pcm(std::move(pcm)), m_rate(rate), m_channels(channels), m_bits(bits), m_loopPart(std::move(loopPart)) {}
    [[nodiscard]] bool Open(const std::shared_ptr<CFile>&) override { return false; }
    void Preload() override {}
    std::int64_t Read(void* buffer, std::size_t bytes) override;
    void Rewind() override;
    int GetSamplesPerSec() const override { return m_rate; }
    int GetBitsPerSample() const override { return m_bits; }
    int GetChannels() const override { return m_channels; }
    std::uint64_t GetLength() const override { return m_pcm.size(); }
    std::uint64_t GetLoopPartLength() const override { return m_loopPart ? m_loopPart->GetLength() : 0; }

    int reads = 0;
    // Read reports failure (-1) from now on.
    bool failing = false;

private:
    std::string m_pcm;
    int m_rate, m_channels, m_bits;
    std::shared_ptr<ISound> m_loopPart;
    std::size_t m_position = 0;
    bool m_switched = false;
};

// Frames of 16-bit stereo PCM all holding the same left and right values.
std::string Constant(std::size_t frames, std::int16_t left, std::int16_t right);

// Makes plain files and logs every name one of them was asked to open.
class CRecordingFileFactory : public CFileFactory {
public:
    std::shared_ptr<CFile> Create() override;
    std::vector<std::string> opened;
};

} // namespace velmora::test
