// Negative, grayscale and colour multiply on the software renderer give the GPU renderer's colours.
#include "render/software/ColorEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Bgra = std::array<int, 4>;

// The name becomes the test's suffix. `in` and `want` are pixels in B, G, R, A order.
struct EffectCase {
    const char* name;
    TColorEffects effects;
    Bgra in;
    Bgra want;
};

class ColorEffect : public ::testing::TestWithParam<EffectCase> {};

TEST_P(ColorEffect, GivesWorkedColour) {
    const EffectCase& c = GetParam();
    std::uint8_t px[4] = {std::uint8_t(c.in[0]), std::uint8_t(c.in[1]), std::uint8_t(c.in[2]), std::uint8_t(c.in[3])};
    // A single pixel is processed, so the count is 1.
    ApplyColorEffects(px, 1, c.effects);
    EXPECT_EQ((Bgra{px[0], px[1], px[2], px[3]}), c.want);
}

// Effects are given as {negative, grayscale, multiply}, with multiply as 0xRRGGBB. They apply in
// that order, a multiply of 0 turns the step off, and alpha is never changed.
INSTANTIATE_TEST_SUITE_P(
    Worked, ColorEffect,
    ::testing::Values(EffectCase{"NegativeInverts", {true, false, 0}, {10, 20, 30, 77}, {245, 235, 225, 77}},
                      // 0.298912 * 255 = 76.2 -> 76
                      EffectCase{"GrayOfRed", {false, true, 0}, {0, 0, 255, 5}, {76, 76, 76, 5}},
                      // 0.114478 * 255 = 29.2 -> 29
                      EffectCase{"GrayOfBlue", {false, true, 0}, {255, 0, 0, 5}, {29, 29, 29, 5}},
                      EffectCase{"GrayOfWhiteStaysWhite", {false, true, 0}, {255, 255, 255, 0}, {255, 255, 255, 0}},
                      // 0xFF8000: red 255, green 128, blue 0
                      EffectCase{"MultiplyByColour", {false, false, 0xFF8000}, {255, 255, 255, 1}, {0, 128, 255, 1}},
                      EffectCase{"MultiplyZeroIsOff", {false, false, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
                      EffectCase{"NegativeThenGray", {true, true, 0}, {0, 0, 0, 9}, {255, 255, 255, 9}},
                      // black inverted is 1.0; times 64 / 255 -> 64
                      EffectCase{"NegativeThenMultiply", {true, false, 0x404040}, {0, 0, 0, 9}, {64, 64, 64, 9}},
                      // green 1.0 -> gray 0.586611 -> times blue 1.0 = 149.6 -> 150; red and green multipliers 0
                      EffectCase{"GrayThenMultiply", {false, true, 0x0000FF}, {0, 255, 0, 9}, {150, 0, 0, 9}}),
    [](const ::testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.name); });

// The GPU shader's arithmetic, normalised floats, stored to an 8-bit target rounded to nearest.
Bgra ShaderReference(const TColorEffects& e, Bgra in) {
    // The input is B, G, R, A, so rgb[0] takes red from in[2].
    float rgb[3] = {in[2] / 255.0f, in[1] / 255.0f, in[0] / 255.0f};
    if (e.negative)
        for (float& v : rgb)
            v = 1.0f - v;
    if (e.grayscale) {
        const float g = 0.298912f * rgb[0] + 0.586611f * rgb[1] + 0.114478f * rgb[2];
        rgb[0] = rgb[1] = rgb[2] = g;
    }
    // A multiply of zero skips the step instead of blacking the pixel out.
    if (e.multiply != 0) {
        rgb[0] *= ((e.multiply >> 16) & 255) / 255.0f;
        rgb[1] *= ((e.multiply >> 8) & 255) / 255.0f;
        rgb[2] *= (e.multiply & 255) / 255.0f;
    }
    // Each float is stored to 8 bits rounded to nearest and clamped to 0..255, and the result goes
    // back to B, G, R, A order.
    auto q = [](float v) { return std::clamp(int(v * 255.0f + 0.5f), 0, 255); };
    return {q(rgb[2]), q(rgb[1]), q(rgb[0]), in[3]};
}

TEST(ColorEffect, EveryCombinationMatchesShaderOverColourSweep) {
    // Masks 1 to 7 cover every non-empty combination of the three effects. Multiply uses 0x3C80F0
    // whenever bit 2 is set.
    for (int mask = 1; mask < 8; ++mask) {
        const TColorEffects e{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) ? 0x3C80F0 : 0};
        std::vector<std::uint8_t> pixels;
        std::vector<Bgra> inputs;
        // Steps of 3 from 0 give 86 pixels, including 255. The alpha v ^ 0x5A varies, so it is
        // checked to pass through unchanged.
        for (int v = 0; v < 256; v += 3) {
            const Bgra in{v, 255 - v, (v * 37) & 255, v ^ 0x5A};
            inputs.push_back(in);
            pixels.insert(pixels.end(),
                          {std::uint8_t(in[0]), std::uint8_t(in[1]), std::uint8_t(in[2]), std::uint8_t(in[3])});
        }
        // All the pixels go in one call, so any state carried from pixel to pixel would show up
        // here.
        ApplyColorEffects(pixels.data(), int(inputs.size()), e);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const Bgra got{pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2], pixels[4 * i + 3]};
            ASSERT_EQ(got, ShaderReference(e, inputs[i])) << "effects " << mask << " input " << i;
        }
    }
}

} // namespace
} // namespace velmora
