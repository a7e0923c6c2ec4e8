// The debug server's routes, answered by an actor with no socket (its queued output is the answer).
#include "FakeDebugHost.h"

#include "file/CharCode.h"
#include "net/DebugActor.h"
#include "net/DebugPage.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace velmora {
namespace {

// One parsed response: the status line, the headers by name with a repeated name keeping its last
// value, and the body cut to Content-Length.
struct CResponse {
    std::string statusLine;
    std::map<std::string, std::string> headers;
    std::string body;

    std::string Header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

// Splits queued output into responses; a response that does not parse ends the list.
std::vector<CResponse> ParseResponses(std::string_view out) {
    std::vector<CResponse> responses;
    while (!out.empty()) {
        // Without a blank line the remaining output is not a whole response, and parsing stops.
        const std::size_t headEnd = out.find("\r\n\r\n");
        if (headEnd == std::string_view::npos)
            break;
        CResponse response;
        // The head keeps the CRLF ending its last line, so the header loop ends exactly when the
        // head is used up.
        std::string_view head = out.substr(0, headEnd + 2);
        std::size_t lineEnd = head.find("\r\n");
        response.statusLine = std::string(head.substr(0, lineEnd));
        for (head.remove_prefix(lineEnd + 2); !head.empty(); head.remove_prefix(lineEnd + 2)) {
            lineEnd = head.find("\r\n");
            const std::string_view line = head.substr(0, lineEnd);
            const std::size_t colon = line.find(": ");
            response.headers[std::string(line.substr(0, colon))] = std::string(line.substr(colon + 2));
        }
        // Each response needs Content-Length, because operator[] inserts an empty value when it is
        // absent and std::stoul throws on that.
        const std::size_t length = std::stoul(response.headers["Content-Length"]);
        response.body = std::string(out.substr(headEnd + 4, length));
        // min keeps remove_prefix in range when the output is shorter than Content-Length claims;
        // substr above already clips the body.
        out.remove_prefix(std::min(out.size(), headEnd + 4 + length));
        responses.push_back(std::move(response));
    }
    return responses;
}

class DebugActor : public ::testing::Test {
protected:
    // The process character code is global, so it is saved here and restored in TearDown;
    // otherwise a test that switches to Shift_JIS would affect the next one.
    void SetUp() override {
        m_savedCharCode = GetProcessCharCode();
        SetProcessCharCode(kCharCodeUtf8);
    }
    void TearDown() override { SetProcessCharCode(m_savedCharCode); }

    // The answers to `request` from a fresh actor, and whether it asked to close.
    std::vector<CResponse> Ask(const std::string& request, const std::string& root = {}, bool* outClose = nullptr) {
        // Each call builds a new actor without a socket, so no state carries between requests.
        // OnData returns whether the actor wants to close, and the queued output is the whole
        // answer.
        CDebugActor actor(nullptr, "127.0.0.1", m_host, root, true);
        const bool close = actor.OnData(request.data(), request.size());
        if (outClose)
            *outClose = close;
        return ParseResponses(actor.PendingOutput());
    }
    CResponse Get(const std::string& path, const std::string& root = {}) {
        // The Host names the loopback address, which the origin checks accept, whereas a foreign
        // Host gets 403.
        const std::vector<CResponse> responses = Ask("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n", root);
        EXPECT_EQ(responses.size(), 1u) << path;
        return responses.empty() ? CResponse{} : responses.front();
    }

