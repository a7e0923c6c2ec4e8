// The GPU renderer's placement of a drawn image against the software renderer's transformed copy, frame after frame:
// the same bounds, the same copy size and the same decision to draw, with no OpenGL needed.
#include "render/gl/GpuDrawCache.h"
#include "render/Surface.h"
#include "render/software/DrawnImage.h"
#include "render/software/GdiRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// The size of the render target; Prepare and DrawArea receive it explicitly.
constexpr int kWidth = 160;
constexpr int kHeight = 120;

// One frame's placement: a translation and a rotation, plus whether the image's appearance changed
// since the previous frame.
struct CFrame {
    float x, y, angle;
    bool changed;
};

// The frames are drawn in order through the same software copy and the same GPU cache, so each
// frame's decision depends on the frames before it.
struct CCase {
    const char* name;
    std::vector<CFrame> frames;
    TRect<float> clip;
    bool mask;
};

// Only placement is compared, so the pixels stay unpainted; Create returns false when it succeeds.
std::shared_ptr<CSurface> Blank(int width, int height, int format) {
    auto surface = std::make_shared<CSurface>();
    EXPECT_FALSE(surface->Create(width, height, format, false));
    return surface;
}

TEST(GpuDrawCache, PlacesEveryFrameWhereTheSoftwareCopyLies) {
    const CCase cases[] = {
        {"still, whole", {{10, 10, 0, false}, {10, 10, 0, false}}, {}, false},
        {"fractional moves", {{10.6f, 7.2f, 0, false}, {-20.5f, -9.4f, 0, false}, {-20.3f, 3.7f, 0, false}}, {}, false},
        {"clipped moves",
         {{12, 9, 0, false}, {31.6f, 24.5f, 0, false}, {-7.7f, -3.2f, 0, false}},
         TRect<float>::FromEdges(10, 5, 69, 44),
         false},
        {"masked moves", {{12, 9, 0, false}, {-5.5f, 100.5f, 0, false}}, {}, true},
        {"rotated, uncut then cut then back",
         {{40, 10, 0.52f, false}, {43.4f, 11.7f, 0.52f, false}, {5, 50, 0.52f, false}, {60.3f, 20.6f, 0.52f, false}},
         {},
         false},
        {"rotated and changed",
         {{40, 10, 0.52f, false}, {43.4f, 11.7f, 0.52f, true}, {44, 12, 0.52f, false}},
         {},
         false},
        {"rotated off the target and back",
         {{40, 10, 1.1f, false}, {500, 10, 1.1f, false}, {-300, -300, 1.1f, false}, {41, 11, 1.1f, false}},
         {},
         false},
        {"turned a quarter", {{40, 10, 0.3f, false}, {40, 10, 1.5707964f, false}}, {}, false},
    };
    for (const CCase& c : cases) {
        auto gdi = std::make_shared<CGdiRenderer>();
        ASSERT_FALSE(gdi->Create(kWidth, kHeight, kFormatOpaque, true));
        CImageDraw image;
        image.surface = Blank(70, 50, kFormatAlpha);
        if (c.mask)
            image.mask = Blank(70, 50, kFormatGray);
        image.clip = c.clip;
        CDrawnImage software;
        CGpuDrawCache gpu;
        for (std::size_t frame = 0; frame < c.frames.size(); ++frame) {
            const CFrame& f = c.frames[frame];
            // The matrix is rebuilt from identity on each frame so that translations and rotations
            // do not pile up across frames.
            image.world = CMatrix2D();
            image.world.Translate(f.x, f.y);
            image.world.Rotate(f.angle);
            image.appearanceChanged = f.changed;
            software.Draw(image, *gdi);
            // The source's width, height and format are passed separately; Prepare returns whether
            // anything is drawn.
            const bool drawn = gpu.Prepare(image, 70, 50, kFormatAlpha, kWidth, kHeight);
            const std::string where = std::string(c.name) + ", frame " + std::to_string(frame);
            // The software side draws something exactly when it keeps a render copy; when neither
            // draws, there are no bounds to compare.
            ASSERT_EQ(drawn, software.GetRenderCopy() != nullptr) << where;
            if (!drawn)
                continue;
            const TRect<int>& expected = software.GetBounds();
            const TRect<int>& actual = gpu.Bounds();
            EXPECT_EQ(actual.GetLeft(), expected.GetLeft()) << where;
            EXPECT_EQ(actual.GetTop(), expected.GetTop()) << where;
            EXPECT_EQ(actual.GetRight(), expected.GetRight()) << where;
            EXPECT_EQ(actual.GetBottom(), expected.GetBottom()) << where;
            EXPECT_EQ(gpu.Copy().width, software.GetRenderCopy()->GetWidth()) << where;
            EXPECT_EQ(gpu.Copy().height, software.GetRenderCopy()->GetHeight()) << where;
            // The GPU copy carries a mask only in the masked case.
            EXPECT_EQ(gpu.Copy().mask != 0, c.mask) << where;
        }
    }
}

TEST(GpuDrawCache, DrawsOnlyTheCopysPartInsideTheTargetAndWalksFromItsFirstPixel) {
    CImageDraw image;
    image.surface = Blank(70, 50, kFormatAlpha);
    image.world.Translate(-20.3f, 100.2f);
    CGpuDrawCache gpu;
    // The image is placed with no rotation, so its copy maps one to one onto the target.
    ASSERT_TRUE(gpu.Prepare(image, 70, 50, kFormatAlpha, kWidth, kHeight));
    TGpuDrawArea area;
    ASSERT_TRUE(gpu.DrawArea(kWidth, kHeight, area));
    // Bounds from the pixel centres truncated toward zero: left −19, top 100; the image's own pixels one to one.
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.top, 100);
    EXPECT_EQ(area.right, 49); // the truncated bounds are one pixel narrower than the image
    EXPECT_EQ(area.bottom, kHeight - 1);
    // u and v are 16.16 fixed point, where 65536 is one pixel. The walk starts 19 columns into the
    // copy, skipping those left of x 0; the top lies inside the target, so v is 0.
    EXPECT_EQ(area.u, 19 * 65536);
    EXPECT_EQ(area.v, 0);
    // Entirely outside the target: nothing to draw.
    image.world = CMatrix2D();
    // At x = 165 the whole copy lies right of column 159. Prepare still succeeds, but DrawArea
    // finds nothing to draw.
    image.world.Translate(kWidth + 5.0f, 0);
    ASSERT_TRUE(gpu.Prepare(image, 70, 50, kFormatAlpha, kWidth, kHeight));
    EXPECT_FALSE(gpu.DrawArea(kWidth, kHeight, area));
}

} // namespace
} // namespace velmora
