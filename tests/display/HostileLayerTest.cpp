// Layer tags fed what a careless or hostile script writes: paths deep enough to exhaust the stack, more pixel
// memory than the budget, and property and tween tags run without end on live layers.
#include "LayerTagTestFixture.h"

#include "display/LayerCommandLog.h"
#include "display/LayerTagsMessages.h"
#include "render/SurfaceBudget.h"

#include <string>

namespace velmora::test {
namespace {

std::string DottedPath(std::size_t parts) {
    std::string path = "a";
    for (std::size_t i = 1; i < parts; ++i)
        path += ".a";
    return path;
}

TEST_F(LayerTagTest, ALayerPathDeeperThanTheCapIsRefusedWithAMessageAndTheScriptGoesOn) {
    struct CCase {
        std::size_t parts;
        bool accepted;
    };
    // 40,000 parts is the 80 KB line that used to overflow the stack while inserting.
    for (const CCase& c :
         {CCase{kMaxLayerPathDepth, true}, CCase{kMaxLayerPathDepth + 1, false}, CCase{40000, false}}) {
        SCOPED_TRACE(c.parts);
        stage->GetRoot()->SetChild("a", nullptr);
        lines.clear();
        const std::string path = DottedPath(c.parts);
        Run("[lyc id=" + path + " width=2 height=2 color=0xFF0000][lyc id=after width=2 height=2 color=0xFF][stop]");
        EXPECT_EQ(Node(path) != nullptr, c.accepted);
        EXPECT_EQ(Logged(layermsg::kLayerPathTooDeep), !c.accepted);
        EXPECT_TRUE(Node("after")) << "the next tag ran";
        EXPECT_EQ(tags->GetLog().Find(path) != nullptr, c.accepted);
    }
}

TEST_F(LayerTagTest, SurfacesBeyondTheMemoryBudgetAreRefusedAndTheOldLayerStays) {
    const std::size_t saved = CSurfaceBudget::Limit();
    constexpr std::size_t kLayerBytes = 32 * 32 * 4;
    // Room for two more 32x32 layers on top of what the stage itself holds.
    CSurfaceBudget::SetLimit(CSurfaceBudget::InUse() + 2 * kLayerBytes + kLayerBytes / 2);
    Run("[lyc id=l0 width=32 height=32 color=0xFF0000][lyc id=l1 width=32 height=32 color=0xFF0000]"
        "[lyc id=l2 width=32 height=32 color=0xFF0000][lyc id=l0 width=40 height=40 color=0xFF][probe id=after][stop]");
    CSurfaceBudget::SetLimit(saved);
    EXPECT_TRUE(Node("l0"));
    EXPECT_TRUE(Node("l1"));
    EXPECT_FALSE(Node("l2"));
    EXPECT_TRUE(Logged(layermsg::kSurfaceMemoryExhausted));
    ASSERT_TRUE(Node("l0") && Node("l0")->GetSurface());
    EXPECT_EQ(Node("l0")->GetSurface()->GetWidth(), 32) << "the refused lyc left the old layer in place";
    EXPECT_EQ(probes, std::vector<std::string>{"after"});
    EXPECT_LE(CSurfaceBudget::InUse(), saved);
}

// Runs `text` repeated `count` times after `setup`, a frame at a time, until the script stops.
std::string Repeated(const std::string& setup, const std::string& text, int count) {
    std::string script = setup;
    for (int i = 0; i < count; ++i) {
        std::string line = text;
        for (std::size_t at = line.find("%d"); at != std::string::npos; at = line.find("%d"))
            line.replace(at, 2, std::to_string(i));
        script += line;
    }
    return script + "[stop]";
}

TEST_F(LayerTagTest, RepeatedPropertyAndTweenTagsKeepTheLayerLogBounded) {
    struct CCase {
        const char* name;
        const char* repeated;
        std::size_t logged;        // blocks in the layer's log after the repetitions
        const char* lastName;      // the tag of its last block
        const char* param;         // a parameter of that block
        const char* expectedValue; // and its value after the last repetition
    };
    const CCase cases[] = {
        {"lyprop", "[lyprop id=a left=%d][lyprop id=a top=7]", 2, "lyprop", "left", "399"},
        {"finite tweens", "[lytween id=a param=left from=0 to=%d time=10]", 2, "lyprop", "left", "399"},
        {"endless tweens", "[lytween id=a param=left from=0 to=%d time=10 loop=-1]", 2, "lytween", "to", "399"},
        {"mixed", "[lyprop id=a top=%d][lytween id=a param=alpha from=0 to=%d time=10 loop=-1]", 3, "lytween", "to",
         "399"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        Run(Repeated("[lyc id=a width=4 height=4 color=0xFF0000]", c.repeated, 400));
        for (int frame = 0; frame < 100 && engine->Caret().m_status != kStatusStopped; ++frame)
            Step(now + 16);
        ASSERT_EQ(engine->Caret().m_status, kStatusStopped);
        const auto* blocks = tags->GetLog().Find("a");
        ASSERT_TRUE(blocks);
        ASSERT_EQ(blocks->size(), c.logged);
        EXPECT_EQ(blocks->front().Name(), "lyc");
        EXPECT_EQ(blocks->back().Name(), c.lastName);
        EXPECT_EQ(blocks->back().GetParam(c.param), c.expectedValue);
    }
}

TEST_F(LayerTagTest, MergedPropertiesKeepEveryPropertyWithItsLatestValue) {
    Run("[lyc id=a width=4 height=4 color=0xFF0000][lyprop id=a left=1 top=2][lyprop id=a left=5]"
        "[lytween id=a param=alpha from=0 to=128 time=10][stop]");
    const auto* blocks = tags->GetLog().Find("a");
    ASSERT_TRUE(blocks);
    ASSERT_EQ(blocks->size(), 2u);
    EXPECT_EQ((*blocks)[1].GetParam("left"), "5");
    EXPECT_EQ((*blocks)[1].GetParam("top"), "2");
    EXPECT_EQ((*blocks)[1].GetParam("alpha"), "128");
}

} // namespace
} // namespace velmora::test
