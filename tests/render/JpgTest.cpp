// JPEG decoding into 4-byte pixels, gray images and the separate alpha image.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ImageFixtures.h"
#include "render/Jpg.h"
#include "render/Surface.h"

using namespace velmora;

namespace {
// A smooth picture that survives JPEG at quality 100 within a few levels.
std::vector<std::uint8_t> Gradient(int width, int height, int components) {
    // Channel 0 rises by 4 per column, channel 1 by 4 per row, and any other channel is 128. The
    // sizes used here, up to 48 by 40, keep every value below 256.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                pixels.push_back(std::uint8_t(c == 0 ? x * 4 : c == 1 ? y * 4 : 128));
    return pixels;
}
} // namespace

// A three-component JPEG decodes to the opaque format with four bytes per pixel in B, G, R order
// and 255 in the fourth byte. That is why p[2] is compared with source red s[0].
TEST(Jpg, ColourImageDecodesToOpaqueBgrPixels) {
    const int w = 48, h = 40;
    const auto rgb = Gradient(w, h, 3);
    CJpg jpg;
    CSurface surface;
    ASSERT_FALSE(jpg.Decode(surface, test::EncodeJpeg(w, h, 3, rgb)));
    EXPECT_EQ(surface.GetFormat(), kFormatOpaque);
    ASSERT_EQ(surface.GetWidth(), w);
    ASSERT_EQ(surface.GetHeight(), h);
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = surface.GetLine(y) + x * 4;
            const std::uint8_t* s = &rgb[(std::size_t(y) * w + x) * 3];
            worst = std::max({worst, std::abs(p[2] - s[0]), std::abs(p[1] - s[1]), std::abs(p[0] - s[2])});
            ASSERT_EQ(p[3], 255);
        }
    // Six levels is the allowance for JPEG loss at quality 100 on this smooth picture.
    EXPECT_LE(worst, 6);
}

TEST(Jpg, GrayImageWithoutAlphaDecodesToGraySurface) {
    const auto gray = Gradient(16, 16, 1);
    CJpg jpg;
    CSurface surface;
    // A one-component JPEG loaded without an alpha image gives a one-byte gray surface. Pixel
    // (10,3) should be about 10·4 = 40, since channel 0 is x·4.
    ASSERT_FALSE(jpg.Load(surface, test::EncodeJpeg(16, 16, 1, gray)));
    EXPECT_EQ(surface.GetFormat(), kFormatGray);
    EXPECT_NEAR(surface.GetPixel({10, 3}), 40, 3);
}

TEST(Jpg, AlphaImageFillsTheFourthByte) {
    const int w = 24, h = 16;
    // Alpha is 0 in the left twelve columns and 255 in the right twelve, so the decoded fourth
    // byte can be checked on both sides of the edge.
    std::vector<std::uint8_t> alpha(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[std::size_t(y) * w + x] = std::uint8_t(x < 12 ? 0 : 255);
    CJpg jpg;
    CSurface surface;
    ASSERT_FALSE(jpg.Decode(surface, test::EncodeJpeg(w, h, 3, Gradient(w, h, 3)), test::EncodeJpeg(w, h, 1, alpha)));
    EXPECT_EQ(surface.GetFormat(), kFormatAlpha);
    // Column 2 lies in the zero half and column 20 in the 255 half. The slack of 4 allows for JPEG
    // loss.
    EXPECT_LE(surface.GetLine(5)[2 * 4 + 3], 4);
    EXPECT_GE(surface.GetLine(5)[20 * 4 + 3], 251);
    // A second, smaller image reuses the grown buffer.
    ASSERT_FALSE(jpg.Decode(surface, test::EncodeJpeg(8, 8, 3, Gradient(8, 8, 3)),
                            test::EncodeJpeg(8, 8, 1, std::vector<std::uint8_t>(64, 200))));
    // The smaller second image must carry its own alpha of 200 through to its last pixel, (7,7).
    EXPECT_NEAR(surface.GetLine(7)[7 * 4 + 3], 200, 2);
}

TEST(Jpg, AlphaImageOfAnotherSizeOrGrayMainImageFails) {
    CJpg jpg;
    CSurface surface;
    const auto alpha = test::EncodeJpeg(8, 8, 1, std::vector<std::uint8_t>(64, 200));
    // An 8 by 8 alpha image against a 16 by 8 main image is refused (true), as is any alpha image
    // paired with a one-component main image.
    EXPECT_TRUE(jpg.Decode(surface, test::EncodeJpeg(16, 8, 3, Gradient(16, 8, 3)), alpha));
    EXPECT_TRUE(jpg.Decode(surface, test::EncodeJpeg(8, 8, 1, std::vector<std::uint8_t>(64, 9)), alpha));
}

TEST(Jpg, DataNotStartingWithSoiFails) {
    CJpg jpg;
    CSurface surface;
    auto data = test::EncodeJpeg(8, 8, 3, Gradient(8, 8, 3));
    // Overwriting the second byte of the start-of-image marker with 0xD9 makes the data start with
    // a different marker, and Load refuses it.
    data[1] = 0xD9;
    EXPECT_TRUE(jpg.Load(surface, data));
}
