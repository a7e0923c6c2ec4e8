// The layer tree: child order, paths, edit pages and commit, forwarding, collection and layer info.
#include <gtest/gtest.h>

#include "LayerTestSupport.h"
#include "display/ChildOrder.h"
#include "display/LayerInfo.h"

using namespace velmora;
using namespace velmora::test;

namespace {
// Children iterate in CChildOrder order, so the returned names show the stacking order.
std::vector<std::string> Names(const CLayerChildren& children) {
    std::vector<std::string> names;
    for (const auto& [name, child] : children)
        names.push_back(name);
    return names;
}
} // namespace

// Numeric names come first by value (-1, 0, 9, 10); the rest follow in byte order, where digits
// sort before upper case and upper case before lower case: "1a" < "B" < "a".
TEST(ChildOrder, NumericNamesStackByValueBelowOtherNames) {
    auto root = MakeContainer();
    for (const char* name : {"a", "10", "9", "-1", "0", "B", "1a"})
        root->SetChild(name, MakeImageNode(1, 1));
    const std::vector<std::string> expected = {"-1", "0", "9", "10", "1a", "B", "a"};
    EXPECT_EQ(Names(root->GetEditChildren()), expected);
}

// The four names compare equal under CChildOrder, so each SetChild replaces the node before it:
// one child is left, the last one set (width 4), still reachable as "0".
TEST(ChildOrder, NumericallyEqualNamesAreOneKey) {
    auto root = MakeContainer();
    root->SetChild("0", MakeImageNode(1, 1));
    root->SetChild("00", MakeImageNode(2, 2));
    root->SetChild("", MakeImageNode(3, 3));
    root->SetChild("-0", MakeImageNode(4, 4));
    ASSERT_EQ(root->GetEditChildren().size(), 1u);
    EXPECT_EQ(root->GetChild("0")->GetWidth(), 4);
}

// Checks irreflexivity for each name and transitivity over all 11 x 11 x 11 = 1331 triples.
TEST(ChildOrder, IsAStrictWeakOrderingEvenForMixedAndHugeNames) {
    // Mixing numeric and byte comparison would give 2 < 10 < 1a < 2; long digit runs would overflow atoi.
    const std::vector<std::string> names = {"2", "10", "1a",  "", "-5", "99999999999999999999", "-99999999999999999999",
                                            "a", "-",  "007", "7"};
    CChildOrder less;
    for (const auto& x : names) {
        EXPECT_FALSE(less(x, x)) << x;
        for (const auto& y : names)
            for (const auto& z : names) {
                if (less(x, y) && less(y, z)) {
                    EXPECT_TRUE(less(x, z)) << x << " " << y << " " << z;
                }
            }
    }
    // Twenty-digit names compare by value without overflowing, so the huge negative is below -5
    // and 7 is below the huge positive.
    EXPECT_TRUE(less("-99999999999999999999", "-5"));
    EXPECT_TRUE(less("7", "99999999999999999999"));
    // Neither of "007" and "7" is less than the other, so they are one key, as in the equal-keys
    // test above.
    EXPECT_FALSE(less("007", "7"));
    EXPECT_FALSE(less("7", "007"));
}

// Each missing step of a dotted path becomes a container node; the dynamic cast shows the
// intermediate nodes are CVelmoraLayer too.
TEST(LayerTree, SettingADeepPathCreatesTheMissingContainers) {
    auto root = MakeContainer();
    root->SetChild("a.b.c", MakeImageNode(2, 2));
    ASSERT_TRUE(root->GetChild("a"));
    EXPECT_EQ(root->GetChild("a")->GetKind(), kKindContainer);
    EXPECT_EQ(root->GetChild("a.b")->GetKind(), kKindContainer);
    EXPECT_EQ(root->GetChild("a.b.c")->GetKind(), kKindImage);
    EXPECT_TRUE(std::dynamic_pointer_cast<CVelmoraLayer>(root->GetChild("a.b")));
}

// "a" is an image, so "a.b" has nowhere to go: the set is dropped and "a" keeps its kind.
TEST(LayerTree, PathsThroughNonContainersGoNowhere) {
    auto root = MakeContainer();
    root->SetChild("a", MakeImageNode(2, 2));
    root->SetChild("a.b", MakeImageNode(1, 1));
    EXPECT_FALSE(root->GetChild("a.b"));
    EXPECT_EQ(root->GetChild("a")->GetKind(), kKindImage);
    root->SetChild("x.y", nullptr); // removing below a missing node creates nothing
    EXPECT_FALSE(root->GetChild("x"));
}

