// The PSD merged image: raw and PackBits, three and four channels, un-matting, refused variants.
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "render/PsdLoader.h"
#include "render/Surface.h"

using namespace velmora;

namespace {
// Planes R, G, B (and A) with a pattern per channel that has both runs and literals.
std::vector<std::uint8_t> Planes(int width, int height, int channels, int alphaValue = -1) {
    // The data is laid out plane after plane, then row after row. In each row the left half is the
    // constant 10·c + y, giving PackBits runs, and the right half is x·7 + c, giving literals.
    // Alpha is 255 unless alphaValue is set.
    std::vector<std::uint8_t> planes;
    for (int c = 0; c < channels; ++c)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                planes.push_back(c == 3 && alphaValue >= 0 ? std::uint8_t(alphaValue)
                                 : c == 3                  ? 255
                                                           : std::uint8_t(x < width / 2 ? 10 * c + y : x * 7 + c));
    return planes;
}
} // namespace

// Raw and PackBits, each with three and four channels, must give the same B, G, R bytes. Four
// channels select the alpha format even though every alpha here is 255.
TEST(Psd, RawAndPackBitsWithThreeAndFourChannelsGiveTheSamePixels) {
    const int w = 37, h = 5;
    for (int channels : {3, 4})
        for (bool packBits : {false, true}) {
            const auto planes = Planes(w, h, channels);
            CPsdLoader loader;
            CSurface surface;
            ASSERT_FALSE(loader.Load(surface, test::MakePsd(w, h, channels, planes, packBits)))
                << channels << " " << packBits;
            EXPECT_EQ(surface.GetFormat(), channels == 3 ? kFormatOpaque : kFormatAlpha);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::uint8_t* p = surface.GetLine(y) + x * 4;
                    // Plane c starts at c·h·w, and within it row y at y·w.
                    auto plane = [&](int c) { return planes[(std::size_t(c) * h + y) * w + x]; };
                    ASSERT_EQ(p[2], plane(0));
                    ASSERT_EQ(p[1], plane(1));
                    ASSERT_EQ(p[0], plane(2));
                    ASSERT_EQ(p[3], 255);
                }
        }
}

// Colour stored against white is un-matted. With alpha 128, 127·128/255 + 255·127/255 ≈ 191, so
// the stored 191 comes back as 0x7F.
TEST(Psd, HalfTransparentWhiteMattedPixelIsUnmatted) {
    std::vector<std::uint8_t> planes = {191, 191, 191, 128};
    CPsdLoader loader;
    CSurface surface;
    ASSERT_FALSE(loader.Load(surface, test::MakePsd(1, 1, 4, planes, false)));
    EXPECT_EQ(std::uint32_t(surface.GetPixel({0, 0})), 0x807F7F7Fu);
}

// Alpha 0 in every pixel of the merged image is read as having no alpha, so every pixel shows with
// 255.
TEST(Psd, FourChannelsWithAlphaZeroEverywhereShowOpaque) {
    const auto planes = Planes(6, 3, 4, 0);
    CPsdLoader loader;
    CSurface surface;
    ASSERT_FALSE(loader.Load(surface, test::MakePsd(6, 3, 4, planes, true)));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(surface.GetLine(y)[x * 4 + 3], 255);
}

// Only three or four channels at depth 8 in mode 3 load. Two or five channels, depth 16, CMYK and
// gray all make Load return true.
TEST(Psd, UnsupportedModesDepthsAndChannelCountsFail) {
    struct {
        int channels, depth, mode;
    } const cases[] = {{2, 8, 3}, {5, 8, 3}, {3, 16, 3}, {4, 8, 4 /* CMYK */}, {3, 8, 1 /* gray */}};
    for (const auto& c : cases) {
        CPsdLoader loader;
        CSurface surface;
        EXPECT_TRUE(
            loader.Load(surface, test::MakePsd(4, 4, c.channels, Planes(4, 4, c.channels), false, c.depth, c.mode)))
            << c.channels << " " << c.depth << " " << c.mode;
    }
}
