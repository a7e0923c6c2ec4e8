// The engine API as Lua code sees it: results, argument messages and the calls each method makes.
#include "FakeLuaServices.h"

#include "file/TextConvert.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// One call and what it must produce; the cases run through Check in order against the same
// fixture.
struct CApiCase {
    const char* call;    // a Lua expression over the engine object e
    const char* result;  // show() of what it returns
    const char* message; // the debug line it prints, without the "Lua: " prefix; null for none
};

// m_code comes before fx, so UTF-8 is set before the host is built and restored only after the
// host is gone.
class LuaApi : public ::testing::Test {
protected:
    LuaApi() {
        fx.variables.values["f.x"] = "7";
        fx.files.files["a.txt"] = "alpha";
        fx.engine.status = 3;
        fx.engine.scripts["s.iet"] = {{"print", {{"data", "hi"}}, 4, {}}, {"lyc", {{"id", "a"}}, 5, {}}};
        fx.input.down[1] = true;
        fx.input.mouse = {1.5, 2};
        fx.input.touches[7] = {30, 41};
        fx.input.geometry = {10, 0, 0.5};
        // With this clock setting, e:now() is expected to answer 5.
        fx.clock.Set(0x80000005u);
    }

    void Check(const CApiCase& c) {
        SCOPED_TRACE(c.call);
        // Cleared first so that only this case's output is compared.
        fx.log.console.clear();
        EXPECT_EQ(fx.Eval(c.call), c.result);
        // The streamed front() runs only when the check fails, and the console is then not empty.
        if (c.message)
            EXPECT_EQ(fx.log.console, std::vector<std::string>{std::string("Lua: ") + c.message});
        else
            EXPECT_TRUE(fx.log.console.empty()) << fx.log.console.front();
    }

    CCharCodeScope m_code{kCharCodeUtf8};
    CLuaFixture fx;
};

