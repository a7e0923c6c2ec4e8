// Tag dispatch: unknown tags, macros and their files, "$" parameters, traces, the tag tag.
#include "EngineTestFixture.h"

namespace velmora::test {

namespace {

using EngineDispatch = EngineTest;

// The error does not stop the frame: the next block runs in the same frame and the script then
// ends.
TEST_F(EngineDispatch, UnknownTagIsReportedAndTheNextBlockRunsInTheSameFrame) {
    Boot("main.iet", "[nosuch a=1]\n[debugprint data=after]\n");
    RunFrames(1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "main.iet(1): [nosuch a=\"1\"] 未知のタグ、または未定義のマクロです。",
                           "main.iet(2): after",
                       }));
    EXPECT_EQ(Engine().Status(), kStatusExit);
}

// who exists only while the macro runs; read after the return it prints 0.
TEST_F(EngineDispatch, MacroRunsWithItsParametersAsLocalVariables) {
    AddScript("macro.iet", "*greet\n[debugprint data=$who]\n[return]\n");
    Boot("main.iet", "[greet who=alice]\n[debugprint data=$who]\n");
    RunFrames(1);
    // Inside the macro the line is indented for the call; after return the local scope is gone.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"  macro.iet(2): alice", "main.iet(2): 0"}));
}

// Adding the same file twice registers it once, so a single macrodel removes it and macro.iet's m
// is found again.
TEST_F(EngineDispatch, LaterMacroaddHidesMacroOfTheSameNameAndMacrodelUncoversIt) {
    AddScript("macro.iet", "*m\n[debugprint data=first]\n[return]\n");
    AddScript("extra.iet", "*m\n[debugprint data=second]\n[return]\n");
    Boot("main.iet",
         "[m]\n[macroadd file=extra.iet]\n[macroadd file=extra.iet]\n[m]\n[macrodel file=extra.iet]\n[m]\n");
    RunFrames(1);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"  macro.iet(2): first", "  extra.iet(2): second", "  macro.iet(2): first"}));
    EXPECT_EQ(Engine().MacroFiles(), std::vector<std::string>{"macro.iet"});
}

// Each "$" is one evaluation: $v gives w, $$v evaluates w again to hello, $1+2*3 gives 7, and a
// lone $ gives empty text.
TEST_F(EngineDispatch, DollarParametersEvaluateOncePerDollarSign) {
    Boot("main.iet", "[var name=v data=w]\n[var name=w data=hello]\n[debugprint data=$v]\n[debugprint data=$$v]\n"
                     "[debugprint data=$1+2*3]\n[debugprint data=$]\n");
    RunFrames(1);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"main.iet(3): w", "main.iet(4): hello", "main.iet(5): 7", "main.iet(6): "}));
}

// At level 3 each tag is logged with its written parameter and, in brackets, the evaluated value,
// with data before name even though name was written first; [/if] writes no line.
TEST_F(EngineDispatch, TraceShowsWrittenAndPreparedValuesButNotHiddenParameters) {
    Engine().EngineLog().SetLevel(3);
    Boot("main.iet", "[var name=a data=$1+2]\n[if estimate=$a==3]\n[/if]\n");
    RunFrames(1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"main.iet(1): [var data=\"$1+2\"(3) name=\"a\"]",
                                                 "main.iet(2): [if estimate=\"$a==3\"(1)]"}));
}

TEST_F(EngineDispatch, LineZeroAndLuaBlocksAreTracedWithoutOrWithTheirSourceFile) {
    Engine().EngineLog().SetLevel(3);
    // A line-0 block prints no location; a negative line with a source file prints as that file
    // and the positive line number.
    Engine().Execute(CScriptBlock("debug", {{"level", "3"}}, 0), false);
    CScriptBlock fromLua("debug", {}, -12);
    fromLua.SetSourceFile("hooks.lua");
    Engine().Execute(fromLua, false);
    Engine().Execute(CScriptBlock("debug", {}, 5), true); // replayed blocks are not traced
    EXPECT_EQ(Lines(), (std::vector<std::string>{"[debug level=\"3\"]", "hooks.lua(12): [debug]"}));
}

struct CTagCase {
    const char* data;
    const char* expected;
};

class TagTag : public EngineTest, public ::testing::WithParamInterface<CTagCase> {};

TEST_P(TagTag, SplitsItsDataIntoATagAndPairs) {
    Engine().Execute(CScriptBlock("tag", {{"data", GetParam().data}}, 7), false);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], GetParam().expected);
}

// Data is a tag name followed by name,value pairs split on commas; "\," keeps a comma inside a
// value and "$" values are evaluated. A name without a value, or empty data, is a parameter error;
// an unknown name is reported as the tag it names.
INSTANTIATE_TEST_SUITE_P(
    Cases, TagTag,
    ::testing::Values(CTagCase{"debugprint,data,hi", "(7): hi"}, CTagCase{"debugprint,data,a\\,b", "(7): a,b"},
                      CTagCase{"debugprint,data,$1+1", "(7): 2"},
                      CTagCase{"wait,time", "(7): [tag data=\"wait,time\"] パラメータが不正です。"},
                      CTagCase{"", "(7): [tag data=\"\"] パラメータが不正です。"},
                      CTagCase{"nosuch", "(7): [nosuch] 未知のタグ、または未定義のマクロです。"}));

// The wait runs through the tag tag as if written directly: the caret enters a timed own wait
// whose deadline comes from time.
TEST_F(EngineDispatch, TagRunsWaitWithItsTime) {
    Engine().Execute(CScriptBlock("tag", {{"data", "wait,time,500"}}, 1), false);
    EXPECT_EQ(Engine().Status(), kStatusOwnWait);
    EXPECT_TRUE(Engine().Caret().m_timed);
    EXPECT_EQ(Engine().Caret().m_deadline, 500u);
}

TEST_F(EngineDispatch, RegisteringANameAgainReplacesTheHandler) {
    int calls = 0;
    // The new handler only counts calls instead of ending the script.
    Engine().Tags().Add("exit", [&calls](const CScriptBlock&, bool) { ++calls; });
    Engine().Execute(CScriptBlock("exit", {}, 1), false);
    EXPECT_EQ(calls, 1);
    // The status stays running, so the registered handler handled the block, not the built-in
    // exit.
    EXPECT_EQ(Engine().Status(), kStatusRunning);
}

} // namespace

} // namespace velmora::test
