// The layer tags through the engine: creating, removing, renaming, properties, events, pixel edits, saving, and
// what each logs for a loaded game.
#include "LayerTagTestFixture.h"

#include <cmath>
#include <fstream>

#include "display/LayerCommandLog.h"
#include "file/DynamicVariables.h"
#include "render/ISurface.h"
#include "support/ScratchDir.h"

namespace velmora::test {
namespace {

// Logged by the layer tags when their id names no layer; the tests compare logged lines against
// it.
constexpr const char* kNotFound = "指定されたレイヤーが見つかりません。";
// Logged when a file or mask cannot be used or a surface cannot be made; the tags that log it
// leave the layer as it was.
constexpr const char* kFileMessage = "指定されたファイルは見つからないか、非対応形式です。";

// Reads one pixel of the node's surface as a 32-bit value with alpha in the top byte; the node
// must have a surface.
std::uint32_t PixelOf(const std::shared_ptr<CVelmoraLayer>& node, int x, int y) {
    return static_cast<std::uint32_t>(node->GetSurface()->GetPixel({x, y}));
}

// bg.png is 16 by 8, so the anchor sits at its centre, (8,4). The layer starts at left 0, fully
// opaque and visible, its pixels carry 0x102030, and nothing is logged.
TEST_F(LayerTagTest, LycMakesImageLayersCentredOnTheirImage) {
    Run("[lyc id=bg file=bg.png][stop]");
    auto node = Node("bg");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetKind(), kKindImage);
    EXPECT_EQ(node->GetWidth(), 16);
    EXPECT_EQ(node->GetAnchorX(), 8);
    EXPECT_EQ(node->GetAnchorY(), 4);
    EXPECT_EQ(node->GetLeft(), 0);
    EXPECT_EQ(node->GetAlpha(), 1);
    EXPECT_TRUE(node->GetVisible());
    EXPECT_EQ(PixelOf(node, 3, 3) & 0xFFFFFF, 0x102030u);
    EXPECT_TRUE(lines.empty());
}

// Six hex digits, with or without a 0x or 0X prefix, give an opaque surface whose alpha is forced
// to FF, e.g. "ff8000" reads back as 0xFFFF8000. Eight digits give an alpha surface holding the
// alpha as written, e.g. "80112233". Pixel (2,1) is the last of the 3 by 2 fill.
TEST_F(LayerTagTest, LycColourFormsGiveOpaqueOrAlphaSurfaces) {
    struct CCase {
        const char* color;
        int format;
        std::uint32_t pixel;
    };
    const CCase cases[] = {{"ff8000", kFormatOpaque, 0xFFFF8000},
                           {"0xff8000", kFormatOpaque, 0xFFFF8000},
                           {"0X00ff00", kFormatOpaque, 0xFF00FF00},
                           {"80112233", kFormatAlpha, 0x80112233},
                           {"0x40112233", kFormatAlpha, 0x40112233}};
    for (const CCase& c : cases) {
        Run(std::string("[lyc id=plain width=3 height=2 color=") + c.color + "][stop]");
        auto node = Node("plain");
        ASSERT_TRUE(node) << c.color;
        EXPECT_EQ(node->GetSurface()->GetFormat(), c.format) << c.color;
        EXPECT_EQ(PixelOf(node, 2, 1), c.pixel) << c.color;
        EXPECT_EQ(node->GetWidth(), 3);
        EXPECT_EQ(node->GetHeight(), 2);
    }
}

// Each failing lyc logs the file message, leaves the same node object under "a" and lets the
// script reach [stop]. 100000 by 100000 pixels at four bytes each is 4e10 bytes, about 40 GB.
TEST_F(LayerTagTest, LycFailuresReportAndKeepTheOldLayer) {
    Run("[lyc id=a file=bg.png][stop]");
    auto old = Node("a");
    const char* scripts[] = {
        "[lyc id=a file=missing.png][stop]",
        "[lyc id=a file=missing.png width=10 height=10][stop]",     // no colour
        "[lyc id=a width=100000 height=100000 color=ffffff][stop]", // 40 GB
        "[lyc id=a width=-5 height=10 color=ffffff][stop]",         // negative size
        "[lyc id=a file=bg.png mask=colourmask.png][stop]",         // colour mask
        "[lyc id=a file=bg.png mask=nomask.png][stop]",             // missing mask
    };
    for (const char* script : scripts) {
        lines.clear();
        Run(script);
        EXPECT_TRUE(Logged(kFileMessage)) << script;
        EXPECT_EQ(Node("a"), old) << script;
        EXPECT_EQ(engine->Status(), kStatusStopped) << "the script goes on: " << script;
    }
}

// A gray mask of the image's own size is accepted and kept in gray format.
TEST_F(LayerTagTest, LycTakesAGrayMaskOfItsSize) {
    Run("[lyc id=a file=bg.png mask=gray.png][stop]");
    ASSERT_TRUE(Node("a"));
    ASSERT_TRUE(Node("a")->GetMask());
    EXPECT_EQ(Node("a")->GetMask()->GetFormat(), kFormatGray);
}

// In debug skip a missing file is not reported. Instead an image node with no surface is made, and
// the tag is still entered in the command log.
TEST_F(LayerTagTest, LycInDebugSkipMakesAnEmptyNodeAndLogs) {
    engine->SetDebugSkipTarget(1000000); // fast-forwards until the script stops
    Run("[lyc id=a file=missing.png][stop]");
    ASSERT_TRUE(Node("a"));
    EXPECT_EQ(Node("a")->GetKind(), kKindImage);
    EXPECT_FALSE(Node("a")->GetSurface());
    EXPECT_FALSE(Logged(kFileMessage));
    ASSERT_TRUE(tags->GetLog().Find("a"));
}

// Deleting "ui.menu" removes "ui.menu.a", "ui.menu.b" and their log entries. "ui" and "uix", which
// only share the text prefix, stay. Deleting a path that does not exist logs nothing.
TEST_F(LayerTagTest, LydelRemovesTheSubtreeAndItsLogs) {
    Run("[lyc id=ui.menu.a file=bg.png][lyc id=ui.menu.b file=bg.png][lyc id=uix file=bg.png]"
        "[lyprop id=ui.menu left=4][lydel id=ui.menu][lydel id=nothing.here][stop]");
    EXPECT_FALSE(Node("ui.menu"));
    EXPECT_FALSE(Node("ui.menu.a"));
    EXPECT_TRUE(Node("ui"));
    EXPECT_TRUE(Node("uix"));
    EXPECT_FALSE(tags->GetLog().Find("ui.menu.a"));
    EXPECT_FALSE(tags->GetLog().Find("ui.menu"));
    EXPECT_TRUE(tags->GetLog().Find("uix"));
    EXPECT_FALSE(Logged(kNotFound));
}

// Renaming "a" onto the existing "c" replaces c. "a.b" becomes "c.b" with its left of 5, its two
// logged blocks have their id rewritten to "c.b", and the old "c" log is gone. The second Run
// checks that a missing source reports and that moving "c" under its own descendant "c.b.d" leaves
// the tree as it was.
TEST_F(LayerTagTest, LyrenameMovesChildrenAndRewritesTheirLoggedPaths) {
    Run("[lyc id=a.b file=bg.png][lyprop id=a.b left=5][lyc id=c file=bg.png][lyrename id=a to=c][stop]");
    EXPECT_FALSE(Node("a"));
    ASSERT_TRUE(Node("c.b"));
    EXPECT_EQ(Node("c.b")->PeekEditObject()->GetLeft(), 5);
    const auto* blocks = tags->GetLog().Find("c.b");
    ASSERT_TRUE(blocks);
    ASSERT_EQ(blocks->size(), 2u);
    EXPECT_EQ((*blocks)[0].Name(), "lyc");
    EXPECT_EQ((*blocks)[0].GetParam("id"), "c.b");
    EXPECT_EQ((*blocks)[1].GetParam("id"), "c.b");
    EXPECT_FALSE(tags->GetLog().Find("a.b"));
    EXPECT_FALSE(tags->GetLog().Find("c")) << "the replaced layer's log went with it";
    lines.clear();
    Run("[lyrename id=nothing to=x][lyrename id=c to=c.b.d][stop]");
    EXPECT_TRUE(Logged(kNotFound));
    EXPECT_TRUE(Node("c.b")) << "a layer does not move into itself";
}

// The tag takes script units: alpha 51 of 255 gives 0.2, rotate 370 wraps to 10, and xscale 50 and
// yscale 200 are percents giving 0.5 and 2.0. The alpha also sets the node alpha. Values are read
// from the edit object.
TEST_F(LayerTagTest, LypropSetsCommonAndNodeProperties) {
    Run("[lyc id=a file=bg.png]"
        "[lyprop id=a left=12.5 top=-3 alpha=51 anchorx=1 anchory=2 rotate=370 xscale=50 yscale=200 reversex=1 "
        "clip=1,2,3,4 layermode=screen negative=1 grayscale=0 colormultiply=ff8000 visible=0 clickablethreshold=128 "
        "draggable=1 dragarea=1,2,30,40]"
        "[stop]");
    auto a = Node("a");
    ASSERT_TRUE(a);
    EXPECT_FLOAT_EQ(a->PeekEditObject()->GetLeft(), 12.5f);
    auto edit = a->PeekEditObject();
    EXPECT_EQ(edit->GetTop(), -3);
    EXPECT_FLOAT_EQ(edit->GetAlpha(), 0.2f);
    EXPECT_FLOAT_EQ(a->GetNodeAlpha(), 0.2f);
    EXPECT_EQ(edit->GetAnchorX(), 1);
    EXPECT_EQ(edit->GetRotate(), 10);
    EXPECT_FLOAT_EQ(edit->GetXScale(), 0.5f);
    EXPECT_FLOAT_EQ(edit->GetYScale(), 2.0f);
    EXPECT_EQ(edit->GetReverseX(), 1);
    EXPECT_EQ(edit->GetReverseY(), 0);
    EXPECT_EQ(edit->GetClip(), TRect<float>(1, 2, 3, 4));
    EXPECT_EQ(edit->GetLayerMode(), kModeScreen);
    EXPECT_EQ(edit->GetNegative(), 1);
    EXPECT_EQ(edit->GetColorMultiply(), 0xFF8000);
    EXPECT_EQ(edit->GetVisible(), 0);
    EXPECT_EQ(a->GetClickableThreshold(), 128);
    EXPECT_EQ(a->GetDraggable(), 1);
    EXPECT_EQ(a->GetDragArea(), TRect<float>::FromEdges(1, 2, 30, 40));
}

// A clip or drag area needs four numbers, and layermode only takes known words. Otherwise the
// property keeps its default, a zero rect or normal mode.
TEST_F(LayerTagTest, LypropIgnoresMalformedListsAndWords) {
    Run("[lyc id=a file=bg.png][lyprop id=a clip=1,2,3 layermode=darken dragarea=1,2][stop]");
    auto edit = Node("a")->PeekEditObject();
    EXPECT_TRUE(edit->GetClip().IsZero());
    EXPECT_EQ(edit->GetLayerMode(), kModeNormal);
    EXPECT_TRUE(Node("a")->GetDragArea().IsZero());
}

// "!" names the root, whose move shifts every layer under it, and the change is logged under "!".
TEST_F(LayerTagTest, LypropOnTheRootMovesEveryLayer) {
    Run("[lyc id=a file=bg.png][lyprop id=! left=10 top=20][stop]");
    EXPECT_EQ(stage->GetRoot()->PeekEditObject()->GetLeft(), 10);
    EXPECT_EQ(stage->GetRoot()->PeekEditObject()->GetTop(), 20);
    ASSERT_TRUE(tags->GetLog().Find("!"));
}

// "~" with nothing after it names the message layer stored under the empty key, and "~side" names
// the one under "side"; both are set directly on the display objects. "~absent" has no entry and
// reports.
TEST_F(LayerTagTest, LypropOnAMessageLayerSetsItDirectly) {
    auto message = std::make_shared<CDisplayObject>();
    auto named = std::make_shared<CDisplayObject>();
    stage->GetMessageLayers()[""] = {message, false};
    stage->GetMessageLayers()["side"] = {named, false};
    Run("[lyprop id=~ left=7 alpha=0][lyprop id=~side top=9][lyprop id=~absent top=1][stop]");
    EXPECT_EQ(message->GetLeft(), 7);
    EXPECT_EQ(message->GetAlpha(), 0);
    EXPECT_EQ(named->GetTop(), 9);
    EXPECT_TRUE(Logged(kNotFound));
}

// Each tag with a missing id logs the not-found message, and the script still reaches [stop].
TEST_F(LayerTagTest, LayerTagsOnMissingLayersReportAndContinue) {
    for (const char* tag : {"lyprop id=none left=1", "lydrag id=none", "lyedit id=none mode=gray",
                            "lysave id=none file=x", "lytween id=none param=left to=5 time=10", "lytweendel id=none"}) {
        lines.clear();
        Run(std::string("[") + tag + "][stop]");
        EXPECT_TRUE(Logged(kNotFound)) << tag;
        EXPECT_EQ(engine->Status(), kStatusStopped) << tag;
    }
}

// Click sets clicked and pressed for one 16 ms step and clears them afterwards, so the next step
// sees the button up.
class LayerEventTest : public LayerTagTest {
protected:
    CInstalledInput input;

