// The built-in debug page in a real headless browser, served by the debug server of a running engine: it loads,
// lists a variable the game set, and shows a value a Lua call changed.
#include "NetTestSupport.h"

#include "app/EngineAssembly.h"
#include "app/StandaloneEngine.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "lua/Lua.h"
#include "net/NetService.h"
#include "net/ServerSocket.h"
#include "script/ScriptBlock.h"
#include "script/Velmora.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>

namespace velmora {
namespace {

// The one service the Lua console of this test needs: running a tag in the engine.
class CTagOnlyLuaEngine : public ILuaEngine {
public:
    // The engine is held by reference, so it must outlive this object; the test keeps both inside
    // one scope.
    explicit CTagOnlyLuaEngine(CVelmora& engine) : m_engine(engine) {}
    // Copies the Lua tag's name and parameters into a script block and has the engine run it at
    // once.
    void ExecuteTag(const CLuaTagBlock& block) override {
        CScriptBlock::CParams params(block.params.begin(), block.params.end());
        m_engine.Execute(CScriptBlock(block.name, std::move(params), -1), false);
    }
    // Enqueueing does not defer anything: the tag runs at once, just as ExecuteTag runs it.
    void EnqueueTag(const CLuaTagBlock& block) override { ExecuteTag(block); }
    std::int32_t Status() override { return m_engine.Status(); }
    // This member and the ones after it do nothing or answer with empty or fixed values.
    void SetStatus(std::int32_t) override {}
    CLuaWaitReason WaitReason() override { return {}; }
    std::vector<CLuaStackEntry> ScriptStack() override { return {}; }
    void SetScriptPosition(const std::string&, std::int32_t) override {}
    bool ScriptBlock(const std::string&, std::int32_t, CLuaTagBlock&) override { return true; }
    std::vector<std::int32_t> CurrentScriptLines() override { return {}; }
    std::int32_t FindCurrentLabel(const std::string&) override { return -1; }
    void SetDebugSkipTarget(std::int32_t) override {}
    std::int32_t Random() override { return 0; }

private:
    CVelmora& m_engine;
};

// Checks two fixed paths in order and returns the first that exists; an empty result makes the
// test skip.
std::string Browser() {
    for (const char* name : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (std::filesystem::exists(name))
            return name;
    return {};
}

TEST(DebugPage, ABrowserShowsTheGamesVariablesAndAValueChangedByLua) {
    const std::string browser = Browser();
    if (browser.empty())
        GTEST_SKIP() << "chromium is not installed";
    // The scratch directory becomes the working directory so the engine finds main.iet by its bare
    // name; the previous directory is restored at the end.
    const test::ScratchDir dir;
    const std::filesystem::path previous = std::filesystem::current_path();
    SetProcessCharCode(kCharCodeUtf8);
    // The boot settings go into the process-wide variable store before the engine is made, because
    // the stage settings are read from it; Release at the end drops the store.
    CDynamicVariables& store = CDynamicVariables::Instance();
    store.SetString("ini.Boot", "main.iet");
    store.SetInt("ini.Width", 64);
    store.SetInt("ini.Height", 48);
    std::filesystem::current_path(dir.Path());
    const int port = test::UnusedDebugPort();
    // The script sets two temporary variables, starts the debug server on the free port, then
    // loops on 10 ms waits so the game keeps running while the test talks to it.
    dir.Write("main.iet", "[var name=t.heroine data=aoi]\n[var name=t.mood data=calm]\n[debug server=" +
                              std::to_string(port) + "]\n*loop\n[wait time=10]\n[jump label=loop]\n");
    {
        // The engine lives in an inner scope so that it is destroyed before the working directory
        // is restored.
        auto game = CStandaloneEngine::Create(64, 48, CStageSettings::FromVariables(store, false));
        ASSERT_NE(game, nullptr);
        CVelmora& engine = game->Engine();
        CTagOnlyLuaEngine luaEngine(engine);
        CLuaServices services;
        services.engine = &luaEngine;
        CLua lua(services);
        // The net service gets a pointer to the local Lua console; it is set back to null before
        // the scope ends, because lua is destroyed before game.
        game->Assembly().Net().SetLua(&lua);
        // Start must report false for the test to go on.
        ASSERT_FALSE(engine.Start());
        const auto start = std::chrono::steady_clock::now();
        // Gives milliseconds since start plus one, so the first step never sees 0; for example,
        // 250 ms in gives 251.
        const auto now = [&] {
            return static_cast<std::uint32_t>(
                       std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                           .count()) +
                   1;
        };
        // Steps the game until the script has run its debug tag and the server listens; on failure
        // the message shows the status, the caret and whether t.mood exists, which tells where the
        // script stopped.
        ASSERT_TRUE(test::PollUntil([&] {
            engine.Step(now());
            return game->Assembly().Net().Server() && game->Assembly().Net().Server()->IsListening();
        })) << engine.Status()
            << " " << engine.Caret().m_script << " " << engine.Caret().m_index << " "
            << (engine.Variables().Find("t.mood") ? "mood" : "-");

        // The page's Lua console posts to /lua; the code sets a variable through a tag and answers with a text.
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
        // The chunk gets the engine object as its argument, sets t.mood to stormy through a var
        // tag and sets the body of the HTTP answer.
        const std::string code =
            "local e = ...; e:tag{'var', name='t.mood', data='stormy'}; e:setHttpResponse('mood set')";
        // Fetch blocks, so it runs on another thread while this thread steps the engine that
        // serves the request.
        auto posted = std::async(std::launch::async, [&] {
            return test::Fetch(port, "POST /lua HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                                         std::to_string(code.size()) + "\r\n\r\n" + code);
        });
        ASSERT_TRUE(test::PollUntil([&] {
            engine.Step(now());
            return posted.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        }));
        const std::string answer = posted.get();
        // The body follows the blank line that ends the head.
        EXPECT_TRUE(answer.ends_with("\r\n\r\nmood set")) << answer;

        // The browser loads the page and runs its script for a few seconds of its own time, while the game runs.
        const std::string profile = (dir / "profile").string();
        // The virtual time budget lets the page's scripts run for 5000 ms of browser time, and
        // --dump-dom prints the final DOM on standard output.
        test::CChildProcess chromium({browser, "--headless", "--no-sandbox", "--disable-gpu",
                                      "--user-data-dir=" + profile, "--virtual-time-budget=5000", "--dump-dom", url});
        ASSERT_TRUE(chromium.Started());
        // The output is read on another thread, for at most 120 s; the exit status is not checked.
        auto dumped = std::async(std::launch::async, [&] {
            bool exited = false;
            int status = -1;
            return chromium.ReadUntilExit(120000, exited, status);
        });
        // The engine keeps stepping so the server can answer the page's own requests while the
        // browser waits.
        ASSERT_TRUE(test::PollUntil(
            [&] {
                engine.Step(now());
                return dumped.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
            },
            120000));
        const std::string dom = dumped.get();
        // Only the first 2000 characters of the DOM are printed on failure.
        EXPECT_NE(dom.find("Velmora debug"), std::string::npos) << dom.substr(0, 2000);
        EXPECT_NE(dom.find("t.heroine"), std::string::npos) << dom;
        EXPECT_NE(dom.find("aoi"), std::string::npos) << dom;
        EXPECT_NE(dom.find("stormy"), std::string::npos) << dom;
        // The old value must be gone, because the Lua call replaced it before the browser loaded
        // the page.
        EXPECT_EQ(dom.find("calm"), std::string::npos) << dom;
        game->Assembly().Net().SetLua(nullptr);
    }
    // This runs after the engine's scope has closed, so nothing uses the scratch directory any
    // more.
    std::filesystem::current_path(previous);
    CDynamicVariables::Release();
}

} // namespace
} // namespace velmora
