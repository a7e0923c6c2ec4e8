// Sound test helpers.
#include "SoundFixtures.h"

#include "sound/VorbisWriter.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace velmora::test {

namespace {

// Little-endian, lowest byte first, as RIFF stores its sizes and fmt fields.
std::string Le32(std::uint32_t value) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(value >> (8 * i));
    return out;
}

std::string Le16(std::uint32_t value) {
    // Keeps the low two bytes of the 32-bit encoding; higher bits are dropped.
    return Le32(value).substr(0, 2);
}

// A plain file that reports each name it opens.
class CRecordingFile : public CFile {
public:
    // Only a reference to the log is held, so the vector must outlive every file and its clones.
    explicit CRecordingFile(std::vector<std::string>& log) : m_log(log) {}
    // A clone writes to the same log, so names opened through copies are reported too; state is
    // copied only when copyState is set.
    std::shared_ptr<CFile> Clone(bool copyState) const override {
        auto copy = std::make_shared<CRecordingFile>(m_log);
        if (copyState)
            copy->CopyStateFrom(*this);
        return copy;
    }
    [[nodiscard]] bool Open(const std::string& name) override {
        // The name is logged before opening, so failed opens are reported as well.
        m_log.push_back(name);
        return CFile::Open(name);
    }

private:
    std::vector<std::string>& m_log;
};

} // namespace

CWaveBuilder& CWaveBuilder::Chunk(const std::string& id, const std::string& body, bool pad) {
    // The chunk header is the four-byte id, then the body size, which never counts the pad byte.
    m_chunks += id + Le32(static_cast<std::uint32_t>(body.size())) + body;
    // RIFF chunks start at even offsets; with pad false, an odd body leaves the next chunk at an
    // odd offset.
    if (pad && body.size() % 2 != 0)
        m_chunks += '\0';
    return *this;
}

CWaveBuilder& CWaveBuilder::Format(int channels, int rate, int bits, int tag, int byteRate, int blockAlign) {
    // A negative blockAlign or byteRate means it is derived: 2 channels of 16 bits give an align
    // of 4, and at 44100 Hz a byte rate of 176400.
    const int align = blockAlign >= 0 ? blockAlign : channels * (bits / 8);
    const int perSecond = byteRate >= 0 ? byteRate : align * rate;
    return Chunk("fmt ", Le16(static_cast<std::uint32_t>(tag)) + Le16(static_cast<std::uint32_t>(channels)) +
                             Le32(static_cast<std::uint32_t>(rate)) + Le32(static_cast<std::uint32_t>(perSecond)) +
                             Le16(static_cast<std::uint32_t>(align)) + Le16(static_cast<std::uint32_t>(bits)));
}

std::string CWaveBuilder::Build() const {
    // The RIFF size counts the "WAVE" tag plus all the chunks.
    return "RIFF" + Le32(static_cast<std::uint32_t>(m_chunks.size() + 4)) + "WAVE" + m_chunks;
}

std::string MakeWave(int channels, int rate, int bits, const std::string& pcm) {
    return CWaveBuilder().Format(channels, rate, bits).Data(pcm).Build();
}

std::vector<std::int16_t> Tone(std::size_t frames, int channels, int rate, double hertz, int amplitude) {
    std::vector<std::int16_t> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            // Channel c runs at hertz × (c+2)/2, so channel 0 is at hertz and channel 1 at one and
            // a half times it, and the channels differ.
            const double f = hertz * (c + 2) / 2.0;
            out[i * channels + c] =
                static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * M_PI * f * double(i) / rate)));
        }
    return out;
}

std::string Bytes(const std::vector<std::int16_t>& samples) {
    std::string out(samples.size() * 2, '\0');
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Little-endian, low byte first, matching Samples below.
        out[i * 2] = static_cast<char>(samples[i] & 0xFF);
        out[i * 2 + 1] = static_cast<char>((samples[i] >> 8) & 0xFF);
    }
    return out;
}

std::vector<std::int16_t> Samples(const std::string& bytes) {
    // An odd trailing byte is dropped.
    std::vector<std::int16_t> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i * 2]) |
                                           static_cast<std::uint8_t>(bytes[i * 2 + 1]) << 8);
    return out;
}

std::string MakeOgg(const std::vector<std::int16_t>& samples, int rate, int channels, int serial) {
    CVorbisSettings settings;
    settings.serial = serial;
    settings.rate = rate;
    settings.channels = channels;
    std::vector<std::uint8_t> out;
    // A nonzero return from EncodeVorbis is failure and gives an empty string.
    if (EncodeVorbis(samples, settings, out))
        return {};
    return std::string(out.begin(), out.end());
}

::testing::AssertionResult SamePcm(const std::string& actual, const std::string& expected) {
    if (actual == expected)
        return ::testing::AssertionSuccess();
    std::size_t at = 0;
    // at is the first differing byte; when one string is a prefix of the other, it is the shorter
    // length.
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                         << " were expected; they differ from byte " << at;
}

std::string ReadPcm(ISound& sound, std::size_t piece) {
    std::string out;
    std::string buffer(piece, '\0');
    for (;;) {
        // Any read shorter than piece, including 0 or a negative error, ends the loop; only
        // positive counts are appended.
        const std::int64_t got = sound.Read(buffer.data(), piece);
        if (got > 0)
            out.append(buffer.data(), static_cast<std::size_t>(got));
        if (got < static_cast<std::int64_t>(piece))
            return out;
    }
}

std::string ReferenceVorbisPcm(const std::filesystem::path& path) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        return {};
    std::string out;
    char buffer[4096];
    int section = 0;
    long got;
    // The ov_read arguments ask for little-endian, 16-bit signed samples; 0 means the end of the
    // stream.
    while ((got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) != 0) {
        if (got > 0)
            out.append(buffer, static_cast<std::size_t>(got));
        else if (got != OV_HOLE)
            break;
    }
    ov_clear(&file);
    return out;
}

std::int64_t CPcmSound::Read(void* buffer, std::size_t bytes) {
    // Reads are counted before the failing check, so failed reads count too.
    ++reads;
    if (failing)
        return -1;
    if (m_switched)
        return m_loopPart->Read(buffer, bytes);
    // m_position never passes m_pcm.size(), so count is what remains of the head, or 0 at its end.
    const std::size_t count = std::min(bytes, m_pcm.size() - m_position);
    std::memcpy(buffer, m_pcm.data() + m_position, count);
    m_position += count;
    // A full read, or the end with no loop part, returns count, which is 0 once the head is used
    // up.
    if (count == bytes || !m_loopPart)
        return static_cast<std::int64_t>(count);
    // After this point every read goes to the loop part. A failed loop read adds nothing, so 3
    // bytes left of 8 requested, with a failing loop part, returns 3.
    m_switched = true;
    const std::int64_t rest = m_loopPart->Read(static_cast<char*>(buffer) + count, bytes - count);
    return static_cast<std::int64_t>(count) + std::max<std::int64_t>(rest, 0);
}

void CPcmSound::Rewind() {
    // After the switch only the loop part is rewound, so the head does not play again.
    if (m_switched)
        m_loopPart->Rewind();
    else
        m_position = 0;
}

std::string Constant(std::size_t frames, std::int16_t left, std::int16_t right) {
    std::vector<std::int16_t> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i * 2] = left;
        samples[i * 2 + 1] = right;
    }
    return Bytes(samples);
}

std::shared_ptr<CFile> CRecordingFileFactory::Create() {
    // Every created file logs into opened, so it collects the names from all files of this
    // factory.
    return std::make_shared<CRecordingFile>(opened);
}

} // namespace velmora::test
