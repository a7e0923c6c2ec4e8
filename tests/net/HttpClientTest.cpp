// The http tags' requests against a loopback test server: bodies, forms, uploads, redirects, failures, time-outs.
#include "NetTestSupport.h"

#include "net/HttpFailure.h"
#include "net/Nat64.h"
#include "net/VelmoraHttp.h"
#include "support/Process.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velmora {
namespace {

using test::CSteadyClock;
using test::CTestServer;

// Collects the errors, log lines and results it is given, so the tests can inspect them
// afterwards.
class CRecordingHost : public IHttpHost {
public:
    void ReportError(const std::string& message) override { errors.push_back(message); }
    void Log(int, const std::string& text) override { log.push_back(text); }
    void OnHttpComplete(const CHttpTagResult& result) override { results.push_back(result); }

    std::vector<std::string> errors;
    std::vector<std::string> log;
    std::vector<CHttpTagResult> results;
};

class HttpClient : public ::testing::Test {
protected:
    // The two servers are shared by every test in the suite; the second one, on its own port, is
    // the target for redirects.
    static void SetUpTestSuite() {
        s_server = new CTestServer();
        s_other = new CTestServer();
    }
    static void TearDownTestSuite() {
        delete s_server;
        delete s_other;
    }
    void SetUp() override {
        // Each test skips when either python3 server failed to start.
        if (!s_server->Running() || !s_other->Running())
            GTEST_SKIP() << "python3 test server did not start";
    }

    // Runs one tag to its end the way the frame step does; the single result it delivered.
    CHttpTagResult Run(THttpParams params, bool post = false) {
        // emplace leaves any value the caller gave for these keys, and the result's variable names
        // are checked against them.
        params.emplace("varname_code", "t.code");
        params.emplace("varname_data", "t.data");
        // False means the request was accepted.
        EXPECT_FALSE(m_http.BeginRequest(params, post));
        // PollRequest returns true once the request is idle again.
        EXPECT_TRUE(test::PollUntil([&] { return m_http.PollRequest(); }));
        EXPECT_EQ(m_host.results.size(), 1u);
        // A missing result gives an empty one, so the later expectations fail instead of the test
        // crashing.
        CHttpTagResult result = m_host.results.empty() ? CHttpTagResult{} : m_host.results.back();
        // Clearing the results lets each Run check for exactly one new result.
        m_host.results.clear();
        return result;
    }