// A wrong argument never fails the chunk: the method prints its message, returns nil and reaches
// no service. Some messages name another method: enqueueTag uses tag's message and
// restoreFontCache uses loadFontCache's.
TEST_F(LuaApi, WrongArgumentsPrintTheMethodsMessageAndReturnNil) {
    // overrideKey refuses keys 256 and -2, while -1 is accepted in SettersReachTheirServices, and
    // the status may not be missing.
    static const CApiCase kCases[] = {
        {"e:include(1)", "nil", "includeの引数が不正です"},
        {"e:debug(1)", "nil", "debugの引数が不正です"},
        {"e:debug{level = '1'}", "nil", "debugの引数が不正です"},
        {"e:debug{data = 'x', colour = 1}", "nil", "debugの引数が不正です"},
        {"e:debug{raw = 1}", "nil", "debugの引数が不正です"},
        {"e:debugSkip(1)", "nil", "debugSkipの引数が不正です"},
        {"e:debugSkip{}", "nil", "debugSkipの引数が不正です"},
        {"e:debugSkip{index = '3'}", "nil", "debugSkipの引数が不正です"},
        {"e:debugSkip{label = 3}", "nil", "debugSkipの引数が不正です"},
        {"e:setHttpResponse(1)", "nil", "setHttpResponseの引数が不正です"},
        {"e:convertEncoding('utf8')", "nil", "convertEncodingの引数が不正です"},
        {"e:convertEncoding{from = 'sjis', to = 'latin1', source = 'a'}", "nil", "convertEncodingの引数が不正です"},
        {"e:convertEncoding{from = 'sjis', to = 'utf8'}", "nil", "convertEncodingの引数が不正です"},
        {"e:convertEncoding{from = 1, to = 'utf8', source = 'a'}", "nil", "convertEncodingの引数が不正です"},
        {"e:file(1)", "nil", "fileの引数が不正です"},
        {"e:isFileExists()", "nil", "isFileExistsの引数が不正です"},
        {"e:setMagicPath('a')", "nil", "setMagicPathの引数が不正です"},
        {"e:setMagicPath{'a'}", "nil", "setMagicPathの引数が不正です"},
        {"e:tag(1)", "nil", "tagの引数が不正です"},
        {"e:tag{}", "nil", "tagの引数が不正です"},
        {"e:tag{5, id = 'a'}", "nil", "tagの引数が不正です"},
        {"e:enqueueTag(true)", "nil", "tagの引数が不正です"},
        {"e:var(1)", "nil", "varの引数が不正です"},
        {"e:setTagFilter(function() end)", "nil", "setTagFilterの引数が不正です"},
        {"e:setLogFilter({})", "nil", "setLogFilterの引数が不正です"},
        {"e:setScriptStatus('1')", "nil", "setScriptStatusの引数が不正です"},
        {"e:setScriptStack{file = 's.iet'}", "nil", "setScriptStackの引数が不正です"},
        {"e:setScriptStack{file = 1, index = 1}", "nil", "setScriptStackの引数が不正です"},
        {"e:getScriptBlock{index = 1}", "nil", "getScriptBlockの引数が不正です"},
        {"e:restoreFontCache(1)", "nil", "loadFontCacheの引数が不正です"},
        {"e:setEventHandler('f')", "nil", "setEventHandlerの引数が不正です"},
        {"e:setEventHandler{onEnterFrame = 1}", "nil", "setEventHandlerの引数が不正です"},
        {"e:bindSurface(1)", "nil", "bindSurfaceの引数が不正です"},
        {"e:unbindSurface({})", "nil", "unbindSurfaceの引数が不正です"},
        {"e:isPush('1')", "nil", "isPushの引数が不正です"},
        {"e:isDown()", "nil", "isDownの引数が不正です"},
        {"e:isDownEdge('1')", "nil", "isDownEdgeの引数が不正です"},
        {"e:isUpEdge({})", "nil", "isUpEdgeの引数が不正です"},
        {"e:isDecide(false)", "nil", "isDecideの引数が不正です"},
        {"e:setUseMultiTouch('2')", "nil", "setUseMultiTouchの引数が不正です"},
        {"e:setFlickSensitivity()", "nil", "setFlickSensitivityの引数が不正です"},
        {"e:overrideKey(3)", "nil", "overrideKeyの引数が不正です"},
        {"e:overrideKey{key = 256, status = 2}", "nil", "overrideKeyの引数が不正です"},
        {"e:overrideKey{key = -2, status = 2}", "nil", "overrideKeyの引数が不正です"},
        {"e:overrideKey{key = 3}", "nil", "overrideKeyの引数が不正です"},
        {"e:overrideKey{key = '3', status = 2}", "nil", "overrideKeyの引数が不正です"},
        {"e:writeClipboard(1)", "nil", "writeClipboardの引数が不正です"},
    };
    for (const CApiCase& c : kCases)
        Check(c);
    // None of them reached a service.
    EXPECT_TRUE(fx.engine.executed.empty());
    EXPECT_TRUE(fx.engine.enqueued.empty());
    EXPECT_TRUE(fx.engine.statuses.empty());
    EXPECT_TRUE(fx.engine.positions.empty());
    EXPECT_TRUE(fx.engine.skipTargets.empty());
    EXPECT_TRUE(fx.input.queries.empty());
    EXPECT_TRUE(fx.input.overrides.empty());
    EXPECT_TRUE(fx.display.calls.empty());
    EXPECT_TRUE(fx.variables.asked.empty());
    EXPECT_TRUE(fx.files.aliases.empty());
    EXPECT_EQ(fx.clipboard.GetText(), "");
    // A rejected setter must install no filter.
    EXPECT_FALSE(fx.lua->HasTagFilter());
    EXPECT_FALSE(fx.lua->HasLogFilter());
}