    void Click(float x, float y) {
        input->mouse = {x, y};
        input->clicked = input->pressed = true;
        Step(now + 16);
        input->clicked = input->pressed = false;
    }
};

// Both 10 by 10 layers sit at the origin, and "20", made later, is on top; without penetration
// only its handler runs. (50,40) is outside both.
TEST_F(LayerEventTest, TopmostNonPenetratingClickLayerWins) {
    Run("[lyc id=10 width=10 height=10 color=ffffff][lyc id=20 width=10 height=10 color=ffffff]"
        "[lyevent id=10 type=click mode=init handler=probe][lyevent id=20 type=click mode=init handler=probe][stop]");
    stage->Flip();
    Click(5, 5);
    EXPECT_EQ(probes, std::vector<std::string>{"20"});
    probes.clear();
    Click(50, 40);
    EXPECT_TRUE(probes.empty()) << "a click beside both layers";
}

// penetration=1 on the top layer passes the click on to "10" as well. The order of the two calls
// is not checked, so the names are sorted. The handlers run without moving the script off its
// [stop].
TEST_F(LayerEventTest, PenetratingTopLayerLetsTheClickThrough) {
    Run("[lyc id=10 width=10 height=10 color=ffffff][lyc id=20 width=10 height=10 color=ffffff]"
        "[lyevent id=10 type=click mode=init handler=probe]"
        "[lyevent id=20 type=click mode=init handler=probe penetration=1][stop]");
    stage->Flip();
    Click(5, 5);
    std::sort(probes.begin(), probes.end());
    EXPECT_EQ(probes, (std::vector<std::string>{"10", "20"}));
    EXPECT_EQ(engine->Status(), kStatusStopped) << "the script is where it was";
}

// setonclick stores a click handler, and mode=disable keeps it but stops it running. After enable,
// delonclick removes it, so the count stays 1. The removal itself is the last logged block for
// "a".
TEST_F(LayerEventTest, SetonClickAndDisableAndDelon) {
    Run("[lyc id=a width=10 height=10 color=ffffff][setonclick id=a handler=probe][stop]");
    stage->Flip();
    Click(2, 2);
    EXPECT_EQ(probes.size(), 1u);
    Run("[lyevent id=a type=click mode=disable][stop]");
    stage->Flip();
    Click(2, 2);
    EXPECT_EQ(probes.size(), 1u) << "disabled";
    Run("[lyevent id=a type=click mode=enable][delonclick id=a][stop]");
    stage->Flip();
    Click(2, 2);
    EXPECT_EQ(probes.size(), 1u) << "removed";
    const auto* blocks = tags->GetLog().Find("a");
    ASSERT_TRUE(blocks);
    EXPECT_EQ(blocks->back().Name(), "delonclick") << "the removal is replayed too";
}

// At left 20 the 10-pixel layer covers x 20 to 29. (0,0) is outside, (25,5) enters and gives one
// call over two steps, and (45,5) leaves and gives the rollout.
TEST_F(LayerEventTest, RolloverAndRolloutFireOnEnteringAndLeaving) {
    Run("[lyc id=a width=10 height=10 color=ffffff][lyprop id=a left=20]"
        "[lyevent id=a type=rollover mode=init handler=probe]"
        "[setonrollout id=a handler=probe][stop]");
    stage->Flip();
    input->mouse = {0, 0};
    Step(now + 16);
    EXPECT_TRUE(probes.empty());
    input->mouse = {25, 5};
    Step(now + 16);
    Step(now + 16);
    EXPECT_EQ(probes.size(), 1u) << "rollover once";
    input->mouse = {45, 5};
    Step(now + 16);
    EXPECT_EQ(probes.size(), 2u) << "rollout";
}

// Pressing at (5,5) on the layer at (0,0) fires dragin. The mouse at (12,8) puts the layer at
// (7,3), and at (60,40) the wanted (55,35) is clamped to the area's far edges, (20,15). Releasing
// fires dragout.
TEST_F(LayerEventTest, DraggingFollowsTheMouseInsideTheDragArea) {
    Run("[lyc id=a width=10 height=10 color=ffffff]"
        "[lyprop id=a draggable=1 dragarea=0,0,20,15][setondragin id=a handler=probe][setondragout id=a handler=probe]"
        "[stop]");
    stage->Flip();
    input->mouse = {5, 5};
    input->held = input->pressed = true;
    Step(now + 16);
    input->pressed = false;
    EXPECT_EQ(probes.size(), 1u) << "dragin";
    input->mouse = {12, 8};
    Step(now + 16);
    EXPECT_EQ(Node("a")->GetLeft(), 7);
    EXPECT_EQ(Node("a")->GetTop(), 3);
    input->mouse = {60, 40};
    Step(now + 16);
    EXPECT_EQ(Node("a")->GetLeft(), 20) << "clamped to the drag area";
    EXPECT_EQ(Node("a")->GetTop(), 15);
    input->held = false;
    Step(now + 16);
    EXPECT_EQ(probes.size(), 2u) << "dragout";
}

// Key handlers are found by key code and repeat flag. delonpush key=32 drops only that one, and
// delonhidein leaves a block with an empty name.
TEST_F(LayerTagTest, EngineEventAndKeyHandlersAreStoredAndCleared) {
    Run("[setonhidein label=*h][setonpush key=13 label=*k][setonpush key=32 keyrepeat=1 label=*r][stop]");
    EXPECT_EQ(engine->EventHandler(kEventHideIn).GetParam("label"), "*h");
    ASSERT_NE(engine->FindKeyHandler(13, false), nullptr);
    ASSERT_NE(engine->FindKeyHandler(32, true), nullptr);
    EXPECT_EQ(engine->FindKeyHandler(13, false)->GetParam("label"), "*k");
    EXPECT_EQ(engine->FindKeyHandler(32, true)->GetParam("label"), "*r");
    Run("[delonhidein][delonpush key=32][stop]");
    EXPECT_TRUE(engine->EventHandler(kEventHideIn).Name().empty());
    EXPECT_EQ(engine->FindKeyHandler(32, true), nullptr);
    EXPECT_NE(engine->FindKeyHandler(13, false), nullptr);
}

// The setter is called with the id and a handler for setonsoundfinish, and with an empty id and a
// null handler for delonsoundfinish.
TEST_F(LayerTagTest, SoundFinishHandlersGoToTheSoundSubsystem) {
    std::vector<std::pair<std::string, bool>> calls;
    tags->SetSoundFinishSetter(
        [&](const std::string& id, const CScriptBlock* handler) { calls.emplace_back(id, handler != nullptr); });
    Run("[setonsoundfinish id=bgm label=*x][delonsoundfinish][stop]");
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, bool>>{{"bgm", true}, {"", false}}));
}

