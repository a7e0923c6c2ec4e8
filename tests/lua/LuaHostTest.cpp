// Running chunks, calling functions by dotted name, include, debug output locations and the limits of one call.
#include "FakeLuaServices.h"

#include "support/ScratchDir.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Each test gets its own Lua host with UTF-8 in force while it is built.
class LuaHost : public ::testing::Test {
protected:
    CCharCodeScope m_code{kCharCodeUtf8};
    CLuaFixture fx;
};

// RunString returns true on failure and keeps the message in Text. Only the end is compared
// because syntax and runtime errors carry a chunk location first. Non-string error objects appear
// as a description in parentheses, and a number appears as its text.
TEST_F(LuaHost, RunStringKeepsTheErrorOfAFailingChunk) {
    struct CCase {
        const char* source;
        const char* error; // the kept text, or its end when it starts with Lua's location
    };
    static const CCase kCases[] = {
        {"x = = 1", "unexpected symbol near '='"},
        {"error('plain')", "plain"},
        {"error({})", "(error object is a table value)"},
        {"error(42)", "42"},
        {"error()", "(error object is a nil value)"},
        {"local t = nil; t.x = 1", "attempt to index local 't' (a nil value)"},
    };
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.source);
        // Clearing first keeps the previous case's text from satisfying this case's suffix check.
        fx.lua->ClearText();
        EXPECT_TRUE(fx.lua->RunString(c.source));
        const std::string& text = fx.lua->Text();
        const std::string end = c.error;
        // Keeps substr from being given a start beyond the text when the kept error is shorter
        // than expected.
        ASSERT_GE(text.size(), end.size());
        EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
    }
}

// A chunk's vararg is the engine object, whose tostring is 'Engine Object'. Its methods are the
// same functions as the global CLua table's, and reading the unset f.x gives "0".
TEST_F(LuaHost, ChunksReceiveTheEngineObjectWhoseMethodsAreTheGlobalCLua) {
    EXPECT_FALSE(fx.lua->RunString("ok = (...) ~= nil and tostring(...) == 'Engine Object'"));
    EXPECT_EQ(fx.Eval("ok"), "true");
    EXPECT_EQ(fx.Eval("CLua.var == e.var and type(CLua.tag)"), "\"function\"");
    EXPECT_EQ(fx.Eval("CLua.var(e, 'f.x')"), "\"0\"");
}