    static CTestServer* s_server;
    static CTestServer* s_other;
    CRecordingHost m_host;
    CSteadyClock m_clock;
    // m_http is declared after the host and clock it refers to, so both are built before it.
    CVelmoraHttp m_http{m_host, m_clock, false};
};

CTestServer* HttpClient::s_server = nullptr;
CTestServer* HttpClient::s_other = nullptr;

// Builds the expected text up to the step number; for example, ("x", 3) gives "x (3,". The system
// error and the closing parenthesis follow, and are checked only where the case fixes them.
std::string FailureText(const char* utf8, int step) {
    return std::string(utf8) + " (" + std::to_string(step) + ",";
}

TEST_F(HttpClient, GetDeliversSizedAndChunkedBodies) {
    const struct {
        const char* path;
        int code;
        std::string text;
    } cases[] = {
        {"/hello", 200, "hello world"},
        {"/chunked", 200, "alpha-beta-gamma"},
        {"/missing", 404, "not here"},
        {"/zero", 200, "ab"},
        {"/empty", 200, ""},
        {"/close", 200, "closing"},
    };
    for (const auto& c : cases) {
        // Each case also checks that the tag's variable names come back unchanged.
        const CHttpTagResult result = Run({{"url", s_server->Url(c.path)}});
        EXPECT_EQ(result.code, c.code) << c.path;
        EXPECT_EQ(result.text, c.text) << c.path;
        EXPECT_EQ(result.varnameCode, "t.code");
        EXPECT_EQ(result.varnameData, "t.data");
    }
}

TEST_F(HttpClient, GetSendsTheRequestLinesOfTheTag) {
    // The fragment is sent in the request line as given, and header_key2 has no value, so it is
    // dropped.
    const CHttpTagResult result = Run({{"url", s_server->Url("/echo?a=1&b=2#frag")},
                                       {"header_key0", "X-First"},
                                       {"header_value0", "one"},
                                       {"header_key1", "X-Second"},
                                       {"header_value1", "two"},
                                       {"header_key2", "X-Unpaired"}});
    EXPECT_EQ(result.code, 200);
    EXPECT_TRUE(result.text.starts_with("GET /echo?a=1&b=2#frag\n")) << result.text;
    // These header lines are sent with every GET, and no Accept line is sent.
    for (const char* line :
         {"\nHost: 127.0.0.1\n", "\nUser-Agent: CHttpSocket/1.0 (Windows) Velmora Framework\n",
          "\nConnection: Keep-Alive\n", "\nCache-Control: no-cache\n", "\nX-First: one\n", "\nX-Second: two\n"})
        EXPECT_NE(result.text.find(line), std::string::npos) << line << " in " << result.text;
    EXPECT_EQ(result.text.find("X-Unpaired"), std::string::npos);
    EXPECT_EQ(result.text.find("\nAccept:"), std::string::npos);
}

TEST_F(HttpClient, PostSendsTextFieldsUrlEncodedAsGiven) {
    const CHttpTagResult result = Run({{"url", s_server->Url("/echo")},
                                       {"header_key0", "content-type"},
                                       {"header_value0", "text/plain"},
                                       {"key0", "a"},
                                       {"value0", "1"},
                                       {"key1", "b"},
                                       {"value1", "two words&more"}},
                                      true);
    EXPECT_EQ(result.code, 200);
    EXPECT_TRUE(result.text.starts_with("POST /echo\n")) << result.text;
    // The caller's content-type header is replaced by the form encoding.
    EXPECT_NE(result.text.find("\nContent-Type: application/x-www-form-urlencoded\n"), std::string::npos);
    EXPECT_EQ(result.text.find("text/plain"), std::string::npos);
    // 20 is the length of "a=1&b=two words&more": 3 + 1 + 16; the values are sent without
    // escaping.
    EXPECT_NE(result.text.find("\nContent-Length: 20\n"), std::string::npos) << result.text;
    EXPECT_TRUE(result.text.ends_with("\n\na=1&b=two words&more")) << result.text;
    EXPECT_TRUE(m_host.errors.empty());
}

TEST_F(HttpClient, PostWithAFileSendsEveryFieldAsMultipart) {
    const test::ScratchDir dir;
    // The file has a zero byte at index 3.
    const std::filesystem::path file = dir.Write("sub/save.dat", std::string("bin\0ary", 7));
    const CHttpTagResult result = Run({{"url", s_server->Url("/echo")},
                                       {"key0", "name"},
                                       {"value0", "player"},
                                       {"key1", "upload"},
                                       {"file1", file.string()}},
                                      true);
    EXPECT_EQ(result.code, 200);
    const std::size_t type = result.text.find("\nContent-Type: multipart/form-data; boundary=");
    ASSERT_NE(type, std::string::npos) << result.text;
    // 45 is the length of "\nContent-Type: multipart/form-data; boundary=", so the boundary starts
    // right after it and runs to the end of the line.
    const std::size_t boundaryStart = type + 45;
    const std::string boundary =
        result.text.substr(boundaryStart, result.text.find('\n', boundaryStart) - boundaryStart);
    EXPECT_GE(boundary.size(), 10u);
    // The echo stops at the body's first zero byte, which the file holds.
    const std::string expected =
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nplayer\r\n" + "--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"save.dat\"\r\n\r\nbin";
    EXPECT_TRUE(result.text.ends_with("\n\n" + expected)) << result.text;
}

TEST_F(HttpClient, PostReportsFormFieldProblemsAndStillSends) {
    const CHttpTagResult result = Run({{"url", s_server->Url("/echo")},
                                       {"key0", "missing"},
                                       {"file0", "/no/such/file.bin"},
                                       {"key1", "bare"},
                                       {"key2", "kept"},
                                       {"value2", "yes"}},
                                      true);
    // The missing file and the key without a value are reported and left out; only key2 is sent.
    ASSERT_EQ(m_host.errors.size(), 2u);
    EXPECT_EQ(m_host.errors[0], "file0パラメータで指定されたファイルが見つかりません。");
    EXPECT_EQ(m_host.errors[1], "key1パラメータに対応する value1パラメータまたは file1パラメータがありません。");
    EXPECT_EQ(result.code, 200);
    EXPECT_TRUE(result.text.ends_with("\n\nkept=yes")) << result.text;
}

TEST_F(HttpClient, GetFollowsRedirectsAndPostDoesNot) {
    const std::string other = s_other->Url("/echo");
    // GET follows each of these codes to the other server and arrives there as a GET.
    for (const char* code : {"301", "302", "303", "307"}) {
        const CHttpTagResult result =
            Run({{"url", s_server->Url("/redirect?code=" + std::string(code) + "&to=" + other)}});
        EXPECT_EQ(result.code, 200) << code;
        EXPECT_TRUE(result.text.starts_with("GET /echo\n")) << code << ": " << result.text;
    }
    // A redirect without a code, to a relative path, is followed on the same server.
    EXPECT_EQ(Run({{"url", s_server->Url("/redirect?to=/hello")}}).text, "hello world");
    // 308 is not followed, so its code is the result.
    EXPECT_EQ(Run({{"url", s_server->Url("/redirect?code=308&to=/hello")}}).code, 308);
    const CHttpTagResult post =
        Run({{"url", s_server->Url("/redirect?to=/hello")}, {"key0", "a"}, {"value0", "1"}}, true);
    // POST does not follow the redirect, so the 302 itself comes back with an empty text.
    EXPECT_EQ(post.code, 302);
    EXPECT_EQ(post.text, "");
}

TEST_F(HttpClient, EndlessRedirectsStopWithTheLastRedirect) {
    // A server that redirects forever ends with the code of the last redirect and an empty text.
    const CHttpTagResult result = Run({{"url", s_server->Url("/loop")}});
    EXPECT_EQ(result.code, 302);
    EXPECT_EQ(result.text, "");
}

TEST_F(HttpClient, FailuresGiveNegativeCodesWithStepAndSystemError) {
    // A refused port fails at connect; an unsupported scheme, a host with a space and a port above
    // 65535 fail at resolve; a missing length and a gzip transfer encoding fail while receiving.
    const struct {
        std::string url;
        int code;
        std::string prefix;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(test::UnusedPort()) + "/", kHttpNotStarted,
         FailureText(kMessageNotStarted, kStepConnect) + "111)"},
        {"ftp://127.0.0.1/", kHttpNotStarted, FailureText(kMessageNotStarted, kStepResolve)},
        {"http://bad host/", kHttpNotStarted, FailureText(kMessageNotStarted, kStepResolve)},
        {"http://127.0.0.1:99999/", kHttpNotStarted, FailureText(kMessageNotStarted, kStepResolve)},
        {s_server->Url("/nolength"), kHttpReceiveFailed, FailureText(kMessageReceiveFailed, kStepNoLength)},
        {s_server->Url("/gzip-encoding"), kHttpReceiveFailed,
         FailureText(kMessageReceiveFailed, kStepTransferEncoding)},
    };
    for (const auto& c : cases) {
        const CHttpTagResult result = Run({{"url", c.url}});
        EXPECT_EQ(result.code, c.code) << c.url;
        EXPECT_TRUE(result.text.starts_with(c.prefix)) << c.url << ": " << result.text;
    }
}

