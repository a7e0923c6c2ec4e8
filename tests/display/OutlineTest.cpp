// Bounds and outlines of layers and containers.
#include <gtest/gtest.h>

#include "LayerTestSupport.h"
#include "display/Outline.h"

using namespace velmora;
using namespace velmora::test;

// "a" covers x 0-9 and "b" x 5-14, so they overlap; "c" sits at x 100-103, and the hidden node
// adds no outline, leaving 3. The area is taken over the union: 15 x 10 + 4 x 4 = 166, not 216.
// Bounds use inclusive edges, so they run 0 to 103 and 0 to 9.
TEST(Outline, OverlappingLayersUniteIntoOneShape) {
    auto root = MakeContainer();
    root->SetChild("a", MakeImageNode(10, 10));
    root->SetChild("b", MakeImageNode(10, 10));
    root->GetChild("b")->SetLeft(5);
    root->SetChild("c", MakeImageNode(4, 4));
    root->GetChild("c")->SetLeft(100);
    root->SetChild("hidden", MakeImageNode(50, 50));
    root->GetChild("hidden")->SetVisible(false);
    root->Commit();
    COutlines outlines;
    root->AppendOutline(outlines, CMatrix2D(), false);
    ASSERT_EQ(outlines.size(), 3u);
    EXPECT_EQ(UnionOutlines(outlines).size(), 2u); // a and b merge, c stands apart
    EXPECT_DOUBLE_EQ(OutlineArea(outlines), 150 + 16);
    const TRect<float> bounds = OutlineBounds(outlines);
    EXPECT_EQ(bounds, TRect<float>::FromEdges(0, 0, 103, 9));
}

// "a" is mirrored about x 5, its own centre, and "b" is turned 90 degrees about (5, 5), so both
// cover the same 10x10 square and the union's area stays 100.
TEST(Outline, MirroredAndRotatedLayersStillUnite) {
    auto root = MakeContainer();
    root->SetChild("a", MakeImageNode(10, 10));
    root->GetChild("a")->SetReverseX(true);
    root->GetChild("a")->SetAnchorX(5);
    root->SetChild("b", MakeImageNode(10, 10));
    root->GetChild("b")->SetRotate(90);
    root->GetChild("b")->SetAnchorX(5);
    root->GetChild("b")->SetAnchorY(5);
    root->Commit();
    COutlines outlines;
    root->AppendOutline(outlines, CMatrix2D(), false);
    EXPECT_NEAR(OutlineArea(outlines), 100, 1e-3);
}

// "a" spans x 20-29 and y 0-4; "b" spans y -4 to -2; the union runs from the origin to (29, 4),
// with -4 as its top.
TEST(Bounds, UnionBoundsGrowsAroundMappedCorners) {
    auto root = MakeContainer();
    root->SetChild("a", MakeImageNode(10, 5));
    root->GetChild("a")->SetLeft(20);
    root->SetChild("b", MakeImageNode(3, 3));
    root->GetChild("b")->SetTop(-4);
    root->Commit();
    TRect<float> bounds;
    root->UnionBounds(bounds, CMatrix2D(), false);
    EXPECT_EQ(bounds, TRect<float>::FromEdges(0, -4, 29, 4));
}

// The shown page holds only "a" (right edge 9); the edit page also sees "b" at left 90, so its
// right edge is 90 + 10 - 1 = 99.
TEST(Bounds, EditPageBoundsSeeTheEditChildren) {
    auto root = MakeContainer();
    root->SetChild("a", MakeImageNode(10, 10));
    root->Commit();
    root->SetChild("b", MakeImageNode(10, 10));
    root->GetChild("b")->GetEditObject()->SetLeft(90);
    TRect<float> shown, edit;
    root->UnionBounds(shown, CMatrix2D(), false);
    root->UnionBoundsEditPage(edit, CMatrix2D(), false);
    EXPECT_EQ(shown.GetRight(), 9);
    EXPECT_EQ(edit.GetRight(), 99);
}