    test::CFakeDebugHost m_host;
    int m_savedCharCode = 0;
};

TEST_F(DebugActor, VariablesAnswerAsValidJson) {
    m_host.variables["q"] = "say \"hi\" \\ \x01";
    m_host.variables["bad"] = "\xff";
    const CResponse response = Get("/var");
    EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(response.Header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(response.Header("Connection"), "close");
    EXPECT_EQ(response.body, "{\n\t\"bad\": \"\\ufffd\",\n\t\"q\": \"say \\\"hi\\\" \\\\ \\u0001\",\n\t\"s.bgmvol\": "
                             "\"1000\",\n\t\"t.text\": \"line1\\nline2\"\n}\n");
}

TEST_F(DebugActor, VariablesInShiftJisGamesAreConvertedToUtf8) {
    // The JSON route converts Shift_JIS to UTF-8, while the plain-text route for a single variable
    // sends the stored bytes labelled Shift_JIS.
    SetProcessCharCode(kCharCodeShiftJis);
    m_host.variables = {{"name", "\x93\xfa\x96\x7b"}}; // 日本 in Shift_JIS
    EXPECT_EQ(Get("/var").body, "{\n\t\"name\": \"日本\"\n}\n");
    EXPECT_EQ(Get("/var/name").Header("Content-Type"), "text/plain; charset=Shift_JIS");
}

// A missing variable reads as "undefined". /memory_layer lists in-use file and byte pairs with
// their total, then cached pairs with their total, then the glyph bytes, the same figures /state
// gives below.
TEST_F(DebugActor, TextRoutesAnswerWhatTheEngineHolds) {
    const struct {
        const char* path;
        const char* body;
    } cases[] = {
        {"/var/s.bgmvol", "1000"},
        {"/var/nosuch", "undefined"},
        {"/var/t.text", "line1\nline2"},
        {"/trace", "main.iet(12): \nsub.iet(40): \nmain.iet(3): \n"},
        {"/memory_layer", "bg.png,1000,chara.png,24,1024\nold.png,5,5\n262144\n"},
        {"/font_cache", ""},
    };
    for (const auto& c : cases) {
        const CResponse response = Get(c.path);
        EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK") << c.path;
        EXPECT_EQ(response.body, c.body) << c.path;
        EXPECT_EQ(response.Header("Content-Type"), "text/plain; charset=utf-8") << c.path;
    }
    // The font cache route handed the prefix "_font_cache/" to the host, which the fake records.
    EXPECT_EQ(m_host.fontCachePrefixes, std::vector<std::string>{"_font_cache/"});
}

TEST_F(DebugActor, PageRoutesAnswerStateAndLayersAsJson) {
    // The first trace entry becomes the position and the rest the callstack: main.iet(12) is the
    // position, followed by sub.iet(40) and main.iet(3).
    EXPECT_EQ(Get("/state").body,
              "{\"position\":{\"script\":\"main.iet\",\"line\":12},\"callstack\":[{\"script\":\"sub.iet\",\"line\":40},"
              "{\"script\":\"main.iet\",\"line\":3}],\"memory\":{\"inUse\":[{\"file\":\"bg.png\",\"bytes\":1000},"
              "{\"file\":\"chara.png\",\"bytes\":24}],\"cached\":[{\"file\":\"old.png\",\"bytes\":5}],"
              "\"inUseBytes\":1024,\"cachedBytes\":5,\"glyphBytes\":262144}}");
    const CResponse layers = Get("/layers");
    EXPECT_EQ(layers.Header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(layers.body, "{\"name\":\"\",\"properties\":{\"visible\":\"1\"},\"children\":[{\"name\":\"bg\","
                           "\"properties\":{\"x\":\"0\",\"y\":\"0\"},\"children\":[]},{\"name\":\"msg\",\"properties\":"
                           "{\"alpha\":\"255\"},\"children\":[]}]}");
}

TEST_F(DebugActor, StaticFilesComeOnlyFromInsideTheRoot) {
    const test::ScratchDir dir;
    dir.Write("root/index.html", "<p>index</p>");
    dir.Write("root/docs/index.html", "<p>docs</p>");
    dir.Write("root/style.CSS", "body{}");
    dir.Write("root/data.json", "{}");
    dir.Write("root/pic.png", "PNG");
    dir.Write("root/a b.txt", "spaced");
    dir.Write("secret.txt", "do not serve");
    // Both links sit inside the root but resolve outside it, so they must be refused like the
    // plain traversals.
    std::filesystem::create_symlink(dir / "secret.txt", dir / "root/link.txt");
    std::filesystem::create_directory_symlink(dir.Path(), dir / "root/up");
    const std::string root = (dir / "root").string();
    const struct {
        const char* path;
        const char* status;
        const char* body;
        const char* type;
    } cases[] = {
        {"/", "200 OK", "<p>index</p>", "text/html"},
        {"/docs/", "200 OK", "<p>docs</p>", "text/html"},
        {"/style.CSS", "200 OK", "body{}", "text/css"},
        {"/data.json", "200 OK", "{}", "text/html"},
        {"/pic.png?v=3", "200 OK", "PNG", "image/png"},
        {"/a+b.txt", "200 OK", "spaced", "text/html"},
        {"/a%20b.txt", "200 OK", "spaced", "text/html"},
        {"/../secret.txt", "404 Not Found", "404 Not Found", "text/html"},
        {"/%2e%2e/secret.txt", "404 Not Found", "404 Not Found", "text/html"},
        {"/docs/..%5c..%5csecret.txt", "404 Not Found", "404 Not Found", "text/html"},
        {"//etc/passwd", "404 Not Found", "404 Not Found", "text/html"},
        {"/index.html%00.png", "404 Not Found", "404 Not Found", "text/html"},
        {"/link.txt", "404 Not Found", "404 Not Found", "text/html"},
        {"/up/secret.txt", "404 Not Found", "404 Not Found", "text/html"},
        {"/nosuch.html", "404 Not Found", "404 Not Found", "text/html"},
    };
    // A trailing slash serves index.html, a query string is dropped, + and %20 both decode to a
    // space, and extensions match regardless of case. Others such as .json and .txt fall back to
    // text/html. Every escape from the root, whether by .., an encoded dot or backslash, a leading
    // //, an encoded NUL or a link, gets the same 404 as a missing file.
    for (const auto& c : cases) {
        const CResponse response = Get(c.path, root);
        EXPECT_EQ(response.statusLine, std::string("HTTP/1.1 ") + c.status) << c.path;
        EXPECT_EQ(response.body, c.body) << c.path;
        EXPECT_EQ(response.Header("Content-Type"), c.type) << c.path;
    }
}

TEST_F(DebugActor, BuiltInPageServesWhenTheRootHasNoIndex) {
    const test::ScratchDir dir;
    dir.Write("root/other.html", "x");
    // With no root, or a root without index.html, / falls back to the built-in page.
    for (const std::string& root : {std::string(), (dir / "root").string()}) {
        const CResponse response = Get("/", root);
        EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
        EXPECT_EQ(response.body, BuiltInDebugPage());
        EXPECT_EQ(response.Header("Content-Type"), "text/html; charset=utf-8");
    }
    // Without a root nothing else is served.
    EXPECT_EQ(Get("/other.html").statusLine, "HTTP/1.1 404 Not Found");
    // The page must contain the routes it polls, its one-second refresh and its filter box, and
    // neither outside links nor innerHTML.
    const std::string_view page = BuiltInDebugPage();
    for (const char* part : {"getJson(\"/var\")", "getJson(\"/state\")", "getJson(\"/layers\")", "\"/lua\"",
                             "setInterval(refresh, 1000)", "id=\"filter\""})
        EXPECT_NE(page.find(part), std::string_view::npos) << part;
    EXPECT_EQ(page.find("http://"), std::string_view::npos) << "the page loads nothing from elsewhere";
    EXPECT_EQ(page.find("innerHTML"), std::string_view::npos) << "engine text is never inserted as markup";
}

TEST_F(DebugActor, LuaPostRunsTheBodyThenTheFunction) {
    const std::vector<CResponse> answers = Ask("POST /lua/refresh HTTP/1.1\r\nContent-Length: 9\r\n\r\nx = 1 + 1"
                                               "POST /lua HTTP/1.1\r\nContent-Length: 3\r\n\r\ny=2"
                                               "POST /other HTTP/1.1\r\nContent-Length: 1\r\n\r\nz");
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].body, "lua says hi");
    EXPECT_EQ(answers[1].body, "lua says hi");
    EXPECT_EQ(answers[2].statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(answers[2].body, "");
    ASSERT_EQ(m_host.luaCalls.size(), 2u);
    EXPECT_EQ(m_host.luaCalls[0], std::make_pair(std::string("x = 1 + 1"), std::string("refresh")));
    EXPECT_EQ(m_host.luaCalls[1], std::make_pair(std::string("y=2"), std::string("<none>")));
}

TEST_F(DebugActor, RequestsFromOtherSitesAreRefused) {
    const struct {
        const char* request;
        const char* status;
        std::size_t luaCalls;
    } cases[] = {
        {"GET /var HTTP/1.1\r\nHost: evil.example:8080\r\n\r\n", "403 Forbidden", 0},
        {"POST /lua HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nOrigin: http://evil.example\r\nContent-Length: 1\r\n\r\nx",
         "403 Forbidden", 0},
        {"POST /lua HTTP/1.1\r\nHost: localhost:8080\r\nOrigin: http://localhost:8080\r\nContent-Length: 1\r\n\r\nx",
         "200 OK", 1},
        {"GET /var HTTP/1.1\r\nHost: [::1]:8080\r\n\r\n", "200 OK", 0},
        {"POST /lua HTTP/1.1\r\nContent-Length: 1\r\n\r\nx", "200 OK", 1},
    };
    // A foreign Host or Origin is refused before any Lua runs. Localhost with a matching Origin,
    // an IPv6 loopback Host, and a request with no Host at all are answered.
    for (const auto& c : cases) {
        // The host outlives each fresh actor, so its record of Lua calls is cleared per case.
        m_host.luaCalls.clear();
        const std::vector<CResponse> answers = Ask(c.request);
        ASSERT_EQ(answers.size(), 1u) << c.request;
        EXPECT_EQ(answers[0].statusLine, std::string("HTTP/1.1 ") + c.status) << c.request;
        EXPECT_EQ(m_host.luaCalls.size(), c.luaCalls) << c.request;
    }
}

TEST_F(DebugActor, MalformedRequestsCloseWithoutAnswer) {
    // An unsupported method, a POST without Content-Length and a bare CR in the request line each
    // end the connection with no response.
    for (const char* request : {"PUT / HTTP/1.1\r\n\r\n", "POST /lua HTTP/1.1\r\n\r\nbody", "GET / HTTP/1.1\rX"}) {
        bool close = false;
        EXPECT_TRUE(Ask(request, {}, &close).empty()) << request;
        EXPECT_TRUE(close) << request;
    }
    bool close = true;
    // A lowercase method is still answered, and the actor then does not ask to close.
    ASSERT_EQ(Ask("get /var/s.bgmvol HTTP/1.1\r\n\r\n", {}, &close).size(), 1u);
    EXPECT_FALSE(close);
}

TEST_F(DebugActor, ResponseCarriesDateAndLength) {
    CDebugActor actor(nullptr, "127.0.0.1", m_host, {}, true);
    const std::string request = "GET /var/s.bgmvol HTTP/1.1\r\n\r\n";
    ASSERT_FALSE(actor.OnData(request.data(), request.size()));
    const std::string out = actor.PendingOutput();
    // The headers come in a fixed order after the date, namely Connection, Content-Length and
    // Content-Type, so they can be matched as one run of text.
    EXPECT_TRUE(out.starts_with("HTTP/1.1 200 OK\r\nDate: ")) << out;
    EXPECT_NE(out.find(" GMT\r\nConnection: close\r\nContent-Length: 4\r\nContent-Type: text/plain; charset=utf-8\r\n"
                       "\r\n1000"),
              std::string::npos)
        << out;
    // HttpDate turns seconds since the Unix epoch into weekday, day, month, year, time and GMT.
    EXPECT_EQ(HttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
}

} // namespace
} // namespace velmora
