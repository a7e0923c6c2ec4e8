// Hit testing, layer events and dragging.
#include <gtest/gtest.h>

#include "LayerTestSupport.h"

using namespace velmora;
using namespace velmora::test;

namespace {
// Runs one frame of input processing for a node under the identity screen matrix.
void Frame(CLayerSet& node) {
    // Each call is one input frame. The tests below step frames one at a time, so that edge
    // events, which compare the mouse and button state with the previous frame, fire where
    // expected.
    node.Update(CMatrix2D(), 1);
}
} // namespace

// The surface fills with alpha 0x7F (127) and column 2 gets 0x80 (128), so threshold 128 rejects
// x=1 and accepts x=2: a pixel is hit when its alpha is at least the threshold. With threshold 0
// every pixel inside counts, but x=4 equals the width and x=-1 is negative, so both miss.
TEST(HitTest, ClickableThresholdComparesThePixelAlpha) {
    CInstalledInput input;
    auto layer = MakeImageLayer(4, 1);
    layer->GetSurface()->Fill(0x7FFFFFFF);
    // Writes column 2 of row 0 through the raw line pointer, treating each pixel as one 32-bit
    // word with alpha in the top byte.
    reinterpret_cast<std::uint32_t*>(layer->GetSurface()->GetLine(0))[2] = 0x80FFFFFF;
    layer->Update(CMatrix2D(), 1); // computes the inverse matrix
    layer->SetClickableThreshold(128);
    EXPECT_FALSE(layer->HitTest({1, 0})); // alpha 127
    EXPECT_TRUE(layer->HitTest({2, 0}));  // alpha 128
    layer->SetClickableThreshold(0);
    EXPECT_TRUE(layer->HitTest({1, 0}));
    EXPECT_FALSE(layer->HitTest({4, 0}));
    EXPECT_FALSE(layer->HitTest({-1, 0}));
}

// Left 100 and x scale 2 map local x to screen 100 + 2x, and the clip keeps local x 0 to 4, so
// screen x 100 to 109 hits. Screen 110 maps to local 5 and screen 99 to local -0.5, both outside.
TEST(HitTest, FollowsTheWorldMatrixAndTheClip) {
    CInstalledInput input;
    auto layer = MakeImageLayer(10, 10);
    layer->SetLeft(100);
    layer->SetXScale(2);
    layer->SetClip(TRect<float>(0, 0, 5, 5));
    layer->Update(CMatrix2D(), 1);
    EXPECT_TRUE(layer->HitTest({100, 0}));
    EXPECT_TRUE(layer->HitTest({109, 4}));
    EXPECT_FALSE(layer->HitTest({110, 4})); // past the clip's 5 pixels times 2
    EXPECT_FALSE(layer->HitTest({99, 0}));
}

// The first frame records the starting mouse. Moving to (5,5) then gives one "over" across two
// hovering frames, the click frame gives "click", and (50,5) lies beyond the 10-pixel width,
// giving "out".
TEST(LayerEvents, ClickRolloverAndRolloutFireOnTheirEdges) {
    CInstalledInput input;
    auto node = MakeImageNode(10, 10);
    std::vector<std::string> fired;
    node->SetEventHandler(kEventClick, [&] { fired.push_back("click"); });
    node->SetEventHandler(kEventRollover, [&] { fired.push_back("over"); });
    node->SetEventHandler(kEventRollout, [&] { fired.push_back("out"); });
    Frame(*node);
    input->mouse = {5, 5};
    Frame(*node);
    Frame(*node);
    input->clicked = true;
    Frame(*node);
    // clicked is cleared in the same frame the mouse leaves, so the last frame gives only the
    // rollout.
    input->clicked = false;
    input->mouse = {50, 5};
    Frame(*node);
    const std::vector<std::string> expected = {"over", "click", "out"};
    EXPECT_EQ(fired, expected);
}

// The handler stays stored but its kind is switched off, so a click inside the layer calls
// nothing.
TEST(LayerEvents, DisabledKindDoesNotRun) {
    CInstalledInput input;
    auto node = MakeImageNode(10, 10);
    int clicks = 0;
    node->SetEventHandler(kEventClick, [&] { ++clicks; });
    node->SetEventEnabled(kEventClick, false);
    input->mouse = {1, 1};
    input->clicked = true;
    Frame(*node);
    EXPECT_EQ(clicks, 0);
}

// Setting "box.button" makes the container "box", and Commit runs before "box" is looked up. A
// zero x scale on the container blocks the child too. clicked stays true, so once the scale is
// back to 1 the next frame delivers exactly one click.
TEST(LayerEvents, ZeroScaleLayerAndItsChildrenReceiveNoInput) {
    CInstalledInput input;
    auto root = MakeContainer();
    root->SetChild("box.button", MakeImageNode(10, 10));
    int clicks = 0;
    root->GetChild("box.button")->SetEventHandler(kEventClick, [&] { ++clicks; });
    root->Commit();
    root->GetChild("box")->SetXScale(0);
    input->mouse = {1, 1};
    input->clicked = true;
    Frame(*root);
    EXPECT_EQ(clicks, 0);
    root->GetChild("box")->SetXScale(1);
    Frame(*root);
    EXPECT_EQ(clicks, 1);
}

