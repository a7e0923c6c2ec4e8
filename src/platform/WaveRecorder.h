// Writes mixed samples (kMixFormat) into a RIFF WAVE file as they are produced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace velmora {

class CWaveRecorder {
public:
    CWaveRecorder() = default;
    ~CWaveRecorder() { Close(); }
    CWaveRecorder(const CWaveRecorder&) = delete;
    CWaveRecorder& operator=(const CWaveRecorder&) = delete;

    // Creates or truncates the file and writes a header; true on failure with the reason in outError.
    [[nodiscard]] bool Open(const std::string& path, std::string& outError);
    // Appends stereo frames. Frames beyond what a WAVE file can describe are dropped.
    void Write(const std::int16_t* frames, std::size_t count);
    // Fixes the sizes in the header and closes the file.
    void Close();

    bool IsOpen() const { return m_file != nullptr; }
    std::uint64_t FramesWritten() const { return m_frames; }
    // A write failed (disk full); the file holds what was written before.
    bool Failed() const { return m_failed; }

private:
    void WriteSizes();

    std::FILE* m_file = nullptr;
    std::uint64_t m_frames = 0;
    bool m_failed = false;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace velmora
