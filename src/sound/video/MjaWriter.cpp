// The .mja writer.
#include "sound/video/MjaWriter.h"

#include <cstdio>
#include <memory>

#include "sound/video/Mja.h"

namespace velmora {

CMjaWriter::CMjaWriter(std::uint32_t framesPerSecond, bool withAlpha) : m_withAlpha(withAlpha) {
    // The header as CMja reads it: "MJA", the flags byte, then the rate as a 32-bit little-endian
    // value.
    m_bytes = {'M', 'J', 'A', std::uint8_t(withAlpha ? CMja::kFlagAlpha : 0)};
    Append32(framesPerSecond);
}

// Least significant byte first.
void CMjaWriter::Append32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        m_bytes.push_back(std::uint8_t(value >> shift));
}

bool CMjaWriter::AddFrame(std::span<const std::uint8_t> colourJpeg, std::span<const std::uint8_t> alphaJpeg) {
    constexpr std::size_t kLimit = 0x7FFFFFFF;
    // Fails on an empty colour image or a size beyond the reader's signed 32-bit limit. It also
    // fails when an alpha image is given to a writer without alpha, or missing from a writer with
    // alpha.
    if (colourJpeg.empty() || colourJpeg.size() > kLimit || alphaJpeg.size() > kLimit ||
        m_withAlpha == alphaJpeg.empty())
        return true;
    Append32(std::uint32_t(colourJpeg.size()));
    m_bytes.insert(m_bytes.end(), colourJpeg.begin(), colourJpeg.end());
    if (m_withAlpha) {
        Append32(std::uint32_t(alphaJpeg.size()));
        m_bytes.insert(m_bytes.end(), alphaJpeg.begin(), alphaJpeg.end());
    }
    ++m_frames;
    return false;
}

bool CMjaWriter::Write(const std::string& path) const {
    // The deleter closes the file on every early return.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        return true;
    if (std::fwrite(m_bytes.data(), 1, m_bytes.size(), file.get()) != m_bytes.size())
        return true;
    // Released before fclose so the deleter does not close it a second time. A failed close, which
    // can lose buffered bytes, counts as failure.
    return std::fclose(file.release()) != 0;
}

} // namespace velmora
