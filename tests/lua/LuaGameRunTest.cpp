// Lua in a running game: small games played headless through the engine's own frame pump, with Lua embedded in
// their scripts, included from archives, called from tags, hooks and filters.
#include "app/Game.h"
#include "app/Startup.h"
#include "app/VelmoraFrameClient.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "file/Memory.h"
#include "file/PackFile.h"
#include "file/PackWriter.h"
#include "platform/headless/HeadlessPlatform.h"
#include "script/ScriptCache.h"
#include "script/Velmora.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

// A 64 x 48 UTF-8 game in a scratch folder; Play runs it headless on the fixed clock and keeps the log.
class LuaGameRun : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        SetProcessCharCode(kCharCodeUtf8);
        CDynamicVariables& store = CDynamicVariables::Instance();
        store.SetString("ini.Boot", "main.iet");
        store.SetInt("ini.Width", 64);
        store.SetInt("ini.Height", 48);
        store.SetInt("ini.DebugMode", 1);
        store.SetInt("ini.DebugLevel", 1);
        std::filesystem::current_path(m_dir.Path());
        m_state.gameDataPath = m_dir.Path().string();
    }
    void TearDown() override {
        m_game.reset();
        std::filesystem::current_path(m_previous);
        CPackFile::ResetState();
        CDynamicVariables::Release();
    }

    // Plays `frames` frames (a click every `clickEvery` frames when not 0) and returns the log.
    std::string Play(int frames, int clickEvery = 0) {
        CRunOptions options;
        options.headless = true;
        options.fixedClock = true;
        options.frames = frames;
        options.input.autoClickPeriod = clickEvery;
        options.logFile = (m_dir / "run.log").string();
        m_platform.HeadlessMessageBox().SetEcho(false);
        m_game = std::make_unique<CGame>(m_platform, m_state, CDynamicVariables::Instance(), options);
        EXPECT_EQ(m_game->Run(), 0);
        std::ifstream in(options.logFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    CVelmora& Engine() { return m_game->Client()->Engine(); }
    std::string Var(const std::string& name) { return Engine().Variables().GetString(name); }

    static std::size_t Count(const std::string& text, const std::string& part) {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    ScratchDir m_dir;
    std::filesystem::path m_previous;
    CStartupState m_state;
    CHeadlessPlatform m_platform;
    std::unique_ptr<CGame> m_game;
};

// Lua keeps a trace of what ran; each run of frames is collapsed into one "frame" so the order shows plainly.
constexpr const char* kTraceLua = R"([lua]
local e = ...
trace = {}
function mark(e, p) if trace[#trace] ~= p.what then trace[#trace + 1] = p.what end end
function frame(e) mark(e, {what = "frame"}) end
function waitIn(e) mark(e, {what = "in"}) end
function waitOut(e) mark(e, {what = "out"}) end
function publish(e) e:tag{"var", name = "t.trace", data = table.concat(trace, " ")} end
e:setEventHandler{onEnterFrame = "frame", onClickWaitIn = "waitIn", onClickWaitOut = "waitOut"}
[/lua]
)";

TEST_F(LuaGameRun, HooksRunInTheirPlacesWithinTheFrame) {
    m_dir.Write("main.iet", std::string(kTraceLua) +
                                "[calllua function=mark what=a]\n[wait time=10 input=0]\n"
                                "[calllua function=mark what=b]\n@\n[calllua function=mark what=c]\n"
                                "[calllua function=publish]\n[wait time=100000]\n");
    const std::string log = Play(20, 10);
    // The frame hook runs before the script machine in each frame; the click wait's hooks run as the wait begins
    // and as the click ends it, and the script goes on in the same frame.
    EXPECT_EQ(Var("t.trace"), "frame a frame b in frame out c") << log;
}

TEST_F(LuaGameRun, AFailingHookIsReportedOnceAndCleared) {
    m_dir.Write("main.iet", R"([lua]
local e = ...
calls = 0
function broken(e) calls = calls + 1 e:tag{"var", name = "t.calls", data = calls} error("hook broke") end
e:setEventHandler{onEnterFrame = "broken", onClickWait = "broken"}
[/lua]
@
[wait time=100000]
)");
    const std::string log = Play(10);
    // Both hooks name the same function: each fails once and is forgotten, the other one still runs once.
    EXPECT_EQ(Count(log, "[Lua] onEnterFrame broken: "), 1u) << log;
    EXPECT_EQ(Count(log, "[Lua] onClickWaitIn broken: "), 1u) << log;
    EXPECT_NE(log.find("hook broke"), std::string::npos) << log;
    EXPECT_EQ(Var("t.calls"), "2");
}

TEST_F(LuaGameRun, TagFilterDropsTagsFailsWithoutDroppingAndNeverSeesLuaBlocks) {
    m_dir.Write("main.iet", R"([lua]
local e = ...
seen = 0
e:setTagFilter{
    var = function(e, p)
        seen = seen + 1
        if p.name == "t.dropped" then return 1 end
        if p.name == "t.broken" then error("filter broke") end
    end,
}
function fromLua(e) e:tag{"var", name = "t.dropped", data = "by Lua"} end
[/lua]
[var name=t.kept data=yes]
[var name=t.dropped data=yes]
[var name=t.broken data=still]
[calllua function=fromLua]
[var name=t.seen data="$0"]
[calllua function=publishSeen]
[wait time=100000]
[lua]
function publishSeen(e) e:tag{"var", name = "t.seen", data = seen} end
[/lua]
)");
    const std::string log = Play(3);
    EXPECT_EQ(Var("t.kept"), "yes");
    // Dropped when it comes from the script, run when Lua builds it.
    EXPECT_EQ(Var("t.dropped"), "by Lua");
    // A failing filter is reported with the tag's name and the tag runs.
    EXPECT_EQ(Var("t.broken"), "still");
    EXPECT_EQ(Count(log, "[Lua] TagFilter var: "), 1u) << log;
    // kept, dropped, broken and the script's t.seen; neither block built by Lua.
    EXPECT_EQ(Var("t.seen"), "4");
}

TEST_F(LuaGameRun, LogFilterSuppressesLinesAndAFailingOneIsRemoved) {
    m_dir.Write("main.iet", R"([lua]
local e = ...
e:setLogFilter(function(e, line)
    if line:find("secret") then return 1 end
    if line:find("boom") then error("log filter broke") end
end)
[/lua]
[debugprint level=1 data="a secret line"]
[debugprint level=1 data="a plain line"]
[debugprint level=1 data="boom"]
[debugprint level=1 data="another secret line"]
[wait time=100000]
)");
    const std::string log = Play(3);
    EXPECT_EQ(log.find("a secret line"), std::string::npos) << log;
    EXPECT_NE(log.find("a plain line"), std::string::npos) << log;
    // The line that broke the filter is still written, the filter is gone, so later lines pass.
    EXPECT_EQ(Count(log, "[Lua] LogFilter: "), 1u) << log;
    EXPECT_NE(log.find("main.iet(10): boom"), std::string::npos) << log;
    EXPECT_NE(log.find("another secret line"), std::string::npos) << log;
}

TEST_F(LuaGameRun, CallluaPassesTheEngineObjectAndTheTagsParameters) {
    m_dir.Write("main.iet", R"([lua]
local e = ...
greet = {}
function greet.hello(e, p)
    e:tag{"var", name = "t.got", data = tostring(e) .. "|" .. p["function"] .. "|" .. p.who .. "|" .. p.n}
end
function bare(e, p) e:tag{"var", name = "t.bare", data = type(p)} end
function broken(e) error("calllua broke") end
[/lua]
[var name=t.n data=41]
[calllua function=greet.hello who=world n="$t.n + 1"]
[calllua function=bare]
[calllua function=broken]
[calllua function=missing.name]
[wait time=100000]
)");
    const std::string log = Play(3);
    // Parameters arrive as strings, "$" expressions already evaluated; `function` is one of them.
    EXPECT_EQ(Var("t.got"), "Engine Object|greet.hello|world|42");
    EXPECT_EQ(Var("t.bare"), "table");
    EXPECT_NE(log.find("main.iet(13): [calllua function=\"broken\"] "), std::string::npos) << log;
    EXPECT_NE(log.find("calllua broke"), std::string::npos) << log;
    EXPECT_NE(log.find("[calllua function=\"missing.name\"] 指定されたfunctionが見つかりません"), std::string::npos)
        << log;
}

TEST_F(LuaGameRun, EmbeddedChunkErrorsAreReportedWithTheScriptLineWhenTheFileLoads) {
    m_dir.Write("main.iet", "[var name=t.before data=1]\n[lua]\nlocal x = = 1\n[/lua]\n"
                            "[lua]\nerror('runtime')\n[/lua]\n[lua]\nreached = true\n[/lua]\n"
                            "[calllua function=check]\n[wait time=100000]\n"
                            "[lua]\nfunction check(e) e:tag{'var', name='t.reached', data=tostring(reached)} end\n"
                            "[/lua]\n");
    const std::string log = Play(2);
    EXPECT_NE(log.find("main.iet(2): [Lua] "), std::string::npos) << log;
    EXPECT_NE(log.find("main.iet(5): [Lua] "), std::string::npos) << log;
    EXPECT_NE(log.find("runtime"), std::string::npos) << log;
    // A broken chunk does not keep the others from running.
    EXPECT_EQ(Var("t.reached"), "true");
}

TEST_F(LuaGameRun, IncludeReadsLooseFilesAndArchiveEntriesAndReportsWhatFails) {
    CPackWriter writer;
    const std::string library = "included = (included or 0) + 1\nfunction twice(x) return 2 * x end\n";
    writer.Add("lua\\lib.lua", CMemory::FromBytes(library.data(), library.size()));
    ASSERT_FALSE(writer.Write((m_dir / "root.pfs").string()));
    CPackFile::SetMainArchivePath((m_dir / "root.pfs").string());
    m_state.mainArchive = (m_dir / "root.pfs").string();
    m_dir.Write("loose.lua", "loose = ...\n");
    m_dir.Write("broken.lua", "this is not lua\n");
    m_dir.Write("main.iet", R"([lua]
local e = ...
e:include("lua/lib.lua")
e:include("loose.lua")
e:include("broken.lua")
e:include("nowhere.lua")
e:tag{"var", name = "t.result", data = included .. " " .. twice(21) .. " " .. tostring(loose)}
[/lua]
[wait time=100000]
)");
    const std::string log = Play(2);
    // The archive's file ran once; an included chunk gets the engine object too.
    EXPECT_EQ(Var("t.result"), "1 42 Engine Object") << log;
    EXPECT_NE(log.find("broken.lua\"]:1: "), std::string::npos) << log;
    EXPECT_EQ(Count(log, "includeで対象のファイルが見つかりません"), 1u) << log;
}

TEST_F(LuaGameRun, DebugSkipRunsForwardToItsTargetAndCallsTheHandler) {
    m_dir.Write("main.iet", R"([lua]
local e = ...
function skip(e) e:debugSkip{label = "target"} end
function nowhere(e) e:debugSkip{label = "missing"} end
function out(e) e:tag{"var", name = "t.out", data = e:getScriptStatus()} end
e:setEventHandler{onDebugSkipOut = "out"}
[/lua]
[calllua function=nowhere]
[calllua function=skip]
[var name=t.passed data=1]
@
[wait time=50000]
@
*target
[var name=t.arrived data=1]
@
[var name=t.after data=1]
[wait time=100000]
)");
    const std::string log = Play(2);
    // The waits on the way were run through in the first frame; the skip ended at the click wait whose next block
    // is the target, and the handler saw that wait.
    EXPECT_EQ(Var("t.passed"), "1");
    EXPECT_EQ(Var("t.out"), "1");
    EXPECT_EQ(Var("t.arrived"), "");
    const auto script = Engine().Scripts().Find("main.iet");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(Engine().Caret().m_index, script->m_labels.at("target"));
    EXPECT_EQ(Engine().Status(), 1);
    EXPECT_FALSE(Engine().IsDebugSkipping());
    EXPECT_EQ(Count(log, "debugSkipのターゲットを見つけられませんでした。"), 1u) << log;
}

} // namespace
} // namespace velmora::test
