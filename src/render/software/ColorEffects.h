// The negative, grayscale and colour-multiply effects, evaluated as the GPU renderer's pixel shader does, so that a
// layer looks the same on both renderers.
#pragma once

#include <cstdint>

namespace velmora {

struct TColorEffects {
    bool negative = false;
    bool grayscale = false;
    int multiply = 0; // 0xRRGGBB; 0 turns the effect off
    bool Any() const { return negative || grayscale || multiply != 0; }
};

// Rewrites blue, green and red of `count` pixels (B G R A) in place; alpha is untouched. Each channel is taken as
// c / 255, inverted (negative), replaced by 0.298912 r + 0.586611 g + 0.114478 b (grayscale) and multiplied by the
// colour's channel / 255, in that order, then stored rounded to the nearest byte like a render target does.
void ApplyColorEffects(std::uint8_t* pixels, int count, const TColorEffects& effects);

} // namespace velmora