// Removing "ui" takes "ui.menu" and "ui.menu.button" with it; nothing under it stays reachable.
TEST(LayerTree, RemovingANodeRemovesItsSubtree) {
    auto root = MakeContainer();
    root->SetChild("ui.menu.button", MakeImageNode(2, 2));
    root->SetChild("ui", nullptr);
    EXPECT_FALSE(root->GetChild("ui"));
    EXPECT_FALSE(root->GetChild("ui.menu.button"));
}

// The first GetEditObject makes an edit copy apart from the shown object; the second returns the
// same copy. Shown values stay at 0 until Commit, which makes the copy the shown object and leaves
// no edit page, so Peek then returns it.
TEST(LayerTree, TwoEditsBeforeCommitMakeOneEditCopyAndShowTheOldValues) {
    auto node = MakeImageNode(4, 4);
    // Taken before any edit, so it can be compared with the edit copy made next.
    const auto shown = node->PeekEditObject();
    node->GetEditObject()->SetLeft(10);
    const auto edit = node->GetEditObject();
    edit->SetTop(20);
    EXPECT_EQ(node->GetEditObject(), edit);
    EXPECT_NE(edit, shown);
    EXPECT_EQ(node->GetLeft(), 0);
    EXPECT_EQ(node->GetTop(), 0);
    node->Commit();
    EXPECT_EQ(node->GetLeft(), 10);
    EXPECT_EQ(node->GetTop(), 20);
    EXPECT_FALSE(node->HasEditPage());
    EXPECT_EQ(node->PeekEditObject(), edit);
}

// A setter on the node writes both the shown page and the pending edit copy, and the copy keeps
// its earlier left of 10.
TEST(LayerTree, NodeSettersWriteBothPages) {
    auto node = MakeImageNode(4, 4);
    node->GetEditObject()->SetLeft(10);
    node->SetAlpha(0.5f);
    EXPECT_EQ(node->GetAlpha(), 0.5f);
    EXPECT_EQ(node->PeekEditObject()->GetAlpha(), 0.5f);
    EXPECT_EQ(node->PeekEditObject()->GetLeft(), 10);
}

// After the first Commit only bg is shown. The new child fg and bg's edit stay on the edit map
// until the root's Commit, which also commits bg, so bg's left becomes 5.
TEST(LayerTree, ChildrenChangesStayOnTheEditMapUntilCommitRecursively) {
    auto root = MakeContainer();
    root->SetChild("bg", MakeImageNode(8, 8));
    root->Commit();
    root->SetChild("fg", MakeImageNode(2, 2));
    root->GetChild("bg")->GetEditObject()->SetLeft(5);
    EXPECT_EQ(root->GetShownChildren().size(), 1u);
    EXPECT_EQ(root->GetEditChildren().size(), 2u);
    EXPECT_TRUE(root->HasChangedChildren(true));
    root->Commit();
    EXPECT_EQ(root->GetShownChildren().size(), 2u);
    EXPECT_EQ(root->GetChild("bg")->GetLeft(), 5);
}

// Kinds 6 and -1 are outside the accepted range: both handlers are dropped, kind 6 reads as
// disabled (0), and kEventClick keeps its default of enabled (1).
TEST(LayerTree, ImageForwardingIgnoresEventKindsOutOfRange) {
    auto node = MakeImageNode(4, 4);
    int runs = 0;
    node->SetEventHandler(6, [&] { ++runs; });
    node->SetEventHandler(-1, [&] { ++runs; });
    EXPECT_FALSE(node->GetEventHandler(6));
    EXPECT_EQ(node->GetEventEnabled(6), 0);
    EXPECT_EQ(node->GetEventEnabled(kEventClick), 1);
}

// A mask is kept only if it matches the surface's size and is gray: the 5x4 mask and the alpha
// mask both leave `good` in place. Setting a new surface clears the mask even though the new one
// is also 4x4.
TEST(LayerTree, MaskOfAnotherSizeOrFormatIsIgnored) {
    auto node = MakeImageNode(4, 4);
    const auto good = MakeSurface(4, 4, kFormatGray, 0x80);
    node->SetMask(good);
    EXPECT_EQ(node->GetMask(), good);
    node->SetMask(MakeSurface(5, 4, kFormatGray, 0));
    EXPECT_EQ(node->GetMask(), good);
    node->SetMask(MakeSurface(4, 4, kFormatAlpha, 0));
    EXPECT_EQ(node->GetMask(), good);
    node->SetSurface(MakeSurface(4, 4, kFormatOpaque, 0));
    EXPECT_FALSE(node->GetMask()); // a new surface drops the mask
}

