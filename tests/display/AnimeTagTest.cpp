// The anime and animedel tags through the engine with a clock the test sets.
#include "LayerTagTestFixture.h"

#include "display/AnimationLayer.h"

namespace velmora::test {
namespace {

// Returns null when the node is missing, and also when the object behind it is not an animation
// layer.
std::shared_ptr<CAnimationLayer> Animation(const std::shared_ptr<CVelmoraLayer>& node) {
    return node ? std::dynamic_pointer_cast<CAnimationLayer>(node->PeekEditObject()) : nullptr;
}

// Three anime tags build frames at 0 and 100 and an end entry at 200. The expected keys below put
// the start at 1000. With loop 1: 1050 and 1250 show key 0, 1150 and 1350 show key 100, and at
// 1900 both passes are over and key 100 stays.
TEST_F(LayerTagTest, AnimeBuildsASequenceThatLoops) {
    Run("[anime id=walk mode=init file=bg.png left=3 loop=1][anime id=walk mode=add file=small.png time=100]"
        "[anime id=walk mode=end time=200][stop]");
    auto animation = Animation(Node("walk"));
    ASSERT_TRUE(animation);
    EXPECT_EQ(Node("walk")->GetKind(), kKindObject);
    EXPECT_EQ(animation->GetFrames().size(), 3u);
    EXPECT_EQ(animation->GetLoop(), 1);
    // Position parameters given with mode=init are applied to the frame at key 0, not only to the
    // animation as a whole.
    EXPECT_EQ(animation->GetFrames().at(0)->GetLeft(), 3) << "the common properties go to the first frame";
    EXPECT_EQ(animation->GetFrames().at(0)->GetAnchorX(), 8);
    EXPECT_FALSE(animation->GetFrames().at(200)) << "the end entry";
    const std::pair<std::uint32_t, std::uint32_t> keys[] = {
        {1050, 0}, {1150, 100}, {1250, 0}, {1350, 100}, {1900, 100}};
    for (const auto& [time, key] : keys) {
        now = time;
        animation->UpdateFrame();
        EXPECT_EQ(animation->GetCurrentKey(), key) << time;
    }
    // At 1900 the frame at key 100 (small.png) is shown, so the width is that image's width, 4.
    EXPECT_EQ(animation->GetWidth(), 4);
    const auto* log = tags->GetLog().Find("walk");
    ASSERT_TRUE(log);
    // The layer's log keeps one block for each of the three anime tags.
    EXPECT_EQ(log->size(), 3u);
}

// Each failing script must log its message and stop the engine. The cases are: add aimed at an
// ordinary image layer, end on an id that does not exist, init with a file that is missing, init
// with a mask that fails, and an unknown mode.
TEST_F(LayerTagTest, AnimeReportsBadModesFilesAndTargets) {
    struct CCase {
        const char* script;
        const char* message;
    };
    const CCase cases[] = {
        {"[lyc id=img file=bg.png][anime id=img mode=add file=small.png time=10][stop]",
         "指定されたアニメーションが見つかりません。"},
        {"[anime id=nothing mode=end time=10][stop]", "指定されたアニメーションが見つかりません。"},
        {"[anime id=a mode=init file=missing.png][stop]", "指定されたファイルは見つからないか、非対応形式です。"},
        {"[anime id=a mode=init file=bg.png mask=colourmask.png][stop]",
         "指定されたファイルは見つからないか、非対応形式です。"},
        {"[anime id=a mode=play][stop]", "modeパラメータが不正です。"},
    };
    for (const CCase& c : cases) {
        // Clearing the log here means each case is checked only against its own message.
        lines.clear();
        Run(c.script);
        EXPECT_TRUE(Logged(c.message)) << c.script;
        EXPECT_EQ(engine->Status(), kStatusStopped) << c.script;
    }
    // A failed init must not leave a layer named "a" behind.
    EXPECT_FALSE(Node("a"));
}

// mode=init on x replaces the whole subtree at x. The log entry for x.child goes away and x keeps
// a single block. animedel then removes both the node and its log entry.
TEST_F(LayerTagTest, AnimeInitReplacesTheLayerAndAnimedelRemovesIt) {
    Run("[lyc id=x.child file=bg.png][anime id=x mode=init file=bg.png][stop]");
    EXPECT_TRUE(Animation(Node("x")));
    EXPECT_FALSE(tags->GetLog().Find("x.child"));
    ASSERT_EQ(tags->GetLog().Find("x")->size(), 1u);
    Run("[animedel id=x][stop]");
    EXPECT_FALSE(Node("x"));
    EXPECT_FALSE(tags->GetLog().Find("x"));
}

// In debug skip, frames are created without loading images. Missing files therefore produce no
// surface and no message.
TEST_F(LayerTagTest, AnimeInDebugSkipLoadsNoImage) {
    engine->SetDebugSkipTarget(1000000); // fast-forwards until the script stops
    Run("[anime id=a mode=init file=missing.png][anime id=a mode=add file=missing.png time=50][stop]");
    auto animation = Animation(Node("a"));
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->GetFrames().size(), 2u);
    EXPECT_FALSE(animation->GetFrames().at(0)->GetSurface());
    EXPECT_TRUE(lines.empty());
}

// lyedit on an animation changes the surface of every frame, so the frames at keys 0 and 100 must
// both hold the same changed pixel.
TEST_F(LayerTagTest, LyeditOnAnAnimationEditsEveryFrame) {
    Run("[anime id=a mode=init file=bg.png][anime id=a mode=add file=bg.png time=100][anime id=a mode=end time=300]"
        "[lyedit id=a mode=negative][stop]");
    auto animation = Animation(Node("a"));
    ASSERT_TRUE(animation);
    for (std::uint32_t time : {0u, 100u}) {
        auto surface = animation->GetFrames().at(time)->GetSurface();
        // Masking with 0xFFFFFF drops the top byte, so only the colour channels are compared.
        EXPECT_EQ(static_cast<std::uint32_t>(surface->GetPixel({0, 0})) & 0xFFFFFF, 0xEFDFCFu) << time;
    }
    Run("[anime id=b mode=init file=bg.png][stop]");
    // A frame added directly with a surfaceless image layer is what triggers the message for a
    // frame without a surface.
    Animation(Node("b"))->AddFrame(50, std::make_shared<CImageLayer>(renderer));
    Run("[lyedit id=b mode=gray][stop]");
    EXPECT_TRUE(Logged("このアニメーションレイヤーにはサーフェイスが含まれていないフレームがあります。"));
}

} // namespace
} // namespace velmora::test