// Each answer comes from the fixture's setup: key 1 is held so isPush(1) is true, random starts at
// the fake's 100, and a missing file returns nil with a message.
TEST_F(LuaApi, QueriesAnswerFromTheServices) {
    // Index 2 is past the two blocks of s.iet and other.iet is unknown, so both getScriptBlock
    // calls give an empty table and the not-found message.
    static const CApiCase kCases[] = {
        {"tostring(e)", "\"Engine Object\"", nullptr},
        {"e:var('f.x')", "\"7\"", nullptr},
        {"e:now()", "5", nullptr},
        {"e:random()", "100", nullptr},
        {"e:getScriptStatus()", "3", nullptr},
        {"e:isFileExists('a.txt')", "true", nullptr},
        {"e:isFileExists('b.txt')", "false", nullptr},
        {"e:file('a.txt')", "\"alpha\"", nullptr},
        {"e:file('b.txt')", "nil", "指定されたファイルが見つかりません"},
        {"e:isPush(1)", "true", nullptr},
        {"e:isDecide(2)", "false", nullptr},
        {"e:getMousePoint()", "{\"x\"=1.5,\"y\"=2}", nullptr},
        {"e:getTouchCount()", "1", nullptr},
        // (30 - 10) * 0.5 + 0.5 and (41 - 0) * 0.5 + 0.5, rounded down
        {"e:getTouchPoint()", "{7={\"x\"=10,\"y\"=21}}", nullptr},
        {"e:getScriptBlock{file = 's.iet', index = 1}", "{\"command\"=\"lyc\",\"line\"=5,\"parameter\"={\"id\"=\"a\"}}",
         nullptr},
        {"e:getScriptBlock{file = 's.iet', index = 2}", "{}",
         "getScriptBlockの引数が不正です。指定されたブロックは見つかりません"},
        {"e:getScriptBlock{file = 'other.iet', index = 0}", "{}",
         "getScriptBlockの引数が不正です。指定されたブロックは見つかりません"},
        {"e:getScriptWaitReason()", "{}", nullptr},
        {"e:convertEncoding{from = 'utf8', to = 'utf8', source = 'abc'}", "\"abc\"", nullptr},
        {"e:convertEncoding{from = 'utf8', to = 'jis', source = '\\227\\129\\130'}", "\"\x1B$B$\\\"\x1B(B\"", nullptr},
    };
    for (const CApiCase& c : kCases)
        Check(c);
    // var was asked once, and only the two key methods reached the input, each with its own query
    // kind.
    EXPECT_EQ(fx.variables.asked, std::vector<std::string>{"f.x"});
    const std::vector<std::pair<ILuaInput::EKeyQuery, int>> queries{{ILuaInput::kPush, 1}, {ILuaInput::kDecide, 2}};
    EXPECT_EQ(fx.input.queries, queries);
}

// Each key method passes its own query kind, and 14.9 is cut to 14 before it reaches the input.
TEST_F(LuaApi, KeyMethodsAskTheirOwnQuery) {
    ASSERT_FALSE(fx.Run("e:isPush(10) e:isDown(11) e:isDownEdge(12) e:isUpEdge(13) e:isDecide(14.9)"));
    const std::vector<std::pair<ILuaInput::EKeyQuery, int>> queries{{ILuaInput::kPush, 10},
                                                                    {ILuaInput::kDown, 11},
                                                                    {ILuaInput::kDownEdge, 12},
                                                                    {ILuaInput::kUpEdge, 13},
                                                                    {ILuaInput::kDecide, 14}};
    EXPECT_EQ(fx.input.queries, queries);
}

// Only set conditions appear: time and sound as given, while the flags pageClear and text become
// textClearTween and textTween with value 1; cleared fields are left out.
TEST_F(LuaApi, WaitReasonHoldsOnlyTheConditionsThatApply) {
    fx.engine.waitReason.time = 1500;
    fx.engine.waitReason.pageClear = true;
    fx.engine.waitReason.sound = "se1";
    EXPECT_EQ(fx.Eval("e:getScriptWaitReason()"), "{\"sound\"=\"se1\",\"textClearTween\"=1,\"time\"=1500}");
    // Reset so the second check sees none of the first conditions.
    fx.engine.waitReason = {};
    fx.engine.waitReason.text = true;
    fx.engine.waitReason.video = "mov";
    EXPECT_EQ(fx.Eval("e:getScriptWaitReason()"), "{\"textTween\"=1,\"video\"=\"mov\"}");
}