// Right is left + width - 1: 5 + 30 - 1 = 34. After the clip (2, 2, 10, 8), width is 10 and bottom
// is 0 + 8 - 1 = 7. An empty layer gives width 0 and right 0, not -1.
TEST(LayerTree, ImageSizeComesFromClipOrSurface) {
    auto layer = MakeImageLayer(30, 20);
    layer->SetLeft(5);
    EXPECT_EQ(layer->GetWidth(), 30);
    EXPECT_EQ(layer->GetRight(), 34);
    layer->SetClip(TRect<float>(2, 2, 10, 8));
    EXPECT_EQ(layer->GetWidth(), 10);
    EXPECT_EQ(layer->GetBottom(), 7);
    CImageLayer empty;
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetRight(), 0);
}

// With an empty prefix every descendant is listed, containers included, under its full dotted path
// and in sorted key order. Collecting from "ui" with prefix "ui." gives its three descendants:
// ui.menu, ui.menu.button1 and ui.title.
TEST(LayerTree, CollectLayersNamesEveryDescendantByDottedPath) {
    auto root = MakeContainer();
    root->SetChild("ui.menu.button1", MakeImageNode(1, 1));
    root->SetChild("ui.title", MakeImageNode(1, 1));
    root->SetChild("bg", MakeImageNode(1, 1));
    CCollectedLayers all;
    root->CollectAllLayers("", all);
    std::vector<std::string> names;
    for (const auto& [name, node] : all)
        names.push_back(name);
    const std::vector<std::string> expected = {"bg", "ui", "ui.menu", "ui.menu.button1", "ui.title"};
    EXPECT_EQ(names, expected);
    CCollectedLayers below;
    root->CollectLayers("ui", below, "ui.");
    EXPECT_EQ(below.size(), 3u);
    EXPECT_EQ(below.count("ui.menu.button1"), 1u);
}

// In single-page mode the edit object is the shown one, so edits show at once and no edit page is
// made.
TEST(LayerTree, SinglePageNodeEditsTheShownPage) {
    auto node = MakeImageNode(4, 4);
    node->SetSinglePage(true);
    node->GetEditObject()->SetLeft(7);
    EXPECT_EQ(node->GetLeft(), 7);
    EXPECT_FALSE(node->HasEditPage());
}

// Disabling clicks on "ui" also reaches "ui.b", which so far exists only on the edit map; other
// event kinds, such as rollover, stay enabled.
TEST(LayerTree, EventEnablingOnAContainerReachesEveryDescendant) {
    auto root = MakeContainer();
    root->SetChild("ui.a", MakeImageNode(1, 1));
    root->Commit();
    root->SetChild("ui.b", MakeImageNode(1, 1)); // only on the edit map so far
    root->GetChild("ui")->SetEventEnabled(kEventClick, false);
    EXPECT_EQ(root->GetChild("ui.a")->GetEventEnabled(kEventClick), 0);
    EXPECT_EQ(root->GetChild("ui.b")->GetEventEnabled(kEventClick), 0);
    EXPECT_EQ(root->GetChild("ui.a")->GetEventEnabled(kEventRollover), 1);
}

// Suspend records which nodes were draggable, and resume restores only those: "a" is back to 1,
// while "b", never draggable, stays 0.
TEST(LayerTree, SuspendDragRestoresOnlyWhatItSuspended) {
    auto root = MakeContainer();
    root->SetChild("a", MakeImageNode(1, 1));
    root->SetChild("b", MakeImageNode(1, 1));
    root->GetChild("a")->SetDraggable(true);
    root->SuspendDrag(true);
    EXPECT_EQ(root->GetChild("a")->GetDraggable(), 0);
    root->SuspendDrag(false);
    EXPECT_EQ(root->GetChild("a")->GetDraggable(), 1);
    EXPECT_EQ(root->GetChild("b")->GetDraggable(), 0);
}

// The host reports every id but 3 as running. The first StopTweens stops only 1; the second makes
// no calls, so attached ids are dropped once stopped. FinishTweens then finishes only 2.
TEST(LayerTree, TweensAreStoppedOrFinishedThroughTheHostOnce) {
    struct CHost : ILayerHost {
        std::vector<std::string> calls;
        bool IsTweenRunning(int id) const override { return id != 3; }
        void StopTween(int id) override { calls.push_back("stop " + std::to_string(id)); }
        void FinishTween(int id) override { calls.push_back("finish " + std::to_string(id)); }
    } host;
    CVelmoraLayer node(nullptr, &host, MakeImageLayer(1, 1));
    node.AttachTween(1);
    node.AttachTween(3);
    node.StopTweens();
    node.StopTweens();
    node.AttachTween(2);
    node.FinishTweens();
    const std::vector<std::string> expected = {"stop 1", "finish 2"};
    EXPECT_EQ(host.calls, expected);
}

