// Inclusive rectangles and the affine matrix.
#include <gtest/gtest.h>

#include "render/Geometry.h"

using namespace velmora;

// Right and bottom are inclusive: (10, 20, 5, 4) gives right 10 + 5 − 1 = 14 and bottom 20 + 4 − 1
// = 23, and FromEdges(0, 0, 9, 0) gives width 10 and height 1.
TEST(Rect, RightAndBottomAreInclusiveThroughEverySetter) {
    struct {
        const char* what;
        TRect<int> rect;
        int left, top, width, height, right, bottom;
    } const cases[] = {
        {"constructed", TRect<int>(10, 20, 5, 4), 10, 20, 5, 4, 14, 23},
        {"from edges", TRect<int>::FromEdges(0, 0, 9, 0), 0, 0, 10, 1, 9, 0},
        {"left keeps right",
         [] {
             TRect<int> r(10, 20, 5, 4);
             // Without the flag the right edge stays at 14, so the width grows from 5 to 7.
             r.SetLeft(8);
             return r;
         }(),
         8, 20, 7, 4, 14, 23},
        {"left keeps width",
         [] {
             TRect<int> r(10, 20, 5, 4);
             // With the flag the width stays at 5, so the right edge moves to 8 + 5 − 1 = 12.
             r.SetLeft(8, true);
             return r;
         }(),
         8, 20, 5, 4, 12, 23},
        {"top keeps bottom",
         [] {
             TRect<int> r(10, 20, 5, 4);
             // The bottom stays at 23, so the height becomes 23 − 22 + 1 = 2.
             r.SetTop(22);
             return r;
         }(),
         10, 22, 5, 2, 14, 23},
        {"top keeps height",
         [] {
             TRect<int> r(10, 20, 5, 4);
             r.SetTop(22, true);
             return r;
         }(),
         10, 22, 5, 4, 14, 25},
        {"right keeps left",
         [] {
             TRect<int> r(10, 20, 5, 4);
             r.SetRight(19);
             return r;
         }(),
         10, 20, 10, 4, 19, 23},
        {"right keeps width",
         [] {
             TRect<int> r(10, 20, 5, 4);
             // Keeping the width moves the left edge to 19 − 5 + 1 = 15.
             r.SetRight(19, true);
             return r;
         }(),
         15, 20, 5, 4, 19, 23},
        {"bottom keeps top",
         [] {
             TRect<int> r(10, 20, 5, 4);
             // A bottom equal to the top leaves a height of 1.
             r.SetBottom(20);
             return r;
         }(),
         10, 20, 5, 1, 14, 20},
        {"bottom keeps height",
         [] {
             TRect<int> r(10, 20, 5, 4);
             // Keeping the height moves the top to 30 − 4 + 1 = 27.
             r.SetBottom(30, true);
             return r;
         }(),
         10, 27, 5, 4, 14, 30},
        {"width",
         [] {
             TRect<int> r(10, 20, 5, 4);
             r.SetWidth(1);
             return r;
         }(),
         10, 20, 1, 4, 10, 23},
        {"height",
         [] {
             TRect<int> r(10, 20, 5, 4);
             // With height 0 the bottom is top − 1 = 19; right and bottom stay consistent even for
             // empty rectangles.
             r.SetHeight(0);
             return r;
         }(),
         10, 20, 5, 0, 14, 19},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.rect.GetLeft(), c.left) << c.what;
        EXPECT_EQ(c.rect.GetTop(), c.top) << c.what;
        EXPECT_EQ(c.rect.GetWidth(), c.width) << c.what;
        EXPECT_EQ(c.rect.GetHeight(), c.height) << c.what;
        EXPECT_EQ(c.rect.GetRight(), c.right) << c.what;
        EXPECT_EQ(c.rect.GetBottom(), c.bottom) << c.what;
        EXPECT_EQ(c.rect.Area(), c.width * c.height) << c.what;
    }
}

TEST(Rect, OnlyTheAllZeroRectangleIsUnset) {
    // Only the default-constructed rectangle is all zeros.
    EXPECT_TRUE(TRect<float>().IsZero());
    // A zero-sized rectangle at the origin still has right = -1, so it counts as set.
    EXPECT_FALSE(TRect<float>(0, 0, 0, 0).IsZero());
    EXPECT_FALSE(TRect<float>(0, 0, 1, 1).IsZero());
}

TEST(Matrix, CompositionStepsMatchTheirDefinitions) {
    CMatrix2D m;
    m.Translate(10, 20);
    // Later steps apply to the point first: (1, 1) is scaled to (2, 3), then translated to (12,
    // 23).
    m.Scale(2, 3);
    const TPoint<float> p = m.Map({1, 1});
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 23);
    // NegateX flips the incoming x: (1, 0) becomes (−1, 0), then (−2, 0), then (8, 20).
    m.NegateX();
    EXPECT_FLOAT_EQ(m.Map({1, 0}).x, 8);
    // With both flips, (0, 1) becomes (0, −1), then (0, −3), then y = 20 − 3 = 17.
    m.NegateY();
    EXPECT_FLOAT_EQ(m.Map({0, 1}).y, 17);
}

TEST(Matrix, QuarterTurnsFlushTinyEntriesToExactZero) {
    const float kPi = 3.1415927f;
    CMatrix2D m;
    m.Rotate(90 * kPi / 180);
    // cos(pi/2) in float is about -4.4e-8, below the epsilon: flushed.
    EXPECT_EQ(m.a, 0.0f);
    EXPECT_EQ(m.d, 0.0f);
    EXPECT_FLOAT_EQ(m.b, -1);
    EXPECT_FLOAT_EQ(m.c, 1);
    // Clockwise on screen (y down): the x axis turns into the y axis.
    const TPoint<float> p = m.Map({1, 0});
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 1);
    // Two quarter turns make a half turn: a is −1, and the sines round to tiny values that are
    // flushed to exact zero.
    m.Rotate(90 * kPi / 180);
    EXPECT_EQ(m.b, 0.0f);
    EXPECT_EQ(m.c, 0.0f);
    EXPECT_FLOAT_EQ(m.a, -1);
}

TEST(Matrix, MultiplyAppliesTheRightOperandFirstAndInvertUndoes) {
    CMatrix2D parent;
    parent.Translate(100, 0);
    CMatrix2D child;
    child.Scale(2, 2);
    // The child is applied first: (5, 5) is scaled to (10, 10), then translated to (110, 10).
    parent.Multiply(child);
    EXPECT_FLOAT_EQ(parent.Map({5, 5}).x, 110);
    CMatrix2D inverse;
    // Invert returns false when it succeeds; the inverse must map the point back to (3, 7).
    ASSERT_FALSE(parent.Invert(inverse));
    const TPoint<float> back = inverse.Map(parent.Map({3, 7}));
    EXPECT_FLOAT_EQ(back.x, 3);
    EXPECT_FLOAT_EQ(back.y, 7);
    CMatrix2D flat;
    flat.Scale(0, 1);
    // Scaling x by 0 leaves a matrix with no inverse, so Invert reports failure with true.
    EXPECT_TRUE(flat.Invert(inverse));
}
