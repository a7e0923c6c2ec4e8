// Comparing pictures: what counts as a difference, where it is reported, and the picture of the differences.
#include "render/ImageCompare.h"
#include "render/Surface.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

// A 4 x 3 picture of one colour (bytes B, G, R, A).
std::unique_ptr<CSurface> Picture(std::uint32_t bgra, int width = 4, int height = 3) {
    // Create is expected to return false here; the picture is 4 x 3 unless sizes are given.
    auto surface = std::make_unique<CSurface>();
    EXPECT_FALSE(surface->Create(width, height, kFormatAlpha, false));
    surface->Fill(bgra);
    return surface;
}

void SetPixel(CSurface& surface, int x, int y, std::uint32_t bgra) {
    // Each pixel takes four bytes from GetLine(y), written lowest byte first, so 0xFF102030 puts B
    // 0x30, G 0x20, R 0x10 and A 0xFF in memory.
    std::uint8_t* p = surface.GetLine(y) + x * 4;
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(bgra >> (8 * i));
}

TEST(ImageCompare, DifferencesBeyondTheToleranceAreCountedAndLocated) {
    struct CCase {
        const char* what;
        std::uint32_t changed; // written at (1, 2) and (3, 0) of the actual picture
        int tolerance;
        int pixels;
        int largest;
    };
    // Traced per channel: 0xFF122030 raises red by 2, within tolerance 2; 0xFF102033 raises blue
    // by 3, one past it, on both changed pixels; 0x90 against 0x30 gives 0x60; the last case
    // differs only in alpha.
    const CCase cases[] = {
        {"identical", 0xFF102030, 0, 0, 0},        {"within tolerance", 0xFF122030, 2, 0, 0}, // red
        {"one step beyond", 0xFF102033, 2, 2, 3},  {"blue channel", 0xFF102090, 10, 2, 0x60},
        {"alpha is ignored", 0x00102030, 0, 0, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto expected = Picture(0xFF102030);
        auto actual = Picture(0xFF102030);
        SetPixel(*actual, 1, 2, c.changed);
        SetPixel(*actual, 3, 0, c.changed);
        const CImageDifference d = CompareImages(*expected, *actual, c.tolerance);
        EXPECT_FALSE(d.sizeDiffers);
        EXPECT_EQ(d.differingPixels, c.pixels);
        EXPECT_EQ(d.Matches(), c.pixels == 0);
        if (c.pixels) {
            EXPECT_EQ(d.largest, c.largest);
            EXPECT_EQ(d.largestX, 3); // the first of the equal largest differences, in reading order
            EXPECT_EQ(d.largestY, 0);
            // The bounds cover both changed pixels, (1, 2) and (3, 0), with right and bottom
            // inclusive.
            EXPECT_EQ((std::array{d.left, d.top, d.right, d.bottom}), (std::array{1, 0, 3, 2}));
        }
    }
}

TEST(ImageCompare, PicturesOfAnotherSizeDiffer) {
    auto expected = Picture(0xFF000000);
    auto actual = Picture(0xFF000000, 4, 4);
    // Tolerance 255 lets any channel difference pass, so only the size can make this fail.
    const CImageDifference d = CompareImages(*expected, *actual, 255);
    EXPECT_TRUE(d.sizeDiffers);
    EXPECT_FALSE(d.Matches());
}

TEST(ImageCompare, DifferencePictureMarksDifferingPixelsInRed) {
    auto expected = Picture(0xFF404040);
    auto actual = Picture(0xFF404040);
    SetPixel(*actual, 2, 1, 0xFF404080);
    auto picture = std::make_shared<CSurface>();
    (void)CompareImages(*expected, *actual, 0, picture);
    ASSERT_EQ(picture->GetWidth(), 4);
    const std::uint8_t* marked = picture->GetLine(1) + 2 * 4;
    // Bytes are B, G, R: red differs by 0x80 - 0x40 = 0x40, and the marked pixel shows 128 plus
    // that in red, with blue and green zero.
    EXPECT_EQ((std::array{marked[0], marked[1], marked[2]}), (std::array<std::uint8_t, 3>{0, 0, 128 + 0x40}));
    const std::uint8_t* dimmed = picture->GetLine(0);
    // A matching 0x40 pixel comes out as 0x10 in each colour byte, a quarter of its value.
    EXPECT_EQ((std::array{dimmed[0], dimmed[1], dimmed[2]}), (std::array<std::uint8_t, 3>{0x10, 0x10, 0x10}));
}

} // namespace
} // namespace velmora