// Script values are converted: alpha 51 / 255 = 0.2, xscale 150 percent = 1.5, rotate -370 wraps
// to -10, and colormultiply is read as hex. The second call shows that an unknown layermode or a
// clip with three numbers keeps the earlier values.
TEST(LayerTree, ApplyPropertiesConvertsScriptUnitsOntoTheEditPage) {
    auto node = MakeImageNode(4, 4);
    node->ApplyProperties({{"left", "12.5"},
                           {"alpha", "51"},
                           {"xscale", "150"},
                           {"rotate", "-370"},
                           {"clip", "1,2,3,4"},
                           {"layermode", "screen"},
                           {"colormultiply", "ff8000"},
                           {"visible", "0"},
                           {"reversex", "1"}});
    EXPECT_EQ(node->GetLeft(), 0); // shown page unchanged until commit
    const auto edit = node->PeekEditObject();
    EXPECT_FLOAT_EQ(edit->GetLeft(), 12.5f);
    EXPECT_FLOAT_EQ(edit->GetAlpha(), 0.2f);
    EXPECT_FLOAT_EQ(edit->GetXScale(), 1.5f);
    EXPECT_FLOAT_EQ(edit->GetRotate(), -10);
    EXPECT_EQ(edit->GetClip(), TRect<float>(1, 2, 3, 4));
    EXPECT_EQ(edit->GetLayerMode(), kModeScreen);
    EXPECT_EQ(edit->GetColorMultiply(), 0xFF8000);
    EXPECT_EQ(edit->GetVisible(), 0);
    EXPECT_EQ(edit->GetReverseX(), 1);
    node->ApplyProperties({{"layermode", "bogus"}, {"clip", "1,2,3"}});
    EXPECT_EQ(edit->GetLayerMode(), kModeScreen);
    EXPECT_EQ(edit->GetClip(), TRect<float>(1, 2, 3, 4));
}

// A single record has 13 name-value pairs. Left -3.7 becomes -3 (toward zero), width is at index 2
// (40), alpha 0.5 becomes 127 (0.5 x 255 = 127.5, cut down), and xscale 1.5 becomes 150. An
// unknown name gives an empty record.
TEST(LayerInfo, RecordOfOneLayerAndMapOfAll) {
    auto root = MakeContainer();
    root->SetChild("bg", MakeImageNode(40, 30));
    root->GetChild("bg")->SetAlpha(0.5f);
    root->GetChild("bg")->SetXScale(1.5f);
    root->GetChild("bg")->SetLeft(-3.7f);
    root->SetChild("ui.ok", MakeImageNode(2, 2));
    const CLayerInfo one = GetLayerInfo(*root, std::string("bg"), "");
    ASSERT_EQ(one.size(), 13u);
    EXPECT_EQ(one[0].first, "left");
    EXPECT_EQ(std::get<long long>(one[0].second), -3);
    EXPECT_EQ(std::get<long long>(one[2].second), 40);
    EXPECT_EQ(one[4].first, "alpha");
    EXPECT_EQ(std::get<long long>(one[4].second), 127);
    EXPECT_EQ(std::get<long long>(one[5].second), 150);
    EXPECT_TRUE(GetLayerInfo(*root, std::string("none"), "").empty());

    // The "map" form starts with "size", here 3 (bg, ui, ui.ok), then each layer's "id" and its 13
    // fields under "name." keys. bg.alpha sits at 1 + 5: after size, then bg.id, then alpha at
    // record index 4.
    const CLayerInfo all = GetLayerInfo(*root, std::nullopt, "map");
    EXPECT_EQ(all[0].first, "size");
    EXPECT_EQ(std::get<long long>(all[0].second), 3);
    EXPECT_EQ(all[1].first, "bg.id");
    EXPECT_EQ(std::get<std::string>(all[1].second), "bg");
    EXPECT_EQ(all[1 + 5].first, "bg.alpha");
    // The indexed form gives each layer 14 entries (id plus 13 fields), so the second layer, "ui",
    // starts at 1 + 14.
    const CLayerInfo indexed = GetLayerInfo(*root, std::nullopt, "");
    EXPECT_EQ(indexed[1 + 14].first, "1.id");
    EXPECT_EQ(std::get<std::string>(indexed[1 + 14].second), "ui");
}