// All three 10x10 children overlap at the mouse and none stops the click, so each handler runs,
// the last added first: "10", "2", "1".
TEST(LayerEvents, TopmostChildSeesInputFirst) {
    CInstalledInput input;
    auto root = MakeContainer();
    std::vector<std::string> order;
    for (const char* name : {"1", "2", "10"}) {
        root->SetChild(name, MakeImageNode(10, 10));
        // name is captured by value, so each handler keeps its own string literal after the loop
        // moves on.
        root->GetChild(name)->SetEventHandler(kEventClick, [&order, name] { order.push_back(name); });
    }
    root->Commit();
    input->mouse = {1, 1};
    input->clicked = true;
    Frame(*root);
    const std::vector<std::string> expected = {"10", "2", "1"};
    EXPECT_EQ(order, expected);
}

// The layer is hidden before the mouse moves in and shown again with the mouse already inside, and
// no rollover fires; only a move onto a shown layer counts as entering.
TEST(LayerEvents, ShowingALayerUnderTheMouseFiresNoRollover) {
    CInstalledInput input;
    auto node = MakeImageNode(10, 10);
    int overs = 0;
    node->SetEventHandler(kEventRollover, [&] { ++overs; });
    Frame(*node);
    node->SetVisible(false);
    input->mouse = {3, 3};
    Frame(*node);
    node->SetVisible(true);
    Frame(*node);
    EXPECT_EQ(overs, 0);
}

// The handler is set after the mouse is already over the layer, so the hovering frame fires
// nothing. The move to x=30, past the 10-pixel width, fires exactly one rollout.
TEST(LayerEvents, RolloutHandlerSetWhileHoveringFiresOnlyOnLeaving) {
    CInstalledInput input;
    auto node = MakeImageNode(10, 10);
    Frame(*node);
    input->mouse = {3, 3};
    int outs = 0;
    node->SetEventHandler(kEventRollout, [&] { ++outs; });
    Frame(*node);
    EXPECT_EQ(outs, 0);
    input->mouse = {30, 3};
    Frame(*node);
    EXPECT_EQ(outs, 1);
}

// Pressing at (5,5) on a layer at (0,0) keeps a 5,5 offset, so the mouse at (25,8) puts the layer
// at (20,3). At (500,500) the wanted (495,495) is clamped to the area's right and bottom edges, 50
// and 20. The press fires "in" instead of "click", each moving frame fires "drag", and releasing
// fires "out".
TEST(Dragging, DraggableLayerFollowsTheMouseWithinTheDragAreaAndNeverClicks) {
    CInstalledInput input;
    auto node = MakeImageNode(10, 10);
    std::vector<std::string> fired;
    node->SetDraggable(true);
    node->SetDragArea(TRect<float>::FromEdges(0, 0, 50, 20));
    node->SetEventHandler(kEventClick, [&] { fired.push_back("click"); });
    node->SetEventHandler(kEventDragIn, [&] { fired.push_back("in"); });
    node->SetEventHandler(kEventDrag, [&] { fired.push_back("drag"); });
    node->SetEventHandler(kEventDragOut, [&] { fired.push_back("out"); });
    Frame(*node);
    input->mouse = {5, 5};
    // Press, hold and click are all set for the grabbing frame. The next frame clears press and
    // click but keeps held, which keeps the drag going.
    input->pressed = input->held = input->clicked = true;
    Frame(*node);
    input->pressed = input->clicked = false;
    input->mouse = {25, 8};
    Frame(*node);
    EXPECT_EQ(node->GetLeft(), 20);
    EXPECT_EQ(node->GetTop(), 3);
    input->mouse = {500, 500};
    Frame(*node);
    EXPECT_EQ(node->GetLeft(), 50); // clamped to the inclusive right edge of the area
    EXPECT_EQ(node->GetTop(), 20);
    input->held = false;
    Frame(*node);
    const std::vector<std::string> expected = {"in", "drag", "drag", "out"};
    EXPECT_EQ(fired, expected);
    // The shown layer is an image layer, and its dragging flag must be off after release.
    auto layer = std::dynamic_pointer_cast<CImageLayer>(node->GetShownLayer());
    EXPECT_FALSE(layer->IsDragging());
}

// BeginDrag takes the mouse at the moment of the call, (0,0), with the layer at left 100. Moving 7
// pixels right therefore gives 107, with no frame run before the call.
TEST(Dragging, BeginDragFromAScriptStartsAtTheCurrentMouse) {
    CInstalledInput input;
    auto node = MakeImageNode(10, 10);
    node->SetDraggable(true);
    node->SetLeft(100);
    input->mouse = {0, 0};
    input->held = true;
    node->BeginDrag();
    input->mouse = {7, 0};
    Frame(*node);
    EXPECT_EQ(node->GetLeft(), 107);
}
