// Window size arithmetic: the small-desktop fit and the aspect-ratio correction.
#include "app/WindowGeometry.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// One fit case: desktop and window-frame sizes, the client size whose width-to-height ratio is
// asked for, and the rectangle FitClientToDesktop should return.
struct CFitCase {
    CWindowSize desktop;
    CWindowSize frame;
    CWindowSize requested;
    CWindowRect expected;
};

TEST(WindowGeometry, FitClientToDesktopKeepsTheRequestedShape) {
    const CFitCase cases[] = {
        // 16:9 on a 4:3 desktop with a frame: full available width, height from the ratio, centred vertically.
        {{1024, 768}, {16, 39}, {1280, 720}, {{0, kWindowCentred}, {1008, 567}}},
        {{1024, 768}, {0, 0}, {1280, 720}, {{0, kWindowCentred}, {1024, 576}}},
        // 4:3 on a wide, short desktop: full available height, width from the ratio, centred horizontally.
        {{1920, 600}, {16, 39}, {800, 600}, {{kWindowCentred, 0}, {748, 561}}},
        // Portrait request.
        {{1366, 768}, {16, 39}, {720, 1280}, {{kWindowCentred, 0}, {410, 729}}},
        // Exactly the ratio of the available area: the width-limited branch.
        {{816, 639}, {16, 39}, {1600, 1200}, {{0, kWindowCentred}, {800, 600}}},
    };
    for (const CFitCase& c : cases) {
        // Only the requested shape reaches the function, as a ratio; 1280x720 gives 1.777…, so on
        // a 1024x768 desktop with a 16x39 frame the available area is 1008x729, and 1008 / 1.777…
        // gives the expected height 567.
        const float ratio = float(c.requested.width) / float(c.requested.height);
        const auto fit = FitClientToDesktop(c.desktop, c.frame, ratio);
        ASSERT_TRUE(fit.has_value());
        EXPECT_EQ(*fit, c.expected) << c.desktop.width << "x" << c.desktop.height << " for " << c.requested.width << "x"
                                    << c.requested.height << " got " << fit->size.width << "x" << fit->size.height;
    }
}

// A frame as wide or as tall as the desktop leaves no room (16 − 16 = 0 wide, 30 < 39 tall), and a
// zero ratio has no shape; each of these gives no rectangle.
TEST(WindowGeometry, FitFailsWhenTheFrameLeavesNoRoom) {
    EXPECT_FALSE(FitClientToDesktop({16, 600}, {16, 39}, 4.0f / 3.0f).has_value());
    EXPECT_FALSE(FitClientToDesktop({800, 30}, {16, 39}, 4.0f / 3.0f).has_value());
    EXPECT_FALSE(FitClientToDesktop({800, 600}, {0, 0}, 0.0f).has_value());
}

// The spare room is halved: (768 − 606) / 2 = 81 and (1920 − 816) / 2 = 552; an exact fit gives 0.
TEST(WindowGeometry, CentredCoordinateSplitsTheSpareRoom) {
    EXPECT_EQ(CentredCoordinate(1024, 1024), 0);
    EXPECT_EQ(CentredCoordinate(768, 606), 81);
    EXPECT_EQ(CentredCoordinate(1920, 816), 552);
}

// One drag: the window before and after the user's resize, the mode from the previous correction,
// and the rectangle, mode and changed flag CorrectAspect should return.
struct CAspectCase {
    const char* what;
    CWindowRect before;
    CWindowRect after;
    // Whether the previous correction took the width from the height; the case with no size change
    // shows it carried over.
    bool heightDrivenBefore;
    CWindowRect expected;
    bool heightDriven;
    bool changed;
};

// Corrections keep the edge opposite the dragged one: in the top-left case the right edge stays at
// 50 + 850 = 900, so the width 660 · 4/3 = 880 puts the left edge at 900 − 880 = 20.
TEST(WindowGeometry, CorrectAspectFollowsTheDraggedEdge) {
    const float ratio = 4.0f / 3.0f;
    const CAspectCase cases[] = {
        {"right edge: height follows width",
         {{100, 100}, {800, 600}},
         {{100, 100}, {1000, 600}},
         false,
         {{100, 100}, {1000, 750}},
         false,
         true},
        {"left edge: still the height follows, top stays",
         {{100, 100}, {800, 600}},
         {{0, 100}, {900, 600}},
         false,
         {{0, 100}, {900, 675}},
         false,
         true},
        {"bottom edge: width follows height",
         {{100, 100}, {800, 600}},
         {{100, 100}, {800, 450}},
         false,
         {{100, 100}, {600, 450}},
         true,
         true},
        {"top edge: width follows, left edge stays",
         {{100, 100}, {800, 600}},
         {{100, 40}, {800, 660}},
         false,
         {{100, 40}, {880, 660}},
         true,
         true},
        {"top-left corner: height-driven, left edge moves",
         {{100, 100}, {800, 600}},
         {{50, 40}, {850, 660}},
         false,
         {{20, 40}, {880, 660}},
         true,
         true},
        {"width-only drag ends height-driven mode",
         {{100, 100}, {800, 600}},
         {{100, 100}, {400, 600}},
         true,
         {{100, 100}, {400, 300}},
         false,
         true},
        {"bottom-left corner shrinking: width from height, right edge kept",
         {{100, 100}, {800, 600}},
         {{300, 100}, {600, 300}},
         false,
         {{500, 100}, {400, 300}},
         true,
         true},
        {"already in ratio: left alone",
         {{100, 100}, {800, 600}},
         {{100, 100}, {1024, 768}},
         false,
         {{100, 100}, {1024, 768}},
         true,
         false},
        {"within rounding of the ratio: left alone",
         {{100, 100}, {800, 600}},
         {{100, 100}, {801, 601}},
         false,
         {{100, 100}, {801, 601}},
         true,
         false},
        {"one pixel off the ratio: corrected by the rounded height",
         {{100, 100}, {800, 600}},
         {{100, 100}, {801, 600}},
         false,
         {{100, 100}, {801, 601}},
         false,
         true},
        {"no size change: nothing to do",
         {{100, 100}, {800, 600}},
         {{120, 130}, {800, 600}},
         true,
         {{120, 130}, {800, 600}},
         true,
         false},
    };
    // Each case runs on its own, so the height-driven mode is passed in from the case, not from
    // the result of the case before.
    for (const CAspectCase& c : cases) {
        const CAspectCorrection fix = CorrectAspect(c.before, c.after, ratio, c.heightDrivenBefore);
        EXPECT_EQ(fix.rect, c.expected) << c.what << ": got " << fix.rect.position.x << "," << fix.rect.position.y
                                        << " " << fix.rect.size.width << "x" << fix.rect.size.height;
        EXPECT_EQ(fix.heightDriven, c.heightDriven) << c.what;
        EXPECT_EQ(fix.changed, c.changed) << c.what;
    }
}

// Dragging to a height of 1 at 16:9 must still leave a window at least one pixel in each
// direction.
TEST(WindowGeometry, CorrectAspectNeverProducesAnEmptyWindow) {
    const CAspectCorrection fix = CorrectAspect({{0, 0}, {800, 600}}, {{0, 0}, {800, 1}}, 16.0f / 9.0f, false);
    EXPECT_GE(fix.rect.size.width, 1);
    EXPECT_GE(fix.rect.size.height, 1);
}

} // namespace
} // namespace velmora