// lyedit: each mode on chosen pixels, single-precision products.
TEST_F(LayerTagTest, LyeditAddExampleSaturates) {
    // The colour has eight digits, so the surface keeps alpha 0x80 until the add.
    Run("[lyc id=a width=2 height=2 color=80000AFA][lyedit id=a mode=add color=0x202020][stop]");
    // The pixel B 250, G 10, R 0, A 128 becomes (255, 42, 32, 255).
    EXPECT_EQ(PixelOf(Node("a"), 1, 1), 0xFF202AFFu);
}

// The fill 803264C8 holds A 0x80, R 50, G 100 and B 200, the constants above, and every mode keeps
// the alpha. Gray truncates 58.66 + 14.95 + 22.90 = 96.50 to 96. Sepia gives 23160 >> 8 = 90,
// 19300 >> 8 = 75 and 13992 >> 8 = 54. Multiply by 8040ff gives 50*128 >> 8 = 25, 100*64 >> 8 = 25
// and 200*255 >> 8 = 199. An unknown mode leaves the pixel as filled.
TEST_F(LayerTagTest, LyeditModesOnChosenPixels) {
    const std::uint8_t B = 200, G = 100, R = 50;
    const float y = 0.298912f * R + 0.586611f * G + 0.114478f * B;
    // Adds the same products as y in another order. In single precision the order can change the
    // truncated sum, so each expression is kept as written.
    const int gray = static_cast<int>(0.586611f * G + 0.298912f * R + 0.114478f * B);
    struct CCase {
        const char* edit;
        std::uint32_t expected;
    };
    const CCase cases[] = {
        {"mode=negative", 0x80000000u | (255u - R) << 16 | (255u - G) << 8 | (255u - B)},
        {"mode=gray", 0x80000000u | std::uint32_t(gray) * 0x010101u},
        {"mode=sepia", 0x80000000u | std::uint32_t(int(y * 240.0f) >> 8) << 16 |
                           std::uint32_t(int(y * 200.0f) >> 8) << 8 | std::uint32_t(int(y * 145.0f) >> 8)},
        {"mode=multiply color=8040ff", 0x80000000u | std::uint32_t(R * 0x80 >> 8) << 16 |
                                           std::uint32_t(G * 0x40 >> 8) << 8 | std::uint32_t(B * 0xff >> 8)},
        {"mode=unknown", 0x803264C8u},
    };
    for (const CCase& c : cases) {
        Run(std::string("[lyc id=a width=2 height=1 color=803264C8][lyedit id=a ") + c.edit + "][stop]");
        EXPECT_EQ(PixelOf(Node("a"), 0, 0), c.expected) << c.edit;
    }
}

