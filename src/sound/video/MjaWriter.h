// Builds an .mja file from JPEG images: the header, then per frame the colour image and, in a file with alpha,
// the alpha image, each after its 32-bit little-endian size.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora {

class CMjaWriter {
public:
    CMjaWriter(std::uint32_t framesPerSecond, bool withAlpha);

    // True on failure: an empty colour image, an alpha image missing from (or given to) a file with (without)
    // alpha, or an image of 2 GiB or more.
    [[nodiscard]] bool AddFrame(std::span<const std::uint8_t> colourJpeg, std::span<const std::uint8_t> alphaJpeg = {});

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    std::size_t FrameCount() const { return m_frames; }
    // Writes the file at an operating-system path; true on failure.
    [[nodiscard]] bool Write(const std::string& path) const;

private:
    void Append32(std::uint32_t value);

    bool m_withAlpha;
    std::size_t m_frames = 0;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace velmora
