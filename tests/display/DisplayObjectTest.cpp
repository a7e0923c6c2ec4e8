// Display-object properties, dirty flags and per-frame processing.
#include <gtest/gtest.h>

#include <functional>

#include "display/DisplayObject.h"

using namespace velmora;

namespace {
// Records how often OnUpdate and OnDraw are called, and the flags last passed to OnDraw. This
// shows when the base class skips an object and which dirty bits it reports.
class CRecordingObject : public CDisplayObject {
public:
    int updates = 0;
    int draws = 0;
    int lastFlags = -1;
    void OnUpdate(const CMatrix2D&, float, int) override { ++updates; }
    void OnDraw(const CMatrix2D&, float, int flags) override {
        ++draws;
        lastFlags = flags;
    }
};
} // namespace

// The rotation keeps its sign and drops whole turns: 370 → 10, −450 → −90, 720 → 0, and 359 and
// −30 stay as they are.
TEST(DisplayObject, RotationIsReducedByWholeTurnsTowardZero) {
    const struct { float in, out; } cases[] = {{370, 10}, {-370, -10}, {-450, -90}, {720, 0}, {359, 359}, {-30, -30}};
    for (const auto& c : cases) {
        CDisplayObject object;
        object.SetRotate(c.in);
        EXPECT_FLOAT_EQ(object.GetRotate(), c.out) << c.in;
    }
}

// Expected bits: left and anchor raise 1, alpha raises 2, and clip, negative and colour multiply
// raise 4. Scale, rotation and reversal raise 1 | 4 = 5, and colour-key mode raises 8. Add mode,
// visibility and setting a value it already has raise nothing.
TEST(DisplayObject, SettersRaiseTheirDirtyBitsOnlyOnChange) {
    const struct {
        const char* what;
        std::function<void(CDisplayObject&)> set;
        int bits;
    } cases[] = {
        {"left", [](CDisplayObject& o) { o.SetLeft(3); }, 1},
        {"anchor", [](CDisplayObject& o) { o.SetAnchorY(3); }, 1},
        {"alpha", [](CDisplayObject& o) { o.SetAlpha(0.5f); }, 2},
        {"xscale", [](CDisplayObject& o) { o.SetXScale(2); }, 5},
        {"rotate", [](CDisplayObject& o) { o.SetRotate(45); }, 5},
        {"reversey", [](CDisplayObject& o) { o.SetReverseY(true); }, 5},
        {"clip", [](CDisplayObject& o) { o.SetClip(TRect<float>(0, 0, 4, 4)); }, 4},
        {"negative", [](CDisplayObject& o) { o.SetNegative(true); }, 4},
        {"colormultiply", [](CDisplayObject& o) { o.SetColorMultiply(0x102030); }, 4},
        {"layermode 3", [](CDisplayObject& o) { o.SetLayerMode(kModeColorKey); }, 8},
        {"layermode 1", [](CDisplayObject& o) { o.SetLayerMode(kModeAdd); }, 0},
        {"visible", [](CDisplayObject& o) { o.SetVisible(false); }, 0},
        {"same left", [](CDisplayObject& o) { o.SetLeft(0); }, 0},
        {"same scale", [](CDisplayObject& o) { o.SetXScale(1); }, 0},
    };
    for (const auto& c : cases) {
        CRecordingObject object;
        object.Draw(CMatrix2D(), 1); // clears the initial 5
        // Each case starts from clear flags, so the comparison measures only what that one setter
        // raised.
        ASSERT_EQ(object.GetDirtyFlags(), 0) << c.what;
        c.set(object);
        EXPECT_EQ(object.GetDirtyFlags(), c.bits) << c.what;
    }
}

// A Y scale of 0 or below makes the object skip both OnUpdate and OnDraw.
TEST(DisplayObject, ZeroOrNegativeScaleSkipsUpdateAndDraw) {
    for (float scale : {0.0f, -1.0f}) {
        CRecordingObject object;
        object.SetYScale(scale);
        object.Update(CMatrix2D(), 1);
        object.Draw(CMatrix2D(), 1);
        EXPECT_EQ(object.updates + object.draws, 0) << scale;
    }
}

// Drawing under a parent that only translates reports just the transform bit and moves the world
// matrix by 5. Adding a scale to the parent also reports the appearance bit.
TEST(DisplayObject, ParentTranslationSetsOnlyTheTransformBit) {
    CRecordingObject object;
    object.Draw(CMatrix2D(), 1);
    CMatrix2D moved;
    moved.Translate(5, 0);
    object.Draw(moved, 1);
    EXPECT_EQ(object.lastFlags, kDirtyTransform);
    EXPECT_FLOAT_EQ(object.GetWorldMatrix().tx, 5);
    CMatrix2D scaled = moved;
    scaled.Scale(2, 2);
    object.Draw(scaled, 1);
    EXPECT_EQ(object.lastFlags, kDirtyTransform | kDirtyAppearance);
}

// Alpha 0 skips OnDraw but clears only the alpha bit; the appearance bit stays set for when the
// object becomes visible again.
TEST(DisplayObject, TransparentOrHiddenObjectIsNotDrawnButKeepsAppearanceBit) {
    CRecordingObject object;
    object.SetAlpha(0);
    object.Draw(CMatrix2D(), 1);
    EXPECT_EQ(object.draws, 0);
    EXPECT_EQ(object.GetDirtyFlags() & kDirtyAppearance, kDirtyAppearance);
    EXPECT_EQ(object.GetDirtyFlags() & kDirtyAlpha, 0);
    object.SetAlpha(1);
    object.SetVisible(false);
    object.Draw(CMatrix2D(), 1);
    EXPECT_EQ(object.draws, 0);
}

// The anchor (10,10) maps to left + 10, top + 10 = (110,60). A point one to the right is scaled to
// 2, turned 90° to (0,2), then offset to (110,62).
TEST(DisplayObject, LocalTransformRotatesAndScalesAroundTheAnchor) {
    CDisplayObject object;
    object.SetLeft(100);
    object.SetTop(50);
    object.SetAnchorX(10);
    object.SetAnchorY(10);
    object.SetRotate(90);
    object.SetXScale(2);
    CMatrix2D m;
    object.ApplyTransform(m);
    // The anchor stays put.
    EXPECT_FLOAT_EQ(m.Map({10, 10}).x, 110);
    EXPECT_FLOAT_EQ(m.Map({10, 10}).y, 60);
    // One pixel right of the anchor goes two pixels down (scaled by 2, turned clockwise).
    EXPECT_FLOAT_EQ(m.Map({11, 10}).x, 110);
    EXPECT_FLOAT_EQ(m.Map({11, 10}).y, 62);
}

// Clone(true) copies the properties set here. Clone(false) returns an object with default
// properties, so its left is 0.
TEST(DisplayObject, CloneWithStateCopiesEveryProperty) {
    CDisplayObject object;
    object.SetLeft(1);
    object.SetAlpha(0.25f);
    object.SetReverseX(true);
    object.SetClip(TRect<float>(1, 2, 3, 4));
    object.SetGrayscale(true);
    object.SetVisible(false);
    const auto copy = object.Clone(true);
    EXPECT_EQ(copy->GetLeft(), 1);
    EXPECT_EQ(copy->GetAlpha(), 0.25f);
    EXPECT_EQ(copy->GetReverseX(), 1);
    EXPECT_EQ(copy->GetClip(), TRect<float>(1, 2, 3, 4));
    EXPECT_EQ(copy->GetGrayscale(), 1);
    EXPECT_EQ(copy->GetVisible(), 0);
    EXPECT_EQ(object.Clone(false)->GetLeft(), 0);
}
