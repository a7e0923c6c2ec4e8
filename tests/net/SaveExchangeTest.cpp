// The save exchange against the loopback test server: download, upload, nothing to do, and the failures.
#include "NetTestSupport.h"

#include "file/CharCode.h"
#include "net/NetLog.h"
#include "net/SaveExchange.h"
#include "net/VelmoraHttp.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace velmora {
namespace {

using test::CTestServer;

// Keeps each log call as "<level> <text>", so a level 3 line reads "3 unison: download…", the form
// the download test searches for.
class CRecordingLog : public INetLog {
public:
    void Log(int level, const std::string& text) override { lines.push_back(std::to_string(level) + " " + text); }
    std::vector<std::string> lines;
};

// Sets access and modification time, the two entries of times in that order, to the same seconds;
// the ASSERT ends only this helper on failure, not the calling test.
void SetWriteTime(const std::filesystem::path& path, std::int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// One server process serves the whole suite: it is started before the first test and deleted after
// the last. Each test is skipped when the server gave no port, and runs with the process char code
// set to UTF-8, restored afterwards.
class SaveExchange : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_server = new CTestServer(); }
    static void TearDownTestSuite() { delete s_server; }
    void SetUp() override {
        if (!s_server->Running())
            GTEST_SKIP() << "python3 test server did not start";
        m_savedCharCode = GetProcessCharCode();
        SetProcessCharCode(kCharCodeUtf8);
    }
    void TearDown() override { SetProcessCharCode(m_savedCharCode); }

    // Runs the tag; true on failure with the message in m_message.
    bool Run(const std::string& appname, const std::string& file, const std::string& pass = "secret",
             const std::string& server = {}) {
        // Each run gets a fresh file view and exchange; only the scratch folder, clock and log
        // carry over between runs.
        CSaveFolderFiles files(m_dir.Path().string());
        CSaveExchange exchange(files, m_clock, &m_log);
        // The server defaults to the test server's /unison; the id "player 1" appears
        // percent-encoded as player%201 in the direct state queries below.
        const bool failed = exchange.Run({{"server", server.empty() ? s_server->Url("/unison") : server},
                                          {"appname", appname},
                                          {"id", "player 1"},
                                          {"pass", pass},
                                          {"file", file},
                                          {"timeout", "0.5"}},
                                         m_message);
        m_outcome = exchange.Outcome();
        return failed;
    }

    // The server's copy: "time,bytes".
    std::string ServerCopy(const std::string& appname, const std::string& leaf) {
        // Reads the server's stored copy straight through the HTTP tag. BeginRequest is expected
        // to answer false, and PollRequest true once the request is done; an empty string comes
        // back when no result arrived.
        CRecordingHost host;
        CVelmoraHttp http(host, m_clock, false);
        EXPECT_FALSE(http.BeginRequest(
            {{"url", s_server->Url("/unison-state?appname=" + appname + "&id=player%201&filename=" + leaf)}}, false));
        EXPECT_TRUE(test::PollUntil([&] { return http.PollRequest(); }));
        return host.results.empty() ? std::string() : host.results[0].text;
    }

    void PutServerCopy(const std::string& appname, const std::string& leaf, std::int64_t time,
                       const std::string& data) {
        CRecordingHost host;
        CVelmoraHttp http(host, m_clock, false);
        // Stores data under the given time by sending it as the form field key0=data; the server
        // keeps the body as sent, so a later download yields "data=" followed by the data.
        EXPECT_FALSE(http.BeginRequest(
            {{"url", s_server->Url("/unison-state?appname=" + appname + "&id=player%201&filename=" + leaf +
                                   "&time=" + std::to_string(time))},
             {"key0", "data"},
             {"value0", data}},
            true));
        EXPECT_TRUE(test::PollUntil([&] { return http.PollRequest(); }));
    }

    // Ignores errors and log lines and keeps every completed result in arrival order.
    class CRecordingHost : public IHttpHost {
    public:
        void ReportError(const std::string&) override {}
        void Log(int, const std::string&) override {}
        void OnHttpComplete(const CHttpTagResult& result) override { results.push_back(result); }
        std::vector<CHttpTagResult> results;
    };

    // Shared by all tests of the suite; created in SetUpTestSuite.
    static CTestServer* s_server;
    test::ScratchDir m_dir;
    test::CSteadyClock m_clock;
    CRecordingLog m_log;
    std::string m_message;
    CSaveExchange::EOutcome m_outcome = CSaveExchange::kNothing;
    int m_savedCharCode = 0;
};

CTestServer* SaveExchange::s_server = nullptr;

// With no local file and no server copy, the run succeeds quietly and creates no file.
TEST_F(SaveExchange, NothingHappensWhenNeitherSideHasTheFile) {
    EXPECT_FALSE(Run("none", "save01.dat"));
    EXPECT_EQ(m_message, "");
    EXPECT_EQ(m_outcome, CSaveExchange::kNothing);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "save01.dat"));
}

