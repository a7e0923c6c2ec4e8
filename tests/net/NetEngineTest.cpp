// The network services inside a running engine: scripts that fetch and post over HTTP and wait in status 8, the
// debug tag starting the debug server that a client reads the game through, the debugger link fed by the engine's
// log, and the unison tag against a loopback save server.
#include "NetTestSupport.h"

#include "app/EngineAssembly.h"
#include "app/StandaloneEngine.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "net/HttpFailure.h"
#include "net/NetService.h"
#include "net/ProcessCommunication.h"
#include "net/SaveExchangeFiles.h"
#include "net/ServerSocket.h"
#include "script/ScriptBlock.h"
#include "script/Status.h"
#include "script/TagRegistration.h"
#include "script/Velmora.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Milliseconds since the first call, plus 1. The static `start` is set on that first call, so the
// first value is about 1, not 0.
std::uint32_t RealNow() {
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<std::uint32_t>(
               std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                   .count()) +
           1;
}

// A game of 64 x 48 in a scratch folder (the current directory while the test runs), started from main.iet.
class NetEngine : public ::testing::Test {
protected:
    // One python3 test server is shared by the whole suite and started once.
    static void SetUpTestSuite() { s_server = new test::CTestServer(); }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override {
        // Without the server every test here would fail, so they are skipped instead.
        if (!s_server->Running())
            GTEST_SKIP() << "python3 test server did not start";
        // Saved so that TearDown can restore the working directory.
        m_previous = std::filesystem::current_path();
        SetProcessCharCode(kCharCodeUtf8);
        // The engine reads these variables when Start creates it, so they are set first.
        CDynamicVariables& store = CDynamicVariables::Instance();
        store.SetString("ini.Boot", "main.iet");
        store.SetInt("ini.Width", 64);
        store.SetInt("ini.Height", 48);
        std::filesystem::create_directories(m_dir / "save");
        store.SetString("SaveDataPath", (m_dir / "save").string());
        // Relative names such as main.iet, form.txt and down/data.bin resolve into the scratch
        // folder.
        std::filesystem::current_path(m_dir.Path());
    }
    void TearDown() override {
        // The engine goes before the directory changes back and the variable store is released.
        m_engine.reset();
        if (!m_previous.empty())
            std::filesystem::current_path(m_previous);
        // Releasing the store gives the next test a fresh one.
        CDynamicVariables::Release();
    }

    // Writes main.iet first, because the engine starts from the file that ini.Boot names.
    CVelmora& Start(const std::string& script) {
        m_dir.Write("main.iet", script);
        m_engine =
            CStandaloneEngine::Create(64, 48, CStageSettings::FromVariables(CDynamicVariables::Instance(), false));
        EXPECT_NE(m_engine, nullptr);
        // The test expects Start() to answer false when the engine starts.
        EXPECT_FALSE(m_engine->Engine().Start());
        return m_engine->Engine();
    }

    // Steps the engine once per millisecond of real time until `done` answers true; false after `timeoutMs`.
    bool StepUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
        return test::PollUntil(
            [&] {
                // Real time is passed in, so timeouts written in scripts, such as timeout=0.3, run
                // out in real time.
                m_engine->Engine().Step(RealNow());
                ++m_frames;
                return done();
            },
            timeoutMs);
    }

    std::string Var(const char* name) {
        const CVariant* value = m_engine->Engine().Variables().Find(name);
        // "<unset>" tells a variable that was never written from one set to an empty string.
        return value ? value->AsString() : std::string("<unset>");
    }

    static test::CTestServer* s_server;
    test::ScratchDir m_dir;
    std::filesystem::path m_previous;
    std::unique_ptr<CStandaloneEngine> m_engine;
    // Counts Step calls made by StepUntil; the cancel test waits on it.
    int m_frames = 0;
};

test::CTestServer* NetEngine::s_server = nullptr;

// The tag, then a block its handler jumps over, then the handler's label.
std::string HttpScript(const std::string& tag) {
    // t.after is 0 before the tag. If the handler jumps to *done, the line setting it to 1 is
    // skipped. If the script falls through with no handler, t.after becomes 1. The long wait keeps
    // the script still once t.done is 1.
    return "[var name=t.after data=0]\n" + tag +
           " varname_code=t.code varname_data=t.data label=done]\n[var name=t.after data=1]\n"
           "*done\n[var name=t.done data=1]\n[wait time=100000]\n";
}