TEST_F(HttpClient, ServerThatNeverAnswersTimesOut) {
    const std::uint64_t start = m_clock.Milliseconds();
    // A 0.3 s timeout against a server that never answers ends at the receive-timeout step with
    // system error 0, well under 5 s of real time.
    const CHttpTagResult result = Run({{"url", s_server->Url("/never")}, {"timeout", "0.3"}});
    EXPECT_EQ(result.code, kHttpReceiveFailed);
    EXPECT_EQ(result.text, FailureText(kMessageTimedOut, kStepReceiveTimeout) + "0)");
    EXPECT_LT(m_clock.Milliseconds() - start, 5000u);
}

TEST_F(HttpClient, TimeoutParameterReadsSeconds) {
    const struct {
        const char* text;
        std::uint64_t ms;
    } cases[] = {{"2", 2000}, {"0.25", 250}, {"0", 0}, {"-1", 60000}, {"abc", 60000}, {"", 60000}};
    for (const auto& c : cases)
        EXPECT_EQ(TimeoutParameterMs({{"timeout", c.text}}, 60000), c.ms) << c.text;
    EXPECT_EQ(TimeoutParameterMs({}, 60000), 60000u);
}

TEST_F(HttpClient, DownloadGoesStraightIntoTheFile) {
    const test::ScratchDir dir;
    const std::filesystem::path file = dir / "down/data.bin";
    // A download given a filename goes to the file and leaves the result text empty.
    const CHttpTagResult result = Run({{"url", s_server->Url("/bytes?n=300000")}, {"filename", file.string()}});
    EXPECT_EQ(result.code, 200);
    EXPECT_EQ(result.text, "");
    const std::string bytes = test::ScratchDir::Read(file);
    ASSERT_EQ(bytes.size(), 300000u);
    // Checks every 4999th byte against i % 251; for example, byte 4999 must be 230.
    for (std::size_t i = 0; i < bytes.size(); i += 4999)
        ASSERT_EQ(static_cast<unsigned char>(bytes[i]), i % 251) << i;
}

