// Flow tags: if/elseif/else and loop at run time, jump, call and return with their failures, exit, stop.
#include "EngineTestFixture.h"

namespace velmora::test {

namespace {

using FlowTags = EngineTest;

// One case of the if chain: the value given to a, and the text expected after ": " in the line of
// the branch that runs.
struct CBranchCase {
    int value;
    const char* expected;
};

class IfChain : public EngineTest, public ::testing::WithParamInterface<CBranchCase> {};

TEST_P(IfChain, RunsExactlyTheFirstBranchWhoseConditionHolds) {
    Boot("main.iet", "[var name=a data=" + std::to_string(GetParam().value) +
                         "]\n"
                         "[if estimate=$a==1]\n[debugprint data=one]\n"
                         "[elseif estimate=$a==2]\n[debugprint data=two]\n"
                         "[elseif estimate=$a>2]\n[debugprint data=many]\n"
                         "[else]\n[debugprint data=none]\n[/if]\n[debugprint data=end]\n");
    RunFrames(1);
    // Two lines mean that one branch ran, followed by the code after /if; a second branch running
    // would add a third line.
    ASSERT_EQ(Lines().size(), 2u);
    // Each branch prints from a different source line, so the "main.iet(N): " prefix is cut at the
    // first ": " and only the text is compared.
    EXPECT_EQ(Lines()[0].substr(Lines()[0].find(": ") + 2), GetParam().expected);
    EXPECT_EQ(Lines()[1], "main.iet(11): end");
}

INSTANTIATE_TEST_SUITE_P(Values, IfChain,
                         ::testing::Values(CBranchCase{1, "one"}, CBranchCase{2, "two"}, CBranchCase{7, "many"},
                                           CBranchCase{0, "none"}, CBranchCase{-3, "none"}));

TEST_F(FlowTags, IfWithoutElseSkipsToTheEndWhenFalse) {
    Boot("main.iet", "[if estimate=0]\n[debugprint data=no]\n[/if]\n[if estimate=abc]\n[debugprint data=no]\n[/if]\n"
                     "[if]\n[debugprint data=no]\n[/if]\n[debugprint data=end]\n");
    RunFrames(1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"main.iet(10): end"});
}

TEST_F(FlowTags, LoopRunsWhileItsEstimateHolds) {
    Boot("main.iet", "[var name=i data=0]\n[loop estimate=$i<3]\n[debugprint data=$i]\n[var name=i data=$i+1]\n"
                     "[/loop]\n[debugprint data=done]\n");
    RunFrames(1);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"main.iet(3): 0", "main.iet(3): 1", "main.iet(3): 2", "main.iet(6): done"}));
}

TEST_F(FlowTags, JumpAndCallToMissingPlacesReportAndContinue) {
    // Each failure logs the tag with its attributes quoted, then the next block runs; the failed
    // call leaves no call frame behind, as CallDepth shows.
    Boot("main.iet", "[jump label=nowhere]\n[call file=missing.iet]\n[jump file=missing.iet label=x]\n"
                     "[debugprint data=\"still here\"]\n");
    RunFrames(1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "main.iet(1): [jump label=\"nowhere\"] 指定された場所は見つかりません。",
                           "main.iet(2): [call file=\"missing.iet\"] 指定された場所は見つかりません。",
                           "main.iet(3): [jump file=\"missing.iet\" label=\"x\"] 指定された場所は見つかりません。",
                           "main.iet(4): still here",
                       }));
    EXPECT_EQ(Engine().CallDepth(), 0u);
}

TEST_F(FlowTags, CallReturnsToTheBlockAfterTheCallAndTheCalledScriptEndReturnsToo) {
    // A label takes a line of its own in the numbering, so "second" is logged as sub.iet(3); lines
    // run inside a call are indented two spaces.
    AddScript("sub.iet", "[debugprint data=\"in sub\"]\n*second\n[debugprint data=second]\n[return]\n");
    // file=sub has no extension and still reaches sub.iet; the first call starts at the top and
    // passes over *second, the second starts at that label, and once main's last line has run the
    // status is exit.
    Boot("main.iet", "[call file=sub]\n[debugprint data=back]\n[call file=sub.iet label=second]\n"
                     "[debugprint data=\"back again\"]\n");
    RunFrames(1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"  sub.iet(1): in sub", "  sub.iet(3): second", "main.iet(2): back",
                                                 "  sub.iet(3): second", "main.iet(4): back again"}));
    EXPECT_EQ(Engine().Status(), kStatusExit);
}

TEST_F(FlowTags, EndOfACalledScriptWithoutReturnGoesBackToTheCaller) {
    AddScript("sub.iet", "[debugprint data=sub]\n");
    Boot("main.iet", "[call file=sub.iet]\n[debugprint data=caller]\n");
    RunFrames(1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"  sub.iet(1): sub", "main.iet(2): caller"}));
}

TEST_F(FlowTags, ReturnWithAnEmptyCallStackEndsTheProgram) {
    // With nothing on the call stack, return ends the program, and nothing runs in any of the
    // three frames.
    Boot("main.iet", "[return]\n[debugprint data=never]\n");
    RunFrames(3);
    EXPECT_EQ(Engine().Status(), kStatusExit);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(FlowTags, ExitEndsTheProgramAtOnce) {
    Boot("main.iet", "[exit]\n[debugprint data=never]\n");
    RunFrames(2);
    EXPECT_EQ(Engine().Status(), kStatusExit);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(FlowTags, EndlessRecursionIsCutAtTheCallDepthLimitWithoutCrashing) {
    // The label calls itself on every pass; the engine stops at its depth limit with a message
    // rather than growing without end, and both call frames and variable scopes stay within 10000.
    Boot("main.iet", "*r\n[call label=r]\n");
    RunFrames(3);
    ASSERT_FALSE(Lines().empty());
    EXPECT_NE(Lines()[0].find("呼び出しの入れ子が深すぎる"), std::string::npos);
    EXPECT_LE(Engine().CallDepth(), 10000u);
    EXPECT_LE(Engine().Variables().ScopeCount(), 10000u);
}

TEST_F(FlowTags, StopStopsTheMachine) {
    Boot("main.iet", "[stop]\n[debugprint data=never]\n");
    // Five frames show that the stopped status holds and that no later block runs.
    RunFrames(5);
    EXPECT_EQ(Engine().Status(), kStatusStopped);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(FlowTags, LabelsOfTheCurrentScriptAreFoundWithoutAFileName) {
    Boot("main.iet", "[jump label=there]\n[debugprint data=skipped]\n*there\n[debugprint data=there]\n");
    RunFrames(1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"main.iet(4): there"});
}

} // namespace

} // namespace velmora::test