TEST_F(NetEngine, HttpTagsWaitInStatusEightAndRunTheirHandlerWithTheResult) {
    m_dir.Write("form.txt", "file body");
    // A port with nothing listening, so the connection is refused and the request never starts.
    const std::string refused = "http://127.0.0.1:" + std::to_string(test::UnusedPort()) + "/";
    const struct {
        std::string tag;
        int code;
        std::string data; // the whole text, or its beginning when `prefix`
        bool prefix;
    } cases[] = {
        {"[httpget url=\"" + s_server->Url("/hello") + "\"", 200, "hello world", false},
        {"[httpget url=\"" + s_server->Url("/chunked") + "\"", 200, "alpha-beta-gamma", false},
        {"[httpget url=\"" + s_server->Url("/missing") + "\"", 404, "not here", false},
        {"[httpget url=\"" + s_server->Url("/redirect?to=/hello&code=301") + "\"", 200, "hello world", false},
        {"[httpget url=\"" + s_server->Url("/zero") + "\"", 200, "ab", false},
        {"[httpget url=\"" + refused + "\"", kHttpNotStarted, std::string(kMessageNotStarted) + " (209,111)", false},
        {"[httppost url=\"" + s_server->Url("/echo") + "\" key0=a value0=1 key1=b value1=x+y", 200, "POST /echo\n",
         true},
        {"[httpget url=\"" + s_server->Url("/never") + "\" timeout=0.3", kHttpReceiveFailed,
         std::string(kMessageTimedOut) + " (383,0)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        CVelmora& engine = Start(HttpScript(c.tag));
        // A single Step runs the tag and puts the engine in status 8 until the request ends.
        engine.Step(RealNow());
        EXPECT_EQ(engine.Status(), kStatusHttp);
        ASSERT_TRUE(StepUntil([&] { return Var("t.done") == "1"; }));
        EXPECT_EQ(Var("t.code"), std::to_string(c.code));
        if (c.prefix)
            EXPECT_TRUE(Var("t.data").starts_with(c.data)) << Var("t.data");
        else
            EXPECT_EQ(Var("t.data"), c.data);
        // The handler jumped: the block after the tag never ran, and the script goes on running.
        EXPECT_EQ(Var("t.after"), "0");
        EXPECT_NE(engine.Status(), kStatusHttp);
        // The next case's Start makes a new engine; the old one is destroyed first.
        m_engine.reset();
    }
}

// Keys and values are paired by index. "x+y" must arrive unchanged. A file attribute on a key
// switches the body to multipart.
TEST_F(NetEngine, PostSendsFormFieldsAsGivenAndFilesAsMultipart) {
    m_dir.Write("up.txt", "uploaded bytes");
    CVelmora& engine =
        Start(HttpScript("[httppost url=\"" + s_server->Url("/echo") + "\" key0=a value0=1 key1=b value1=x+y"));
    ASSERT_TRUE(StepUntil([&] { return Var("t.done") == "1"; }));
    EXPECT_NE(Var("t.data").find("application/x-www-form-urlencoded"), std::string::npos) << Var("t.data");
    // The echo ends with the body after a blank line, so the fields arrive as "a=1&b=x+y".
    EXPECT_TRUE(Var("t.data").ends_with("\n\na=1&b=x+y")) << Var("t.data");
    m_engine.reset();

    // This Start replaces the first engine, so `engine` is not used after this point.
    Start(HttpScript("[httppost url=\"" + s_server->Url("/echo") + "\" key0=name value0=aoi key1=up file1=up.txt"));
    ASSERT_TRUE(StepUntil([&] { return Var("t.done") == "1"; }));
    const std::string echoed = Var("t.data");
    EXPECT_NE(echoed.find("multipart/form-data; boundary="), std::string::npos) << echoed;
    EXPECT_NE(echoed.find("name=\"name\"\r\n\r\naoi\r\n"), std::string::npos) << echoed;
    EXPECT_NE(echoed.find("name=\"up\"; filename=\"up.txt\"\r\n\r\nuploaded bytes\r\n"), std::string::npos) << echoed;
    (void)engine;
}

TEST_F(NetEngine, DownloadGoesIntoTheFileAndTheDataVariableStaysEmpty) {
    Start(HttpScript("[httpget url=\"" + s_server->Url("/bytes?n=70000") + "\" filename=down/data.bin"));
    // Made after Start but before the first Step, which is when the tag runs.
    std::filesystem::create_directories(m_dir / "down");
    ASSERT_TRUE(StepUntil([&] { return Var("t.done") == "1"; }));
    EXPECT_EQ(Var("t.code"), "200");
    EXPECT_EQ(Var("t.data"), "");
    // All 70000 bytes go to the file, while t.data stays empty.
    EXPECT_EQ(std::filesystem::file_size(m_dir / "down/data.bin"), 70000u);
}

TEST_F(NetEngine, CancellingResumesTheScriptWithNeitherVariableWritten) {
    CVelmora& engine = Start(HttpScript("[httpget url=\"" + s_server->Url("/never") + "\""));
    // Five frames in, the request to /never is still waiting.
    ASSERT_TRUE(StepUntil([&] { return m_frames >= 5; }));
    ASSERT_EQ(engine.Status(), kStatusHttp);
    // Setting s.http.cancel ends the wait on the next Step.
    engine.Variables().SetInteger("s.http.cancel", 1);
    engine.Step(RealNow());
    EXPECT_NE(engine.Status(), kStatusHttp);
    // No handler ran: the script goes on with the block after the tag.
    ASSERT_TRUE(StepUntil([&] { return Var("t.done") == "1"; }, 2000));
    EXPECT_EQ(Var("t.after"), "1");
    EXPECT_EQ(Var("t.code"), "<unset>");
    EXPECT_EQ(Var("t.data"), "<unset>");
}

TEST_F(NetEngine, TheScriptGoesOnOnlyAfterTheRequestEnded) {
    // Neither tag has a label, so each waits in turn and then continues at the next line.
    Start("[httpget url=\"" + s_server->Url("/hello") +
          "\" varname_code=t.code varname_data=t.data]\n"
          "[httpget url=\"" +
          s_server->Url("/missing") +
          "\" varname_code=t.code2 varname_data=t.data2]\n"
          "[var name=t.done data=1]\n[wait time=100000]\n");
    // The first tag's wait ends with no handler; its variables are set before the second tag starts its own.
    ASSERT_TRUE(StepUntil([&] { return Var("t.done") == "1"; }));
    EXPECT_EQ(Var("t.data"), "hello world");
    EXPECT_EQ(Var("t.code2"), "404");
}

std::string Get(const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// The loop keeps the script waiting and jumping, so the game runs while the server is polled.
TEST_F(NetEngine, DebugTagStartsTheServerThatServesTheRunningGame) {
    const int port = test::UnusedDebugPort();
    CVelmora& engine = Start("[debug server=" + std::to_string(port) + "]\n*loop\n[wait time=10]\n[jump label=loop]\n");
    engine.Variables().SetString("t.greeting", "hello\nthere");
    // The server exists only after a Step has run the debug tag.
    ASSERT_TRUE(StepUntil([&] { return m_engine->Assembly().Net().Server() != nullptr; }));
    ASSERT_TRUE(m_engine->Assembly().Net().Server()->IsListening());
    EXPECT_EQ(m_engine->Assembly().Net().Server()->BoundAddress(), "127.0.0.1");

    // The client runs on another thread because the server answers only while this thread steps
    // the engine. Stepping goes on until the answer is ready.
    const auto fetch = [&](const std::string& request) {
        auto answer = std::async(std::launch::async, [&] { return test::Fetch(port, request); });
        // The game goes on while the client waits.
        EXPECT_TRUE(StepUntil([&] { return answer.wait_for(0ms) == std::future_status::ready; }));
        return answer.get();
    };
    const struct {
        std::string request;
        std::string status;
        std::vector<std::string> contains;
    } cases[] = {
        {Get("/var/t.greeting"), "HTTP/1.1 200", {"\r\n\r\nhello\nthere"}},
        {Get("/var/t.nosuch"), "HTTP/1.1 200", {"\r\n\r\nundefined"}},
        {Get("/var"),
         "HTTP/1.1 200",
         {"Content-Type: application/json; charset=utf-8", "\"t.greeting\": \"hello\\nthere\""}},
        {Get("/trace"), "HTTP/1.1 200", {"main.iet("}},
        {Get("/memory_layer"), "HTTP/1.1 200", {}},
        {Get("/"), "HTTP/1.1 200", {"<html", "/lua"}},
        {Get("/../../etc/passwd"), "HTTP/1.1 4", {}},
        {"POST /lua/f HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 3\r\n\r\nx=1", "HTTP/1.1 200", {}},
    };
    for (const auto& c : cases) {
        const std::string answer = fetch(c.request);
        EXPECT_TRUE(answer.starts_with(c.status)) << c.request << "\n" << answer;
        for (const std::string& part : c.contains)
            EXPECT_NE(answer.find(part), std::string::npos) << c.request << " lacks " << part << "\n" << answer;
    }
    // The Lua route runs the posted chunk in the game's Lua and answers what it set; a function that is not there
    // is said so.
    const auto post = [&](const std::string& path, const std::string& body) {
        return fetch("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\n\r\n" + body);
    };
    // The chunk receives the engine as its argument, and setHttpResponse sets the answer's body.
    EXPECT_TRUE(post("/lua", "local e = ...; e:setHttpResponse('from the chunk')").ends_with("\r\n\r\nfrom the chunk"));
    EXPECT_TRUE(post("/lua/nosuch", "").ends_with("\r\n\r\n指定されたfunctionが見つかりません"));
    // Serving requests leaves the script in its own wait rather than in the HTTP status.
    EXPECT_EQ(engine.Status(), kStatusOwnWait);
}

TEST_F(NetEngine, DebugServerPortsOutsideTheRangeStartNothing) {
    // Both ports lie outside the accepted range, so neither tag creates a server.
    Start("[debug server=80]\n[debug server=49152]\n[var name=t.done data=1]\n[wait time=100000]\n");
    ASSERT_TRUE(StepUntil([&] { return Var("t.done") == "1"; }));
    EXPECT_EQ(m_engine->Assembly().Net().Server(), nullptr);
}

std::string ReadLog(const std::filesystem::path& file) {
    return test::ScratchDir::Read(file);
}

TEST_F(NetEngine, UnisonWithoutSaveDataSaysSoAndSendsNothing) {
    // An engine without a save folder keeps no saves.
    CDynamicVariables::Instance().SetString("SaveDataPath", "");
    CVelmora& engine =
        Start("[var name=s.result data=kept]\n[unison server=\"" + s_server->Url("/unison") +
              "\" appname=a id=b pass=c file=save1.dat]\n[var name=t.done data=1]\n[wait time=100000]\n");
    // The log goes to a file at level 1 so that the message can be looked for afterwards.
    engine.EngineLog().SetMode(CEngineLog::kModeConsole);
    engine.EngineLog().SetLevel(1);
    // OpenFile is expected to answer false when the file opens.
    ASSERT_FALSE(engine.EngineLog().OpenFile((m_dir / "log.txt").string()));
    ASSERT_TRUE(StepUntil([&] { return Var("t.done") == "1"; }));
    // Nothing was sent, so s.result keeps its value.
    EXPECT_EQ(Var("s.result"), "kept");
    // The engine is destroyed before its log file is read.
    m_engine.reset();
    EXPECT_NE(ReadLog(m_dir / "log.txt").find("セーブデータが利用できないため、実行できません。"), std::string::npos)
        << ReadLog(m_dir / "log.txt");
}

TEST_F(NetEngine, UnisonDownloadsUploadsOrLeavesTheSaveFileAsTheServerTimeSays) {
    // Each run hands these save files to a new engine's network service.
    CSaveFolderFiles files((m_dir / "save").string());
    const std::string server = s_server->Url("/unison");
    // The process id keeps this test's entries on the server apart from other runs.
    const std::string appname = "engine" + std::to_string(::getpid());
    // Each call starts a new engine, runs one unison tag on slot.dat and answers s.result.
    const auto run = [&](const std::string& pass) {
        CVelmora& engine =
            Start("[var name=s.result data=kept]\n[unison server=\"" + server + "\" appname=" + appname +
                  " id=player pass=" + pass + " file=slot.dat]\n[var name=t.done data=1]\n[wait time=100000]\n");
        m_engine->Assembly().Net().SetSaveFiles(&files);
        EXPECT_TRUE(StepUntil([&] { return Var("t.done") == "1"; }));
        const std::string result = Var("s.result");
        (void)engine;
        m_engine.reset();
        return result;
    };
    const std::filesystem::path local = m_dir / "save/slot.dat";
    // Neither side has the file: nothing moves, nothing is reported.
    EXPECT_EQ(run("secret"), "kept");
    EXPECT_FALSE(std::filesystem::exists(local));
    // A local file newer than the server's (none) goes up.
    m_dir.Write("save/slot.dat", "local save");
    EXPECT_EQ(run("secret"), "kept");
    const std::string state =
        test::Fetch(s_server->Port(), Get("/unison-state?appname=" + appname + "&id=player&filename=slot.dat"));
    // The server's state for the file ends with the uploaded content.
    EXPECT_TRUE(state.ends_with(",local save")) << state;
    // The server's copy is newer after the local file is made old: it comes down over the local one.
    std::filesystem::last_write_time(local, std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
    const std::string body = "server save";
    (void)test::Fetch(s_server->Port(), "POST /unison-state?appname=" + appname + "&id=player&filename=slot.dat&time=" +
                                            std::to_string(std::time(nullptr)) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                            "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(run("secret"), "kept");
    EXPECT_EQ(test::ScratchDir::Read(local), "server save");
    // The server refuses: its message is the result.
    EXPECT_EQ(run("wrong"), "パスワードが違います");
}

// The engine core with only the network service, its link named for this test.
class NetLink : public ::testing::Test {
protected:
    void SetUp() override {
        SetProcessCharCode(kCharCodeUtf8);
        // Only the tags and the network service set up below are present; there is no stage or
        // assembly.
        RegisterEngineTags(m_engine);
        m_engine.EngineLog().SetLevel(1);
    }
    // The process id keeps this test's link name apart from other runs.
    std::string m_base = "VelmoraTest_engine_link_" + std::to_string(::getpid());
    test::CSteadyClock m_clock;
    CVelmora m_engine;
};

TEST_F(NetLink, DebugModeTwoSendsEachFramesLogAndExitWhenTheEngineGoes) {
    // The external tool listens on the link name and prints what it receives.
    test::CChildProcess tool({(test::BinaryRoot() / "velmora-tool").string(), "debug-listen", "--name", m_base});
    ASSERT_TRUE(tool.Started());
    // The listener creates the objects; the engine opens them when the debug tag enters mode 2.
    ASSERT_TRUE(
        test::PollUntil([&] { return CProcessCommunication(CProcessCommunication::kSender, m_base).IsConnected(); }));
    {
        CNetService::CSetup setup;
        setup.linkName = m_base;
        // The service lives only in this block, and SetNet(nullptr) comes before the block ends
        // and destroys it.
        CNetService net(m_engine, m_clock, setup);
        m_engine.SetNet(&net);
        // Mode 2 opens the link to the listener.
        m_engine.Execute(CScriptBlock("debug", {{"mode", "2"}}, 1), false);
        ASSERT_NE(net.Link(), nullptr);
        EXPECT_TRUE(net.Link()->IsConnected());
        m_engine.Log(1, "first frame");
        m_engine.Step(1);
        m_engine.Log(1, "second frame");
        m_engine.Step(2);
        // The debugger answers each message before the next goes and the frame does not wait for it, so the second
        // frame's text may still be queued when the engine ends: it goes out before "EXIT".
        m_engine.SetNet(nullptr);
    }
    bool exited = false;
    int status = -1;
    // Waits up to 10 seconds for the tool to exit, collecting its output.
    const std::string printed = tool.ReadUntilExit(10000, exited, status);
    EXPECT_TRUE(exited);
    EXPECT_EQ(status, 0);
    EXPECT_NE(printed.find("first frame\n"), std::string::npos) << printed;
    // Each frame's log arrives in order, and "EXIT" is last.
    EXPECT_LT(printed.find("first frame\n"), printed.find("second frame\n")) << printed;
    EXPECT_TRUE(printed.ends_with("EXIT\n")) << printed;
}

TEST_F(NetLink, WithoutADebuggerTheLogIsDroppedAndNothingWaits) {
    CNetService::CSetup setup;
    setup.linkName = m_base + "_absent";
    CNetService net(m_engine, m_clock, setup);
    m_engine.SetNet(&net);
    // The log goes to the link, which has no listener behind it.
    m_engine.EngineLog().SetMode(CEngineLog::kModeLink);
    for (int frame = 1; frame <= 3; ++frame) {
        m_engine.Log(1, "nobody listens");
        m_engine.Step(static_cast<std::uint32_t>(frame));
    }
    ASSERT_NE(net.Link(), nullptr);
    EXPECT_FALSE(net.Link()->IsConnected());
    // After three frames no message is queued and the link buffer is empty, so nothing builds up
    // while no one listens.
    EXPECT_EQ(net.Link()->QueuedMessages(), 0u);
    EXPECT_TRUE(m_engine.EngineLog().TakeLinkBuffer().empty());
    m_engine.SetNet(nullptr);
}

} // namespace
} // namespace velmora
