// JPEG encoding through libjpeg-turbo, for writing .mja frames: colour images as three components, alpha images
// as one (their luminance).
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

class ISurface;

class CJpegEncoder {
public:
    explicit CJpegEncoder(int quality = 90) : m_quality(quality) {}

    // Any surface format; a gray surface is spread to three equal components. True on failure.
    [[nodiscard]] bool EncodeColour(ISurface& surface, std::vector<std::uint8_t>& outJpeg) const;
    // The surface's luminance as a one-component JPEG. True on failure.
    [[nodiscard]] bool EncodeGray(ISurface& surface, std::vector<std::uint8_t>& outJpeg) const;

private:
    [[nodiscard]] bool Encode(ISurface& surface, bool gray, std::vector<std::uint8_t>& outJpeg) const;

    int m_quality;
};

} // namespace velmora
