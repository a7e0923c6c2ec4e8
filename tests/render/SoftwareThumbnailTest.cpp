// Thumbnail scaling (bilinear 16.16 with repeated halving) and tiling of small images.
#include "render/ImageScaler.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace velmora {
namespace {

// 800 to 160 is halved while the width exceeds twice the target: 400, then 200. The height 225
// halves to 113, rounded up from 112.5. A last step then scales to 160 by 90.
TEST(Thumbnail, LargeReductionHalvesTwiceThenScales) {
    const std::vector<std::pair<int, int>> want{{400, 225}, {200, 113}, {160, 90}};
    EXPECT_EQ(ReductionSteps(800, 450, 160, 90), want);
}

// 320 is exactly twice 160, so it is halved once more and the last step is an exact half. With a
// 200 by 113 target, halving stops at 320 by 180.
TEST(Thumbnail, EightfoldReductionHalvesUntilTheLastStepIsExactlyHalf) {
    const std::vector<std::pair<int, int>> want{{640, 360}, {320, 180}, {160, 90}};
    EXPECT_EQ(ReductionSteps(1280, 720, 160, 90), want);
    EXPECT_EQ(ReductionSteps(1280, 720, 200, 113),
              (std::vector<std::pair<int, int>>{{640, 360}, {320, 180}, {200, 113}}));
}

// Shrinking by half or less, and any enlargement, takes a single direct step.
TEST(Thumbnail, ReductionByAtMostHalfIsOneStep) {
    EXPECT_EQ(ReductionSteps(320, 180, 160, 90), (std::vector<std::pair<int, int>>{{160, 90}}));
    EXPECT_EQ(ReductionSteps(100, 100, 300, 300), (std::vector<std::pair<int, int>>{{300, 300}}));
}

TEST(Thumbnail, OnlyTheAxisThatShrinksMuchIsHalved) {
    // The width halves 800 to 400 to 200. The height, at 100, is never more than twice 90, so it
    // stays unchanged until the last step.
    EXPECT_EQ(ReductionSteps(800, 100, 160, 90), (std::vector<std::pair<int, int>>{{400, 100}, {200, 100}, {160, 90}}));
}

// The channels hold x, y and x ^ y, each wrapped to a byte, with alpha 255.
TPixelImage Gradient(int w, int h) {
    TPixelImage img{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = img.Row(y) + x * 4;
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(y);
            p[2] = std::uint8_t(x ^ y);
            p[3] = 255;
        }
    return img;
}

TEST(Thumbnail, SameSizeScaleCopies) {
    const TPixelImage src = Gradient(13, 7);
    TPixelImage out;
    // The source is passed as pixels, pitch in bytes, width and height.
    ScaleBilinear({src.pixels.data(), src.width * 4, src.width, src.height}, out, 13, 7);
    EXPECT_EQ(out.pixels, src.pixels);
}

TEST(Thumbnail, HalvingAveragesPairs) {
    // 0 and 255 at fraction 128: (0 * 128 + 255 * 128) * 256 >> 16 = 127
    const std::uint8_t px[8] = {0, 10, 200, 255, 255, 20, 100, 255};
    TPixelImage out;
    // A 2 by 1 image shrinks to a single pixel. The second channel averages 10 and 20 to 15, and
    // the third averages 200 and 100 to 150.
    ScaleBilinear({px, 8, 2, 1}, out, 1, 1);
    ASSERT_EQ(out.pixels.size(), 4u);
    EXPECT_EQ(out.pixels[0], 127);
    EXPECT_EQ(out.pixels[1], 15);
    EXPECT_EQ(out.pixels[2], 150);
    EXPECT_EQ(out.pixels[3], 255);
}

TEST(Thumbnail, ScaleForThumbnailGivesRequestedSize) {
    const TPixelImage src = Gradient(800, 450);
    TPixelImage out;
    ScaleForThumbnail({src.pixels.data(), src.width * 4, src.width, src.height}, out, 160, 90);
    EXPECT_EQ(out.width, 160);
    EXPECT_EQ(out.height, 90);
    ASSERT_EQ(out.pixels.size(), std::size_t(160) * 90 * 4);
    // the green channel holds y; a thumbnail row near the middle holds a middle source row
    EXPECT_NEAR(out.Row(45)[1], 225 & 255, 4);
    EXPECT_EQ(out.Row(0)[3], 255);
}

TEST(Thumbnail, SizeBelowOneGivesEmptyImage) {
    const TPixelImage src = Gradient(4, 4);
    TPixelImage out;
    // A width of 0 gives no pixels.
    ScaleForThumbnail({src.pixels.data(), 16, 4, 4}, out, 0, 5);
    EXPECT_TRUE(out.pixels.empty());
}

TEST(Tiling, SmallImageRepeatsFromTopLeft) {
    const std::uint8_t tile[6] = {1, 2, 3, 4, 5, 6}; // 3 x 2, one byte a pixel
    std::vector<std::uint8_t> target(7 * 5, 0);
    // Target pixel (x, y) must equal tile pixel (x % 3, y % 2). For example, (4, 3) takes tile (1,
    // 1), which is 5.
    TileImage(tile, 3, 3, 2, target.data(), 7, 7, 5, 1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(target[y * 7 + x], tile[(y % 2) * 3 + x % 3]) << x << "," << y;
}

} // namespace
} // namespace velmora