// Without params, top gets exactly one argument, the engine object. a.b.c gets the engine object
// and a table of the params. Missing keys, non-function values, indexing through a non-table, an
// empty name and empty segments all return true with the not-found message.
TEST_F(LuaHost, CallFunctionResolvesDottedNamesThroughNestedTables) {
    ASSERT_FALSE(fx.Run(R"(
        calls = {}
        function top(...) calls[#calls + 1] = {'top', select('#', ...), tostring((...))} end
        a = {b = {c = function(e, p) calls[#calls + 1] = {'a.b.c', tostring(e), p} end}}
        number = 5
        a.b.n = 1
    )"));
    EXPECT_FALSE(fx.lua->CallFunction("top"));
    EXPECT_FALSE(fx.lua->CallFunction("a.b.c", {{"x", "1"}, {"y", "two"}}));
    EXPECT_EQ(
        fx.Eval("calls"),
        "{1={1=\"top\",2=1,3=\"Engine Object\"},2={1=\"a.b.c\",2=\"Engine Object\",3={\"x\"=\"1\",\"y\"=\"two\"}}}");

    for (const char* name : {"nothing", "a.nothing", "a.b.c.d", "a.b", "a.b.n", "number", "", "a..c", "a.b.c."}) {
        SCOPED_TRACE(name);
        fx.lua->ClearText();
        EXPECT_TRUE(fx.lua->CallFunction(name));
        EXPECT_EQ(fx.lua->Text(), "指定されたfunctionが見つかりません");
    }
}

TEST_F(LuaHost, CallFunctionKeepsTheErrorOfAFailingCall) {
    ASSERT_FALSE(fx.Run("function fails(e, p) error('no ' .. p.what) end"));
    EXPECT_TRUE(fx.lua->CallFunction("fails", {{"what", "luck"}}));
    EXPECT_NE(fx.lua->Text().find(": no luck"), std::string::npos) << fx.lua->Text();
}

// onExecute runs for each tag the engine executes. A calllua tag calls back into Lua while the
// outer Lua call is still on the stack, three levels deep in all.
TEST_F(LuaHost, EngineCallsNestInsideLuaCalls) {
    // A tag run from Lua may call Lua again (calllua) while the outer call still runs.
    fx.engine.onExecute = [&](const CLuaTagBlock& block) {
        if (block.name == "calllua") {
            EXPECT_FALSE(fx.lua->CallFunction(block.params.at("function")));
        }
    };
    ASSERT_FALSE(fx.Run(R"(
        depth = 0
        function inner(e) depth = depth + 1 if depth < 3 then e:tag{'calllua', ['function'] = 'inner'} end end
        e:tag{'calllua', ['function'] = 'inner'}
    )"));
    EXPECT_EQ(fx.Eval("depth"), "3");
}

// Level 2 is above debugLevel 1 and is dropped. With depth 1, each line is indented by two spaces.
// raw omits the "Lua: " prefix.
TEST_F(LuaHost, PrintFromTheEngineHasNoLuaLocation) {
    fx.log.debugLevel = 1;
    fx.log.depth = 1;
    fx.lua->Print(1, "shown", false);
    fx.lua->Print(1, "raw", true);
    fx.lua->Print(2, "above the level", false);
    EXPECT_EQ(fx.log.console, (std::vector<std::string>{"  Lua: shown", "  raw"}));
}

// The disk copy wins, its debug line carries its path and line number 2, and the file layer is
// never read.
TEST_F(LuaHost, IncludeRunsAPlainFileWithItsPathAsChunkName) {
    ScratchDir dir;
    const std::string path = dir.Write("menu.lua", "local e = ...\ne:debug('from disk')\nincluded = 'disk'\n").string();
    fx.files.files[path] = "local e = ...\nincluded = 'archive'\n";
    ASSERT_FALSE(fx.Run("e:include('" + path + "')"));
    EXPECT_EQ(fx.Eval("included"), "\"disk\"");
    EXPECT_EQ(fx.log.console, std::vector<std::string>{path + "(2): from disk"});
    EXPECT_TRUE(fx.files.reads.empty());
}

// When the disk copy fails to compile, the file layer's copy runs. When the disk copy fails at
// runtime, what it did before the error ('disk') stays, and the archive copy then appends
// '+archive'.
TEST_F(LuaHost, IncludeFallsBackToTheFileLayerWhenTheDiskCopyFails) {
    ScratchDir dir;
    const std::string broken = dir.Write("broken.lua", "this is not lua").string();
    const std::string failing = dir.Write("failing.lua", "included = 'disk' error('late')").string();
    fx.files.files[broken] = "local e = ...\nincluded = 'archive'\ne:debug('from archive')\n";
    fx.files.files[failing] = "included = (included or '') .. '+archive'\n";
    ASSERT_FALSE(fx.Run("e:include('" + broken + "')"));
    EXPECT_EQ(fx.Eval("included"), "\"archive\"");
    // A chunk read through the file layer has no file source, so its debug lines say "Lua: ".
    EXPECT_EQ(fx.log.console, std::vector<std::string>{"Lua: from archive"});
    ASSERT_FALSE(fx.Run("e:include('" + failing + "')"));
    EXPECT_EQ(fx.Eval("included"), "\"disk+archive\"");
}

// Failures inside an include are printed to the console rather than raised, so the including chunk
// goes on and sets after.
TEST_F(LuaHost, IncludePrintsWhatGoesWrongInTheFileLayerCopy) {
    fx.files.files["syntax.lua"] = "x = = 1";
    fx.files.files["runtime.lua"] = "error('inside')";
    ASSERT_FALSE(fx.Run("e:include('missing.lua') e:include('syntax.lua') e:include('runtime.lua') after = 1"));
    ASSERT_EQ(fx.log.console.size(), 3u);
    EXPECT_EQ(fx.log.console[0], "Lua: includeで対象のファイルが見つかりません");
    EXPECT_EQ(fx.log.console[1], "Lua: [string \"syntax.lua\"]:1: unexpected symbol near '='");
    EXPECT_EQ(fx.log.console[2], "Lua: [string \"runtime.lua\"]:1: inside");
    EXPECT_EQ(fx.Eval("after"), "1");
}

// CheckSyntax returns true on a compile error. The '=' prefix makes Lua use the chunk name as-is,
// giving "start.iet:2".
TEST_F(LuaHost, CheckSyntaxCompilesWithoutRunning) {
    std::string error;
    EXPECT_FALSE(CLua::CheckSyntax("error('never runs')", "=start.iet", error));
    EXPECT_TRUE(CLua::CheckSyntax("local x = \nif", "=start.iet", error));
    EXPECT_EQ(error, "start.iet:2: unexpected symbol near 'if'");
}

// The limits here are 32 << 20 bytes and 200000 instructions, with the third field 0. Each pattern
// is a way of looping: pcall, nested pcall, coroutines, or repeated include. Each must still end
// in the instruction-limit error, and the state must stay usable afterward.
TEST(LuaLimits, RunawayCodeEndsInAnErrorAndTheHostGoesOn) {
    CCharCodeScope code(kCharCodeUtf8);
    CLuaFixture fx(CLuaState::CLimits{std::size_t{32} << 20, 200'000, 0});
    static const char* const kRunaway[] = {
        "while true do end",
        "local function f() return f() end f()",
        "while true do pcall(function() while true do end end) end",
        "while true do pcall(pcall, pcall, error) end",
        "local co = coroutine.wrap(function() while true do end end) co()",
        "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
        "local e = ... while true do e:include('nothing') end",
    };
    for (const char* source : kRunaway) {
        SCOPED_TRACE(source);
        EXPECT_TRUE(fx.lua->RunString(source));
        const std::string& text = fx.lua->Text();
        EXPECT_NE(text.find("]:1: instruction limit reached"), std::string::npos) << text;
        EXPECT_EQ(fx.Eval("'still here'"), "\"still here\"");
    }
}

// Three rounds in a row show the memory is returned after each failure: a million-byte string
// still fits in the 8 << 20 byte limit.
TEST(LuaLimits, RunawayAllocationEndsInAMemoryErrorAndTheMemoryComesBack) {
    CLuaFixture fx(CLuaState::CLimits{std::size_t{8} << 20, 0, 0});
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(fx.lua->RunString("local t = {} for i = 1, 1e9 do t[i] = ('x'):rep(10000) .. i end"));
        EXPECT_EQ(fx.lua->Text(), "not enough memory");
        EXPECT_EQ(fx.Eval("#('y'):rep(1000000)"), "1000000");
    }
}

TEST(LuaLimits, LoopsOverSlowCallsEndWhenTheirTimeIsUp) {
    CLuaFixture fx(CLuaState::CLimits{0, 0, 100});
    fx.log.debugMode = false;
    EXPECT_TRUE(fx.Run("while true do e:include('nothing') end"));
    EXPECT_NE(fx.lua->Text().find("]:2: time limit reached"), std::string::npos) << fx.lua->Text();
    EXPECT_FALSE(fx.Run("x = 1"));
}

// 30000 additions fit in 200000 instructions, but ten of them inside one call do not. The ten
// separate calls succeeding shows that each call from the engine gets a fresh budget.
TEST(LuaLimits, TheBudgetIsRenewedForEveryCallFromTheEngine) {
    CLuaFixture fx(CLuaState::CLimits{0, 200'000, 0});
    ASSERT_FALSE(fx.Run("function work() local n = 0 for i = 1, 30000 do n = n + i end end"));
    // Each call alone fits the budget; ten of them in one call would not.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(fx.lua->CallFunction("work")) << fx.lua->Text();
    EXPECT_TRUE(fx.lua->RunString("for i = 1, 10 do work() end"));
}

} // namespace
} // namespace velmora::test
