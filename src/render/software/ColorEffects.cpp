// Colour effects of the software renderer.
#include "render/software/ColorEffects.h"

#include <array>

namespace velmora {
namespace {

// Rounds a 0..1 value to the nearest byte as scaled by 255 plus 0.5 and truncated, so 0.5 gives
// 128; the negated test sends NaN and non-positive results to 0, and 255 or more gives 255.
std::uint8_t ToByte(float value) {
    const float scaled = value * 255.0f + 0.5f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? std::uint8_t(255) : static_cast<std::uint8_t>(static_cast<int>(scaled));
}

} // namespace

void ApplyColorEffects(std::uint8_t* pixels, int count, const TColorEffects& effects) {
    if (!effects.Any())
        return;
    // Multipliers in B, G, R order.
    std::array<float, 3> multiply{1.0f, 1.0f, 1.0f};
    // Byte c of the 0xRRGGBB value matches pixel index c, so 0xFF8000 gives blue 0, green 128/255
    // and red 1.
    if (effects.multiply != 0)
        for (int c = 0; c < 3; ++c)
            multiply[c] = float((effects.multiply >> (8 * c)) & 255) / 255.0f;
    // Each channel's value after the negative, by byte.
    std::array<float, 256> channel;
    for (int v = 0; v < 256; ++v)
        channel[v] = effects.negative ? 1.0f - float(v) / 255.0f : float(v) / 255.0f;

    // Without grayscale each output channel depends only on its own input byte, so one 3 by 256
    // table built here serves every pixel.
    if (!effects.grayscale) {
        std::array<std::array<std::uint8_t, 256>, 3> table;
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v)
                table[c][v] = ToByte(channel[v] * multiply[c]);
        for (int i = 0; i < count; ++i, pixels += 4)
            for (int c = 0; c < 3; ++c)
                pixels[c] = table[c][pixels[c]];
        return;
    }
    // Grayscale mixes the channels, so each pixel is computed directly, weighting red (index 2),
    // green and blue after the negative.
    for (int i = 0; i < count; ++i, pixels += 4) {
        const float gray =
            0.298912f * channel[pixels[2]] + 0.586611f * channel[pixels[1]] + 0.114478f * channel[pixels[0]];
        for (int c = 0; c < 3; ++c)
            pixels[c] = ToByte(gray * multiply[c]);
    }
}

} // namespace velmora