// Entry 1 is the first stack element, and each entry's queued blocks appear under
// reservedCommands, which is empty when there are none.
TEST_F(LuaApi, ScriptStackListsEntriesFromTheBottomWithTheirQueuedBlocks) {
    fx.engine.stack = {{"main.iet", 4, {}}, {"sub.iet", 9, {{"wait", {{"time", "5"}}, -1, {}}}}};
    EXPECT_EQ(fx.Eval("e:getScriptStack()"),
              "{1={\"file\"=\"main.iet\",\"index\"=4,\"reservedCommands\"={}},"
              "2={\"file\"=\"sub.iet\",\"index\"=9,\"reservedCommands\"={1={\"command\"=\"wait\",\"line\"=-1,"
              "\"parameter\"={\"time\"=\"5\"}}}}}");
}

// With debug mode off the block has line -1 and no source file. Field 1 is the tag name, the other
// integer key is dropped, numbers are cut toward zero (10.7 to 10, -3.9 to -3) and booleans become
// "true".
TEST_F(LuaApi, TagTablesBecomeBlocksWithIntegerNumbersAndStringForms) {
    fx.log.debugMode = false;
    ASSERT_FALSE(fx.Run("e:tag{'lyc', id = 'a', left = 10.7, top = -3.9, visible = true, [2] = 'x'}"));
    ASSERT_EQ(fx.engine.executed.size(), 1u);
    const CLuaTagBlock& block = fx.engine.executed[0];
    EXPECT_EQ(block.name, "lyc");
    const CLuaParams params{{"id", "a"}, {"left", "10"}, {"top", "-3"}, {"visible", "true"}};
    EXPECT_EQ(block.params, params);
    EXPECT_EQ(block.line, -1);
    EXPECT_EQ(block.sourceFile, "");

    // A bare string is a tag with no parameters, and enqueueTag only queues it, so executed is
    // unchanged.
    ASSERT_FALSE(fx.Run("e:enqueueTag('stop')"));
    ASSERT_EQ(fx.engine.enqueued.size(), 1u);
    EXPECT_EQ(fx.engine.enqueued[0].name, "stop");
    EXPECT_TRUE(fx.engine.enqueued[0].params.empty());
    EXPECT_EQ(fx.engine.executed.size(), 1u);
}

TEST_F(LuaApi, TagBlocksPointBackToTheLuaLineInDebugMode) {
    ASSERT_FALSE(fx.Run("\n\ne:tag{'lyc', id = 'a'}"));
    ASSERT_EQ(fx.engine.executed.size(), 1u);
    EXPECT_EQ(fx.engine.executed[0].line, -4); // the third line after the fixture's first
    EXPECT_EQ(fx.engine.executed[0].sourceFile.rfind("[string \"local e = ...", 0), 0u)
        << fx.engine.executed[0].sourceFile;
}

