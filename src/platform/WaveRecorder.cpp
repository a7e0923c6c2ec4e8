// WAVE file writing for recorded runs.
#include "platform/WaveRecorder.h"

#include "platform/AudioFormat.h"

#include <cerrno>
#include <cstring>

namespace velmora {

namespace {

// The header is 12 bytes of RIFF chunk, 24 of fmt chunk and 8 of data chunk header, with samples
// from byte 44.
constexpr std::uint32_t kHeaderBytes = 44;
// The RIFF size field counts the file minus its first 8 bytes and must fit in 32 bits.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8);

// Stores the low 16 bits little-endian; Put32 writes the low half first and so is little-endian
// too.
void Put16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t value) {
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

} // namespace

bool CWaveRecorder::Open(const std::string& path, std::string& outError) {
    // Close runs before the counters are reset, so a previous file gets its real frame count in
    // its header.
    Close();
    m_frames = 0;
    m_failed = false;
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) {
        outError = "cannot write " + path + ": " + std::strerror(errno);
        return true;
    }
    // The RIFF size at offset 4 and the data size at offset 40 stay zero here and are filled in by
    // WriteSizes.
    std::uint8_t header[kHeaderBytes] = {};
    std::memcpy(header, "RIFF", 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    // An fmt chunk of 16 bytes with format tag 1, uncompressed PCM.
    Put32(header + 16, 16);
    Put16(header + 20, 1);
    Put16(header + 22, static_cast<std::uint32_t>(kMixFormat.channels));
    Put32(header + 24, static_cast<std::uint32_t>(kMixFormat.rate));
    // Byte rate is the sample rate times the bytes per frame.
    Put32(header + 28, static_cast<std::uint32_t>(kMixFormat.rate * kMixFormat.BlockAlign()));
    Put16(header + 32, static_cast<std::uint32_t>(kMixFormat.BlockAlign()));
    Put16(header + 34, static_cast<std::uint32_t>(kMixFormat.bits));
    std::memcpy(header + 36, "data", 4);
    if (std::fwrite(header, 1, sizeof header, m_file) != sizeof header) {
        outError = "cannot write " + path + ": " + std::strerror(errno);
        std::fclose(m_file);
        m_file = nullptr;
        return true;
    }
    // Gives the file the sizes of an empty recording before any frame is appended.
    WriteSizes();
    return false;
}

void CWaveRecorder::Write(const std::int16_t* frames, std::size_t count) {
    if (!m_file || m_failed)
        return;
    // Room is counted in frames, from the largest data size down to what is written; once it is 0,
    // further frames are dropped.
    const std::uint64_t room = kMaxDataBytes / kMixFrameBytes - m_frames;
    if (count > room)
        count = static_cast<std::size_t>(room);
    m_bytes.resize(count * kMixFrameBytes);
    // Written byte by byte so the file is little-endian whatever the host is.
    for (std::size_t i = 0; i < count * 2; ++i)
        Put16(&m_bytes[i * 2], static_cast<std::uint16_t>(frames[i]));
    if (std::fwrite(m_bytes.data(), 1, m_bytes.size(), m_file) != m_bytes.size()) {
        // After a failure every later Write returns at once, and m_frames stays at the frames
        // written before it, which Close records in the header.
        m_failed = true;
        return;
    }
    m_frames += count;
}

void CWaveRecorder::WriteSizes() {
    // This fits 32 bits because Write caps m_frames at kMaxDataBytes.
    const auto data = static_cast<std::uint32_t>(m_frames * kMixFrameBytes);
    std::uint8_t size[4];
    Put32(size, data + kHeaderBytes - 8);
    // The end position is restored after the header is patched, so later Write calls still append.
    const long end = std::ftell(m_file);
    std::fseek(m_file, 4, SEEK_SET);
    std::fwrite(size, 1, 4, m_file);
    Put32(size, data);
    std::fseek(m_file, 40, SEEK_SET);
    std::fwrite(size, 1, 4, m_file);
    std::fseek(m_file, end, SEEK_SET);
}

void CWaveRecorder::Close() {
    if (!m_file)
        return;
    WriteSizes();
    std::fclose(m_file);
    m_file = nullptr;
}

} // namespace velmora