// Both layers load bg.png. The negative of 0x102030 is 0xEFDFCF and shows only on "a", which now
// has its own surface, while "b" keeps the original. The edit is the last logged block for "a".
TEST_F(LayerTagTest, LyeditEditsACopyAndLeavesTheSharedImage) {
    Run("[lyc id=a file=bg.png][lyc id=b file=bg.png][lyedit id=a mode=negative][stop]");
    EXPECT_EQ(PixelOf(Node("a"), 0, 0) & 0xFFFFFF, 0xEFDFCFu);
    EXPECT_EQ(PixelOf(Node("b"), 0, 0) & 0xFFFFFF, 0x102030u);
    EXPECT_NE(Node("a")->GetSurface(), Node("b")->GetSurface());
    ASSERT_TRUE(tags->GetLog().Find("a"));
    EXPECT_EQ(tags->GetLog().Find("a")->back().Name(), "lyedit");
}

// Blending bg.png at (2,3) onto a 6 by 6 black layer leaves column 1 black and puts the image's
// first pixel at (2,3). The 16 by 8 image is clipped at the layer's edge, so (5,5) is still image.
// A missing file reports.
TEST_F(LayerTagTest, LyeditBlendDrawsTheImageClipped) {
    Run("[lyc id=a width=6 height=6 color=000000][lyedit id=a mode=blend file=bg.png left=2 top=3][stop]");
    EXPECT_EQ(PixelOf(Node("a"), 1, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(PixelOf(Node("a"), 2, 3) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(PixelOf(Node("a"), 5, 5) & 0xFFFFFF, 0x102030u);
    Run("[lyc id=b width=6 height=6 color=000000][lyedit id=b mode=blend file=missing.png][stop]");
    EXPECT_TRUE(Logged(kFileMessage));
}

// "c" exists only as the container made for "c.d", so it has no surface; lyedit reports this and
// logs nothing for "c".
TEST_F(LayerTagTest, LyeditWithoutImageReports) {
    Run("[lyc id=c.d file=bg.png][lyedit id=c mode=gray][stop]");
    EXPECT_TRUE(Logged("このレイヤーにはサーフェイスがありません。"));
    EXPECT_FALSE(tags->GetLog().Find("c"));
}

// The save folder is a scratch directory. file=shots/first is written as shots/first.png, whose
// bytes 1 to 3 read "PNG". ../escape.png would leave the folder, so it reports and writes nothing
// beside it.
TEST_F(LayerTagTest, LysaveWritesAPngBelowTheSaveFolder) {
    ScratchDir dir;
    CDynamicVariables::Instance().SetString("SaveDataPath", dir.Path().string());
    Run("[lyc id=a file=bg.png][lysave id=a file=shots/first][lysave id=a file=../escape.png][stop]");
    const std::string png = ScratchDir::Read(dir / "shots/first.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "escape.png"));
    EXPECT_TRUE(Logged(kFileMessage));
}

// The second lyc of "a.b" replaces its first, so the replay has one lyc per layer, ordered by last
// creation: z before a.b. All creations come before the lyprop changes. No tag creates "a" itself,
// since the lyc of "a.b" makes it.
TEST_F(LayerTagTest, ReplayCreatesEveryLayerBeforeChangingAny) {
    Run("[lyc id=a.b file=bg.png][lyprop id=a left=3][lyc id=z file=bg.png][lyc id=a.b file=bg.png]"
        "[lyprop id=a.b top=2][stop]");
    const auto order = tags->GetLog().InReplayOrder();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0].first, "a");
    const CLayerCommandLog::CBlocks sequence = tags->GetLog().ReplaySequence();
    std::vector<std::string> names;
    for (const CScriptBlock& block : sequence)
        names.push_back(block.Name() + " " + block.GetParam("id"));
    EXPECT_EQ(names, (std::vector<std::string>{"lyc z", "lyc a.b", "lyprop a", "lyprop a.b"}));

    // Replaying into an empty tree rebuilds the scene and logs nothing again.
    Run("[lydel id=a][lydel id=z][stop]");
    for (const CScriptBlock& block : sequence)
        engine->Execute(block, true);
    ASSERT_TRUE(Node("a.b"));
    EXPECT_EQ(Node("a")->PeekEditObject()->GetLeft(), 3);
    EXPECT_EQ(Node("a.b")->PeekEditObject()->GetTop(), 2);
    EXPECT_TRUE(tags->GetLog().IsEmpty());
}

// Blocks for "a" merge when their "type" matches: the second click block adds its label to the
// first, which keeps mode=init. The rollover block, passed false, finds no match and is not added.
// The drag block, passed true, is appended, and the block without an id goes nowhere.
TEST(LayerCommandLog, AddLayerBlockMergesByIdentityParameters) {
    CLayerCommandLog log;
    log.Append("a", CScriptBlock("lyevent", {{"id", "a"}, {"type", "click"}, {"mode", "init"}}, 1));
    log.AddLayerBlock(CScriptBlock("lyevent", {{"id", "a"}, {"type", "click"}, {"label", "*x"}}, 2), {"type"}, true);
    log.AddLayerBlock(CScriptBlock("lyevent", {{"id", "a"}, {"type", "rollover"}}, 3), {"type"}, false);
    log.AddLayerBlock(CScriptBlock("lyevent", {{"id", "a"}, {"type", "drag"}}, 4), {"type"}, true);
    log.AddLayerBlock(CScriptBlock("lyevent", {{"type", "drag"}}, 5), {"type"}, true);
    const auto* blocks = log.Find("a");
    ASSERT_TRUE(blocks);
    ASSERT_EQ(blocks->size(), 2u);
    EXPECT_EQ((*blocks)[0].GetParam("label"), "*x");
    EXPECT_EQ((*blocks)[0].GetParam("mode"), "init");
    EXPECT_EQ((*blocks)[1].GetParam("type"), "drag");
}

// Rename moves "a" and everything below it by path segment, so "a.b.c" becomes "b.b.c" with its id
// rewritten, while "ab" stays. Erasing "b.b" removes "b.b.c" but not its parent "b" or "ab".
TEST(LayerCommandLog, EraseAndRenameTouchOnlyThePathAndBelow) {
    CLayerCommandLog log;
    for (const char* path : {"a", "a.b", "ab", "a.b.c", "b"})
        log.Reset(path, CScriptBlock("lyc", {{"id", path}}, 1));
    log.Rename("a", "b");
    EXPECT_TRUE(log.Find("b.b.c"));
    EXPECT_EQ(log.Find("b.b")->front().GetParam("id"), "b.b");
    EXPECT_TRUE(log.Find("ab"));
    EXPECT_FALSE(log.Find("a.b"));
    log.Erase("b.b");
    EXPECT_FALSE(log.Find("b.b.c"));
    EXPECT_TRUE(log.Find("b"));
    EXPECT_TRUE(log.Find("ab"));
}

} // namespace
} // namespace velmora::test

