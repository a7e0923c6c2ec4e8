// Scripts that used to run away: a branch left open at the end of its file, a precompiled branch without its
// target, and a tag whose allocation fails. Each ends with a message and the script going on.
#include "EngineTestFixture.h"

#include "script/ScriptDump.h"
#include "variables/VarTag.h"

#include <new>

namespace velmora::test {
namespace {

// The block's kHiddenIndex value as a number, or -1 when the block has no such parameter.
std::int32_t HiddenTarget(const CScriptBlock& block) {
    const std::string* index = block.FindParam(kHiddenIndex);
    return index ? std::stoi(*index) : -1;
}

TEST(OpenBlocks, BranchesLeftOpenAtTheEndAreReportedAndLeadToTheEnd) {
    struct CCase {
        std::string script;
        std::string warnings;
    };
    const std::vector<CCase> cases = {
        {"[if estimate=0]\nx",
         "(1): if に対応する /if が見つかりません。スクリプトの終わりまでを if の中とみなします。"},
        {"a\n[loop estimate=0]\nx",
         "(2): loop に対応する /loop が見つかりません。スクリプトの終わりまでを loop の中とみなします。"},
        {"[if estimate=1]\nx\n[else]\ny",
         "(1): if に対応する /if が見つかりません。スクリプトの終わりまでを if の中とみなします。"},
        {"[loop estimate=1]\n[if estimate=0]\n[elseif estimate=0]\nx",
         "(2): if に対応する /if が見つかりません。スクリプトの終わりまでを if の中とみなします。 | "
         "(1): loop に対応する /loop が見つかりません。スクリプトの終わりまでを loop の中とみなします。"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.script);
        const CParsedScript result = CVelmoraParser::ParseText(c.script, kCharCodeUtf8);
        EXPECT_EQ(DumpWarnings(result.m_warnings), c.warnings);
        // end is one past the last block index, so a target equal to it means running off the end
        // of the script.
        const auto end = static_cast<std::int32_t>(result.m_blocks.size());
        // Every branch and exit is patched: none is left to read as block 0.
        for (const CScriptBlock& block : result.m_blocks) {
            if (block.Name() == "if" || block.Name() == "elseif" || block.Name() == "loop" ||
                block.Name() == kHiddenGoto) {
                const std::int32_t target = HiddenTarget(block);
                // A block with no kHiddenIndex gives -1 and fails this check just as a target of 0
                // would.
                EXPECT_GT(target, 0) << block.Name();
                EXPECT_LE(target, end) << block.Name();
            }
        }
    }
}

class HostileScriptTest : public EngineTest {
protected:
    // Lines printed by debugprint with this text.
    int Count(const std::string& text) const {
        // Matching the end against "): " plus the text finds a debugprint line whatever its
        // script, line number or indent.
        return static_cast<int>(std::count_if(Lines().begin(), Lines().end(),
                                              [&](const std::string& line) { return line.ends_with("): " + text); }));
    }
};

TEST_F(HostileScriptTest, AFalseBranchLeftOpenEndsTheScriptInsteadOfRestartingIt) {
    // The if is false and never closed, so everything after it belongs to the branch; over five
    // frames "before" prints once, so the script ended instead of starting over.
    Boot("main.iet", "[debugprint data=before]\n[if estimate=0]\n[debugprint data=inside]\n");
    RunFrames(5);
    EXPECT_EQ(Count("before"), 1);
    EXPECT_EQ(Count("inside"), 0);
    EXPECT_EQ(Engine().Caret().m_status, kStatusExit);
}

TEST_F(HostileScriptTest, APrecompiledBranchWithoutATargetLeavesTheScript) {
    // What a damaged precompiled file can hold: the branches' targets are missing.
    auto script = std::make_shared<CParsedScript>();
    // Four blocks: before, an if, inside, then a hidden goto; none carries kHiddenIndex, so no
    // branch has a target.
    script->m_blocks.emplace_back("debugprint", CScriptBlock::CParams{{"data", "before"}}, 1);
    script->m_blocks.emplace_back("if", CScriptBlock::CParams{{"estimate", "0"}}, 2);
    script->m_blocks.emplace_back("debugprint", CScriptBlock::CParams{{"data", "inside"}}, 3);
    script->m_blocks.emplace_back(std::string(kHiddenGoto), CScriptBlock::CParams{}, 0);
    Engine().Scripts().Store("pre.iet", script);
    ASSERT_FALSE(Engine().Jump("pre.iet", ""));
    RunFrames(5);
    EXPECT_EQ(Count("before"), 1);
    EXPECT_EQ(Count("inside"), 0);
    EXPECT_EQ(Engine().Caret().m_status, kStatusExit);
}

TEST_F(HostileScriptTest, AFailedAllocationEndsTheTagAloneWithAMessage) {
    // The tag throws std::bad_alloc on every call; the engine has to catch it, log the message and
    // go on to the next block.
    Engine().Tags().Add("hungry", [](const CScriptBlock&, bool) { throw std::bad_alloc(); });
    // stop holds the machine after "after", so the second frame runs nothing more.
    Boot("main.iet", "[hungry]\n[debugprint data=after]\n[stop]\n");
    RunFrames(2);
    EXPECT_TRUE(std::any_of(Lines().begin(), Lines().end(), [](const std::string& line) {
        return line.find("メモリが不足しているため、このタグを実行できませんでした。") != std::string::npos;
    }));
    EXPECT_EQ(Count("after"), 1);
}

TEST_F(HostileScriptTest, AStringDoubledByVarStopsAtTheLimitWithAMessage) {
    // s starts as x, and each of the 28 var lines tries to double it.
    std::string script = "[var name=s data=x]\n";
    for (int i = 0; i < 28; ++i)
        script += "[var name=s data=$s+s]\n";
    Boot("main.iet", script + "[debugprint data=after]\n[stop]\n");
    RunFrames(2);
    // Exactly two of the lines exceed kMaxVarStringBytes; each logs kVarStringTooLong once, and s
    // keeps the size it had reached.
    EXPECT_EQ(Engine().Variables().GetString("s").size(), kMaxVarStringBytes) << "the last doubling that fits";
    EXPECT_EQ(std::count_if(Lines().begin(), Lines().end(),
                            [](const std::string& line) { return line.find(kVarStringTooLong) != std::string::npos; }),
              2);
    EXPECT_EQ(Count("after"), 1);
}

TEST_F(HostileScriptTest, DeepCallsIndentTheLogOnlyUpToAReadableDepth) {
    // Each call of sub.iet calls it again until the depth counter reaches 200.
    AddScript("sub.iet", "[var name=d data=$d+1]\n[if estimate=$d<200]\n[call file=sub.iet]\n[/if]\n"
                         "[if estimate=$d==200]\n[debugprint data=deep]\n[var name=d data=201]\n[/if]\n[return]\n");
    Boot("main.iet", "[var name=d data=0]\n[call file=sub.iet]\n[stop]\n");
    RunFrames(2);
    const auto deep =
        std::find_if(Lines().begin(), Lines().end(), [](const std::string& line) { return line.ends_with("): deep"); });
    ASSERT_NE(deep, Lines().end());
    // Two spaces for each of 200 levels would give 400 spaces, so the line must stay under 100
    // characters while still naming the depth as "(200) ".
    EXPECT_LT(deep->size(), 100u) << "not 400 spaces of indentation";
    EXPECT_NE(deep->find("(200) "), std::string::npos) << *deep;
}

} // namespace
} // namespace velmora::test