TEST_F(SaveExchange, NewerLocalFileIsUploadedWithItsTime) {
    // The literal is split because \x01 followed directly by "da" would read as one longer hex
    // escape; the 0xff and 0x01 bytes check that binary content survives the upload.
    const std::string bytes("save\xff\x01"
                            "data");
    SetWriteTime(m_dir.Write("slot/save02.dat", bytes), 1700000000);
    // The file is named with a backslash while it lies in slot/ on disk; the server stores it
    // under its leaf name, save02.dat.
    EXPECT_FALSE(Run("up", "slot\\save02.dat")) << m_message;
    EXPECT_EQ(m_outcome, CSaveExchange::kUploaded);
    EXPECT_EQ(ServerCopy("up", "save02.dat"), "1700000000," + bytes);
    // Now both sides agree: nothing more to do.
    EXPECT_FALSE(Run("up", "slot\\save02.dat"));
    EXPECT_EQ(m_outcome, CSaveExchange::kNothing);
}

TEST_F(SaveExchange, NewerServerCopyIsDownloaded) {
    // Server time 4000000000 is later than the local 1600000000, so the server copy wins.
    PutServerCopy("down", "save03.dat", 4000000000, "from server");
    SetWriteTime(m_dir.Write("save03.dat", "old local"), 1600000000);
    EXPECT_FALSE(Run("down", "save03.dat")) << m_message;
    EXPECT_EQ(m_outcome, CSaveExchange::kDownloaded);
    // The test server keeps the body it was given: the form field as sent.
    EXPECT_EQ(test::ScratchDir::Read(m_dir / "save03.dat"), "data=from server");
    // No .download file is left next to the result.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "save03.dat.download"));
    bool progress = false;
    for (const std::string& line : m_log.lines)
        progress = progress || line.starts_with("3 unison: download");
    EXPECT_TRUE(progress);
}

TEST_F(SaveExchange, FailuresReportTheirMessageAndKeepTheLocalFile) {
    // Local time 1000 is older than the error-page server copy, so that case goes on to a
    // download; every case must still leave the local bytes untouched.
    SetWriteTime(m_dir.Write("keep.dat", "precious"), 1000);
    PutServerCopy("error-page", "keep.dat", 4000000000, "never served");
    const struct {
        const char* appname;
        const char* pass;
        std::string server;
        const char* message;
    } cases[] = {
        {"any", "wrong", {}, "パスワードが違います"},
        {"bare-ng", "secret", {}, "情報取得中にサーバが不正な応答を返しました"},
        {"error-page", "secret", {}, "サーバとの通信中に問題が発生しました"},
        {"any", "secret", "http://127.0.0.1:" + std::to_string(test::UnusedPort()) + "/unison",
         "サーバへの接続に失敗しました"},
        {"any", "secret", s_server->Url("/never"), "サーバとの通信中に問題が発生しました"},
        {"any", "secret", s_server->Url("/hello"), "情報取得中にサーバが不正な応答を返しました"},
    };
    // Each case pairs an appname, pass or server with the exact message expected; the unused-port
    // case fails at connecting because nothing listens there.
    for (const auto& c : cases) {
        EXPECT_TRUE(Run(c.appname, "keep.dat", c.pass, c.server)) << c.appname;
        EXPECT_EQ(m_message, c.message) << c.appname << " " << c.server;
        EXPECT_EQ(test::ScratchDir::Read(m_dir / "keep.dat"), "precious");
    }
}

TEST_F(SaveExchange, UploadAnswersAreChecked) {
    // No server copy is stored for this appname, so the newer local file takes the upload path and
    // the server's answer to the upload is what gets checked.
    SetWriteTime(m_dir.Write("up.dat", "x"), 1000);
    EXPECT_TRUE(Run("bad-upload", "up.dat"));
    EXPECT_EQ(m_message, "アップロード中にサーバが不正な応答を返しました");
}

// Splits on commas; the empty answer still yields one empty field rather than none.
TEST(SaveExchangeAnswer, SplitsAtCommasOutsideMultibyteCharacters) {
    EXPECT_EQ(SplitAnswer("OK,123", kCharCodeUtf8), (std::vector<std::string>{"OK", "123"}));
    EXPECT_EQ(SplitAnswer("NG", kCharCodeUtf8), (std::vector<std::string>{"NG"}));
    EXPECT_EQ(SplitAnswer("NG,a,b", kCharCodeUtf8), (std::vector<std::string>{"NG", "a", "b"}));
    EXPECT_EQ(SplitAnswer("", kCharCodeUtf8), (std::vector<std::string>{""}));
}

} // namespace
} // namespace velmora