TEST_F(HttpClient, FailedDownloadLeavesNoFile) {
    const test::ScratchDir dir;
    const std::filesystem::path file = dir / "partial.bin";
    // A download that fails must leave no file behind.
    const CHttpTagResult result = Run({{"url", s_server->Url("/nolength")}, {"filename", file.string()}});
    EXPECT_EQ(result.code, kHttpReceiveFailed);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(HttpClient, OneRequestAtATimeAndCancelDeliversNothing) {
    // While the first request is in flight, a second is refused with true, and a false from
    // PollRequest shows the first is still running.
    ASSERT_FALSE(m_http.BeginRequest({{"url", s_server->Url("/never")}}, false));
    EXPECT_TRUE(m_http.BeginRequest({{"url", s_server->Url("/hello")}}, false));
    EXPECT_FALSE(m_http.PollRequest());
    // After a cancel the request is idle and no result is delivered.
    m_http.CancelRequest();
    EXPECT_TRUE(m_http.PollRequest());
    EXPECT_TRUE(m_host.results.empty());
    // The next tag after a cancel starts a new request.
    EXPECT_EQ(Run({{"url", s_server->Url("/hello")}}).text, "hello world");
}

TEST_F(HttpClient, FrameThatEndsARequestStillWaits) {
    // PollRequest must never report idle before the result has been delivered, and the loop ends
    // in the frame that delivers it.
    ASSERT_FALSE(m_http.BeginRequest({{"url", s_server->Url("/hello")}}, false));
    ASSERT_TRUE(test::PollUntil([&] {
        const bool idle = m_http.PollRequest();
        EXPECT_FALSE(idle && m_host.results.empty());
        return !m_host.results.empty();
    }));
    // Once delivered, the request is no longer in flight and the next poll reports idle.
    EXPECT_FALSE(m_http.InFlight());
    EXPECT_TRUE(m_http.PollRequest());
}

TEST(Nat64, RewritesDottedIPv4LiteralsOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"192.0.2.33", "64:ff9b::c000:0221"},
        {"255.255.255.255", "64:ff9b::ffff:ffff"},
        {"10.0.0.1", "64:ff9b::0a00:0001"},
        {"example.com", "example.com"},
        {"256.1.1.1", "256.1.1.1"},
        {"1.2.3", "1.2.3"},
        {"::1", "::1"},
    };
    for (const auto& [host, rewritten] : cases)
        EXPECT_EQ(Nat64Host(host), rewritten) << host;
    // An empty address and a 169.254 link-local address count as offline; a private 192.168
    // address does not.
    EXPECT_TRUE(IsOfflineAddress(""));
    EXPECT_TRUE(IsOfflineAddress("169.254.3.4"));
    EXPECT_FALSE(IsOfflineAddress("192.168.1.20"));
}

TEST(HttpsClient, VerifiesTheServerCertificate) {
    const test::ScratchDir dir;
    const std::string cert = (dir / "cert.pem").string();
    const std::string key = (dir / "key.pem").string();
    const test::CProcessRun made = test::RunShellCommand(
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 "
        "-keyout " +
        test::Quote(key) + " -out " + test::Quote(cert) + " 2>/dev/null && echo made");
    if (made.out.find("made") == std::string::npos)
        GTEST_SKIP() << "openssl could not make a certificate";
    const CTestServer server(cert, key);
    ASSERT_TRUE(server.Running());
    const std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/hello";

    CRecordingHost host;
    CSteadyClock clock;
    // Without a CA file the certificate cannot be verified, so the request fails at the async
    // connect step.
    CVelmoraHttp untrusting(host, clock, false);
    ASSERT_FALSE(untrusting.BeginRequest({{"url", url}}, false));
    ASSERT_TRUE(test::PollUntil([&] { return untrusting.PollRequest(); }));
    CVelmoraHttp trusting(host, clock, false);
    // Given the self-signed certificate as its CA file, the second client accepts the server.
    trusting.SetCaFile(cert);
    ASSERT_FALSE(trusting.BeginRequest({{"url", url}}, false));
    ASSERT_TRUE(test::PollUntil([&] { return trusting.PollRequest(); }));

    // Both clients report to the same host, so the results arrive in request order.
    ASSERT_EQ(host.results.size(), 2u);
    EXPECT_EQ(host.results[0].code, kHttpSendFailed);
    EXPECT_TRUE(host.results[0].text.starts_with(FailureText(kMessageSendFailed, kStepAsyncConnect)))
        << host.results[0].text;
    EXPECT_EQ(host.results[1].code, 200);
    EXPECT_EQ(host.results[1].text, "hello world");
}

} // namespace
} // namespace velmora
