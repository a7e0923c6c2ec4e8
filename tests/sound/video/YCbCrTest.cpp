// The fixed-point colour tables: BT.601 full range to within rounding, and pixels clamped at both ends.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/video/YCbCr.h"

namespace velmora::test {
namespace {

TEST(YCbCr, TablesFollowTheFullRangeCoefficients) {
    const CYCbCrTables& tables = CYCbCrTables::Get();
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(std::abs(tables.RFromCr(i) - 1.402 * (i - 128)), 1.0);
        EXPECT_LE(std::abs(tables.BFromCb(i) - 1.772 * (i - 128)), 1.0);
        EXPECT_NEAR(tables.GFromCb(i) / 65536.0, 0.344136 * (128 - i) + 0.5, 0.01);
        EXPECT_NEAR(tables.GFromCr(i) / 65536.0, 0.714136 * (128 - i), 0.01);
    }
    // Exact values at the ends and the middle, where rounding differs between formulas.
    EXPECT_EQ(tables.RFromCr(0), -179);
    EXPECT_EQ(tables.RFromCr(128), 0);
    EXPECT_EQ(tables.RFromCr(255), 178);
    EXPECT_EQ(tables.BFromCb(0), -227);
    EXPECT_EQ(tables.BFromCb(255), 225);
}

TEST(YCbCr, PixelsAreClampedAndStoredBlueFirst) {
    const CYCbCrTables& tables = CYCbCrTables::Get();
    struct CCase {
        int y, cb, cr;
        std::uint8_t b, g, r;
    } cases[] = {
        {128, 128, 128, 128, 128, 128}, // gray stays gray
        {255, 255, 255, 255, 121, 255}, // blue and red clamp to 255
        {0, 0, 0, 0, 135, 0},           // underflow clamps to 0
        {76, 85, 255, 0, 0, 254},       // about pure red
    };
    for (const CCase& c : cases) {
        std::uint8_t bgr[3];
        tables.Pixel(c.y, c.cb, c.cr, bgr);
        EXPECT_EQ((std::vector<int>{bgr[0], bgr[1], bgr[2]}), (std::vector<int>{c.b, c.g, c.r}))
            << c.y << " " << c.cb << " " << c.cr;
    }
    EXPECT_EQ(tables.Clamp(-512), 0);
    EXPECT_EQ(tables.Clamp(767), 255);
}

TEST(YCbCr, ChromaIsSharedByTwoByTwoPixelsIn420) {
    // A 4 x 2 picture at x = 1 inside 6 x 2 planes: chroma columns follow the plane position, not the picture's.
    const std::uint8_t luma[12] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
    const std::uint8_t cb[3] = {128, 200, 60}, cr[3] = {128, 128, 128};
    CYCbCrPicture picture;
    picture.planes = {luma, cb, cr};
    picture.strides = {6, 3, 3};
    picture.x = 1;
    picture.width = 4;
    picture.height = 2;
    std::uint8_t out[4 * 4 * 2];
    ConvertToBgra(picture, out, 16);
    const int blue[4] = {100, 100 + CYCbCrTables::Get().BFromCb(200), 100 + CYCbCrTables::Get().BFromCb(200),
                         std::max(0, 100 + CYCbCrTables::Get().BFromCb(60))};
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(out[row * 16 + 4 * x], blue[x]) << x << "," << row;
            EXPECT_EQ(out[row * 16 + 4 * x + 3], 255);
        }
}

} // namespace
} // namespace velmora::test