namespace velmora::test {

// Children hang under containers only: the containers on a new path are made, image layers take none.
TEST_F(LayerTagTest, ChildLayersGoUnderContainersAndAreRefusedUnderImages) {
    // Making "ui.panel" makes the container "ui" for it.
    Run("[lyc id=ui.panel width=8 height=8 color=ff0000][lyprop id=ui.panel left=3][stop]");
    ASSERT_TRUE(Node("ui"));
    EXPECT_EQ(Node("ui")->GetKind(), kKindContainer);
    ASSERT_TRUE(Node("ui.panel"));
    EXPECT_FALSE(Logged(kNotFound));

    struct CCase {
        const char* parent;
        const char* child;
    };
    const CCase cases[] = {
        {"[lyc id=a width=8 height=8 color=ff0000]", "[lyc id=a.b width=4 height=4 color=00ff00]"},
        {"[lyc id=a file=bg.png]", "[lyc id=a.b file=bg.png]"},
        {"[lyc id=a file=bg.png]", "[anime id=a.b mode=init file=bg.png]"},
        {"[lyc id=a file=bg.png][lyc id=c file=bg.png]", "[lyrename id=c to=a.b]"},
    };
    // Each case deletes "a" and "c", clears the log and lines, then tries to hang "a.b" under the
    // image layer "a" by lyc, anime or lyrename. Each attempt is refused with the logged message
    // checked below, nothing is made or logged, and the following lyprop on "a.b" reports not
    // found.
    for (const CCase& c : cases) {
        lines.clear();
        tags->GetLog().Clear();
        Run(std::string("[lydel id=a][lydel id=c]") + c.parent + c.child + "[lyprop id=a.b left=3][stop]");
        EXPECT_TRUE(Logged("子レイヤーを持てないレイヤー")) << c.child;
        EXPECT_FALSE(Node("a.b")) << c.child;
        EXPECT_EQ(Node("a")->GetKind(), kKindImage) << c.child;
        EXPECT_FALSE(tags->GetLog().Find("a.b")) << c.child;
        EXPECT_TRUE(Logged(kNotFound)) << "the later tag still reports: " << c.child;
    }
    EXPECT_TRUE(Node("c")) << "a refused rename leaves the layer where it was";
}

// 8192 by 8193 at four bytes each is 268,468,224 bytes, 32,768 bytes (one 8192-pixel row) over 256
// MiB's 268,435,456; the alpha case swaps the sides. A 4 by 4 mask on the 16 by 8 image is refused
// too, and each failure keeps the old node.
TEST_F(LayerTagTest, LycRefusesOversizedSurfacesAndMasksOfAnotherSize) {
    files["smallmask.png"] = EncodePng(4, 4, kFormatGray, 0x80);
    Run("[lyc id=a file=bg.png][stop]");
    const auto old = Node("a");
    const char* scripts[] = {
        "[lyc id=a width=8192 height=8193 color=ffffff][stop]",   // one row over 256 MiB
        "[lyc id=a width=8193 height=8192 color=80ffffff][stop]", // likewise with alpha
        "[lyc id=a file=bg.png mask=smallmask.png][stop]",        // 4 x 4 mask on a 16 x 8 image
    };
    for (const char* script : scripts) {
        lines.clear();
        Run(script);
        EXPECT_TRUE(Logged(kFileMessage)) << script;
        EXPECT_EQ(Node("a"), old) << script;
    }
}

// Integer fields truncate toward zero: left 10.7 gives 10, top -3.9 gives -3, xscale 50.9 gives 50
// and rotate -30.5 gives -30. Alpha stays on the 0 to 255 scale, and layermode add reads as 1. A
// missing id writes no record. The list holds bg, the container ui and ui.btn in that order, and
// the map keys each record by its path.
TEST_F(LayerTagTest, GetLayerInfoWritesRecordsOfTheTree) {
    Run("[lyc id=bg file=bg.png][lyprop id=bg left=10.7 top=-3.9 alpha=128 xscale=50.9 rotate=-30.5 layermode=add "
        "grayscale=1 colormultiply=102030 visible=0][lyc id=ui.btn width=4 height=2 color=00ff00][stop]");
    // The records read what is shown.
    stage->Flip();
    Run("[var name=one system=get_layer_info id=bg][var name=none system=get_layer_info id=nothing]"
        "[var name=list system=get_layer_info][var name=map system=get_layer_info style=map][stop]");
    const CVelmoraVariables& v = engine->Variables();
    struct CField {
        const char* field;
        std::int32_t value;
    };
    const CField fields[] = {{"left", 10},     {"top", -3},     {"width", 16},    {"height", 8},
                             {"alpha", 128},   {"xscale", 50},  {"yscale", 100},  {"rotate", -30},
                             {"layermode", 1}, {"negative", 0}, {"grayscale", 1}, {"colormultiply", 0x102030},
                             {"visible", 0}};
    for (const CField& f : fields) {
        EXPECT_EQ(v.GetInteger(std::string("one.") + f.field), f.value) << f.field;
        EXPECT_EQ(v.GetInteger(std::string("map.bg.") + f.field), f.value) << f.field;
    }
    EXPECT_FALSE(v.Find("none.left"));
    EXPECT_EQ(v.GetInteger("list.size"), 3); // bg, ui, ui.btn
    EXPECT_EQ(v.GetString("list.0.id"), "bg");
    EXPECT_EQ(v.GetString("list.2.id"), "ui.btn");
    EXPECT_EQ(v.GetInteger("list.2.width"), 4);
    EXPECT_EQ(v.GetString("map.ui.btn.id"), "ui.btn");
    EXPECT_FALSE(Logged("利用できません")) << "the layer tags answer the operation";
}

} // namespace velmora::test
