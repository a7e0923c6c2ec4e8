// lyedit's pixel operations on surfaces: each colour mode on chosen pixels (single-precision products) and the
// drawing of another image through the software blend loops, clipped at every edge.
#include "render/PixelEdit.h"

#include "render/Surface.h"

#include <gtest/gtest.h>

#include <array>

namespace velmora {
namespace {

using TBgra = std::array<std::uint8_t, 4>;

TBgra PixelAt(CSurface& surface, int x, int y) {
    const std::uint8_t* p = surface.GetLine(y) + std::size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void SetPixel(CSurface& surface, int x, int y, TBgra bgra) {
    std::copy(bgra.begin(), bgra.end(), surface.GetLine(y) + std::size_t(x) * 4);
}

TEST(PixelEdit, ColourModesOnChosenPixels) {
    const std::uint8_t B = 250, G = 10, R = 0, A = 128;
    const float y = 0.298912f * R + 0.586611f * G + 0.114478f * B;
    const auto gray = std::uint8_t(0.586611f * G + 0.298912f * R + 0.114478f * B);
    struct CCase {
        EPixelEdit mode;
        std::uint32_t color;
        TBgra expected;
    };
    const CCase cases[] = {
        {EPixelEdit::kNegative, 0, {255 - B, 255 - G, 255 - R, A}},
        {EPixelEdit::kGray, 0, {gray, gray, gray, A}},
        {EPixelEdit::kSepia,
         0,
         {std::uint8_t(int(y * 145.0f) >> 8), std::uint8_t(int(y * 200.0f) >> 8), std::uint8_t(int(y * 240.0f) >> 8),
          A}},
        // The colour 0x202020 read as six digits carries alpha 0xFF: every byte saturates or adds.
        {EPixelEdit::kAdd, 0xFF202020u, {255, 42, 32, 255}},
        {EPixelEdit::kAdd, 0x10000001u, {251, 10, 0, 144}},
        {EPixelEdit::kMultiply, 0xFF8040FFu, {std::uint8_t(B * 0xFF >> 8), std::uint8_t(G * 0x40 >> 8), 0, A}},
    };
    for (const CCase& c : cases) {
        CSurface surface;
        ASSERT_FALSE(surface.Create(3, 2, kFormatAlpha, false));
        surface.Fill(0x80000AFAu); // A 128, R 0, G 10, B 250
        EditPixels(surface, {c.mode, c.color});
        for (int py = 0; py < 2; ++py)
            for (int px = 0; px < 3; ++px)
                EXPECT_EQ(PixelAt(surface, px, py), c.expected) << int(c.mode) << " at " << px << "," << py;
    }
}

TEST(PixelEdit, ModeWordsAreExact) {
    EPixelEdit mode = EPixelEdit::kNegative;
    EXPECT_FALSE(ParsePixelEditMode("multiply", mode));
    EXPECT_EQ(mode, EPixelEdit::kMultiply);
    for (const char* word : {"", "Gray", "blend ", "mul"})
        EXPECT_TRUE(ParsePixelEditMode(word, mode)) << word;
}

TEST(PixelEdit, BlendCopiesOpaqueImagesAndBlendsAlphaImagesClipped) {
    CSurface target;
    ASSERT_FALSE(target.Create(4, 3, kFormatOpaque, false));
    target.Fill(0xFF000000u);

    // A 3 x 2 opaque image hanging over the left and top edges: only its bottom-right 2 x 1 part lands.
    CSurface opaque;
    ASSERT_FALSE(opaque.Create(3, 2, kFormatOpaque, false));
    opaque.Fill(0xFF102030u);
    SetPixel(opaque, 2, 1, {9, 8, 7, 255});
    TPixelEdit edit{EPixelEdit::kBlend};
    edit.overlay = &opaque;
    edit.left = -1;
    edit.top = -1;
    EditPixels(target, edit);
    EXPECT_EQ(PixelAt(target, 0, 0), (TBgra{0x30, 0x20, 0x10, 255}));
    EXPECT_EQ(PixelAt(target, 1, 0), (TBgra{9, 8, 7, 255}));
    EXPECT_EQ(PixelAt(target, 2, 0), (TBgra{0, 0, 0, 255}));
    EXPECT_EQ(PixelAt(target, 0, 1), (TBgra{0, 0, 0, 255}));

    // An alpha image over the right and bottom edges blends with its alpha: d + (sa·(s − d) >> 8).
    CSurface alpha;
    ASSERT_FALSE(alpha.Create(2, 2, kFormatAlpha, false));
    alpha.Fill(0x80FF0000u);               // half-transparent red
    SetPixel(alpha, 0, 0, {0, 0, 255, 0}); // fully transparent: left alone
    edit.overlay = &alpha;
    edit.left = 2;
    edit.top = 1;
    EditPixels(target, edit);
    EXPECT_EQ(PixelAt(target, 2, 1), (TBgra{0, 0, 0, 255}));
    EXPECT_EQ(PixelAt(target, 3, 1), (TBgra{0, 0, std::uint8_t((128 * 255) >> 8), 255}));
    EXPECT_EQ(PixelAt(target, 3, 2), (TBgra{0, 0, std::uint8_t((128 * 255) >> 8), 255}));

    // Entirely outside, at extreme offsets: nothing changes and nothing is read out of bounds.
    for (const auto& [left, top] : {std::pair{4, 0}, {0, 3}, {-2, 0}, {0x7FFFFFFF, 0x7FFFFFFF}, {-0x7FFFFFFF, 0}}) {
        edit.left = left;
        edit.top = top;
        EditPixels(target, edit);
    }
    EXPECT_EQ(PixelAt(target, 0, 2), (TBgra{0, 0, 0, 255}));
}

TEST(PixelEdit, GraySurfacesAreLeftAsTheyAre) {
    CSurface gray;
    ASSERT_FALSE(gray.Create(2, 2, kFormatGray, false));
    gray.Fill(0x40);
    EditPixels(gray, {EPixelEdit::kNegative});
    EXPECT_EQ(gray.GetLine(1)[1], 0x40);
}

} // namespace
} // namespace velmora