// setScriptStatus cuts 4.5 to 4, an empty magic path is still passed on, overrideKey with no key
// passes -1, and key -1 and status -1 are both accepted.
TEST_F(LuaApi, SettersReachTheirServices) {
    ASSERT_FALSE(fx.Run(R"(
        e:setScriptStatus(4.5)
        e:setScriptStack{file = 'x.iet', index = 3}
        e:setMagicPath{'voice', 'data/voice'}
        e:setMagicPath{'voice', ''}
        e:bindSurface('bg.png') e:unbindSurface('bg.png') e:restoreFontCache('cache/a')
        e:setUseMultiTouch(2) e:setFlickSensitivity(30)
        e:overrideKey{key = 5, status = 6}
        e:overrideKey{status = -1}
        e:overrideKey{key = -1, status = 3}
        e:setHttpResponse('done')
    )"));
    EXPECT_EQ(fx.engine.statuses, std::vector<std::int32_t>{4});
    const std::vector<std::pair<std::string, std::int32_t>> positions{{"x.iet", 3}};
    EXPECT_EQ(fx.engine.positions, positions);
    const std::vector<std::pair<std::string, std::string>> aliases{{"voice", "data/voice"}, {"voice", ""}};
    EXPECT_EQ(fx.files.aliases, aliases);
    const std::vector<std::string> display{"bind bg.png", "unbind bg.png", "font cache/a"};
    EXPECT_EQ(fx.display.calls, display);
    EXPECT_EQ(fx.input.touchLimits, std::vector<int>{2});
    EXPECT_EQ(fx.input.flickSensitivities, std::vector<int>{30});
    const std::vector<std::pair<int, int>> overrides{{5, 6}, {-1, -1}, {-1, 3}};
    EXPECT_EQ(fx.input.overrides, overrides);
    // The text given to setHttpResponse is what Text returns, and no setter printed anything.
    EXPECT_EQ(fx.lua->Text(), "done");
    EXPECT_TRUE(fx.log.console.empty());
}

// The script text is Shift_JIS in this game, and the clipboard gets it as UTF-8. This scope is
// destroyed before m_code, so UTF-8 is back before the fixture restores the first code.
TEST_F(LuaApi, ClipboardReceivesUtf8FromAShiftJisGame) {
    const CCharCodeScope code(kCharCodeShiftJis);
    const std::string sjis = Utf8ToSjis("あい");
    ASSERT_FALSE(sjis.empty());
    ASSERT_FALSE(fx.Run("e:writeClipboard('" + sjis + "')"));
    EXPECT_EQ(fx.clipboard.GetText(), "あい");
}

// Without from, or with from = 'auto', the source encoding is detected. The first call yields
// UTF-8 text, and the second yields EUC-JP bytes equal to ConvertText's output; ConvertText
// returns false on success.
TEST_F(LuaApi, ConvertEncodingDetectsAnUnnamedSource) {
    const std::string sjis = Utf8ToSjis("これは日本語の文章です。漢字とかなが混じっています。");
    ASSERT_FALSE(sjis.empty());
    ASSERT_FALSE(fx.Run("e:setHttpResponse(e:convertEncoding{to = 'utf8', source = '" + sjis + "'})"));
    EXPECT_EQ(fx.lua->Text(), "これは日本語の文章です。漢字とかなが混じっています。");
    ASSERT_FALSE(fx.Run("e:setHttpResponse(e:convertEncoding{from = 'auto', to = 'euc', source = '" + sjis + "'})"));
    std::string euc;
    ASSERT_FALSE(ConvertText("これは日本語の文章です。漢字とかなが混じっています。", ETextEncoding::Utf8,
                             ETextEncoding::EucJp, euc));
    EXPECT_EQ(fx.lua->Text(), euc);
}

// At call depth 2 every line is indented four spaces. Level 3 is above the debug level of 2 and is
// not printed, raw drops the "Lua: " prefix, and an empty table prints the prefix alone.
TEST_F(LuaApi, DebugOutputFollowsLevelRawAndCallDepth) {
    fx.log.debugLevel = 2;
    fx.log.depth = 2;
    ASSERT_FALSE(fx.Run(R"(
        e:debug('plain')
        e:debug{level = 2, data = 'at two'}
        e:debug{level = 3, data = 'too deep'}
        e:debug{data = 'raw', raw = true}
        e:debug{}
    )"));
    const std::vector<std::string> lines{"    Lua: plain", "    Lua: at two", "    raw", "    Lua: "};
    EXPECT_EQ(fx.log.console, lines);

    fx.log.console.clear();
    // With debug mode off, neither debug output nor argument messages reach the console.
    fx.log.debugMode = false;
    ASSERT_FALSE(fx.Run("e:debug('hidden') e:var(1)"));
    EXPECT_TRUE(fx.log.console.empty());
}

// In a Shift_JIS game the argument message is converted to Shift_JIS. So is the text CallFunction
// leaves when the named function does not exist, and CallFunction then returns true.
TEST_F(LuaApi, MessagesAreShiftJisInAShiftJisGame) {
    const CCharCodeScope code(kCharCodeShiftJis);
    ASSERT_FALSE(fx.Run("e:var(1)"));
    EXPECT_EQ(fx.log.console, std::vector<std::string>{"Lua: " + Utf8ToSjis("varの引数が不正です")});
    EXPECT_TRUE(fx.lua->CallFunction("missing"));
    EXPECT_EQ(fx.lua->Text(), Utf8ToSjis("指定されたfunctionが見つかりません"));
}

} // namespace
} // namespace velmora::test
