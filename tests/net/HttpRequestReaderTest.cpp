// The debug server's request reader: well-formed requests, malformed ones and the size bounds.
#include "net/HttpRequestReader.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Feeds `bytes` in pieces of `step`; the results in order and the requests read.
struct CFeedRun {
    std::vector<CHttpRequestReader::EResult> results;
    std::vector<CHttpRequest> requests;
    std::string reject;
};

// Splits `bytes` into pieces of `step` bytes and feeds each piece until it is used up, because one
// Feed may stop after a request ends and report in `used` only the bytes it took. The run stops at
// the first answer that is neither kRequest nor kNeedMore, keeping that answer and RejectStatus().
CFeedRun FeedInPieces(const std::string& bytes, std::size_t step, const CHttpRequestReader::CLimits& limits = {}) {
    CHttpRequestReader reader(limits);
    CFeedRun run;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        // substr clamps the last piece: 10 bytes with a step of 7 give pieces of 7 and 3.
        std::string_view piece = std::string_view(bytes).substr(at, step);
        // One piece can hold the end of one request and the start of the next, so Feed is called
        // again on what is left.
        while (!piece.empty()) {
            std::size_t used = 0;
            const CHttpRequestReader::EResult result = reader.Feed(piece, used);
            // The loop ends only once the piece is used up, so a kNeedMore answer is expected to
            // have taken bytes.
            piece.remove_prefix(used);
            if (result == CHttpRequestReader::kRequest) {
                // The request is copied right after kRequest, before the next Feed.
                run.requests.push_back(reader.Request());
                continue;
            }
            // kClose or kReject: the connection would end here, so nothing after it is fed.
            if (result != CHttpRequestReader::kNeedMore) {
                run.results.push_back(result);
                run.reject = reader.RejectStatus();
                return run;
            }
        }
    }
    // An empty `results` means every byte was fed without a fault. A request still incomplete at
    // the end is not reported.
    return run;
}

TEST(HttpRequestReader, ReadsRequestsWhateverTheirPieces) {
    // The lower-case method, the folded X-Long and the repeated lower-case x-long check
    // normalising, folding and replacement. The POST's Content-Length of 5 makes "hello" its whole
    // body.
    const std::string bytes = "get /var/x HTTP/1.1\r\nHost: a\r\nX-Long: one\r\n  two\r\nx-long: three\r\n\r\n"
                              "POST /lua/f HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello";
    // Whole, one byte at a time and 7 at a time, so CRLFs and the boundary between the two
    // requests fall inside pieces differently.
    for (const std::size_t step : {bytes.size(), std::size_t{1}, std::size_t{7}}) {
        const CFeedRun run = FeedInPieces(bytes, step);
        ASSERT_TRUE(run.results.empty()) << step;
        ASSERT_EQ(run.requests.size(), 2u) << step;
        EXPECT_EQ(run.requests[0].method, "GET");
        EXPECT_FALSE(run.requests[0].post);
        EXPECT_EQ(run.requests[0].path, "/var/x");
        EXPECT_EQ(run.requests[0].version, "HTTP/1.1");
        EXPECT_EQ(*run.requests[0].Header("host"), "a");
        // A repeated header name, in any case, replaces the earlier value: the last one, "three",
        // wins.
        EXPECT_EQ(*run.requests[0].Header("x-long"), "three");
        EXPECT_TRUE(run.requests[1].post);
        EXPECT_EQ(run.requests[1].path, "/lua/f");
        EXPECT_EQ(run.requests[1].body, "hello");
    }
}

TEST(HttpRequestReader, JoinsContinuationLines) {
    // The continuation's leading space and tab are dropped and it joins with no separator: "one" +
    // "two" = "onetwo".
    const CFeedRun run = FeedInPieces("GET / HTTP/1.1\r\nX-Folded: one\r\n \t two\r\n\r\n", 64);
    ASSERT_EQ(run.requests.size(), 1u);
    EXPECT_EQ(*run.requests[0].Header("x-folded"), "onetwo");
}

TEST(HttpRequestReader, PostOfLengthZeroIsComplete) {
    // A Content-Length of 0 completes the request at the blank line, with an empty body.
    const CFeedRun run = FeedInPieces("POST /lua HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 64);
    ASSERT_EQ(run.requests.size(), 1u);
    EXPECT_EQ(run.requests[0].body, "");
}

TEST(HttpRequestReader, MalformedOrOversizedRequestsEndTheConnection) {
    // Small limits so each bound can be crossed with short input.
    CHttpRequestReader::CLimits small;
    small.requestLine = 64;
    small.headerBytes = 128;
    small.headerLines = 4;
    small.body = 16;
    const struct {
        std::string bytes;
        CHttpRequestReader::EResult result;
        const char* reject;
    } cases[] = {
        {"PUT / HTTP/1.1\r\n\r\n", CHttpRequestReader::kClose, ""},
        {"GETTINGVERYLONGMETHODNAME / HTTP/1.1\r\n", CHttpRequestReader::kClose, ""},
        {"POST /lua HTTP/1.1\r\n\r\nbody", CHttpRequestReader::kClose, ""},
        {"GET / HTTP/1.1\rX", CHttpRequestReader::kClose, ""},
        {"GET / HTTP/1.1\r\nA: b\rX", CHttpRequestReader::kClose, ""},
        {"GET /\r\n", CHttpRequestReader::kClose, ""},
        {"GET /" + std::string(100, 'a') + " HTTP/1.1\r\n", CHttpRequestReader::kReject, "414 URI Too Long"},
        {"GET / HTTP/1.1\r\nA: " + std::string(200, 'b') + "\r\n\r\n", CHttpRequestReader::kReject,
         "431 Request Header Fields Too Large"},
        {"GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\nE: 5\r\n\r\n", CHttpRequestReader::kReject,
         "431 Request Header Fields Too Large"},
        {"POST / HTTP/1.1\r\nContent-Length: 17\r\n\r\n", CHttpRequestReader::kReject, "413 Content Too Large"},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", CHttpRequestReader::kReject,
         "400 Bad Request"},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", CHttpRequestReader::kReject, "400 Bad Request"},
    };
    for (const auto& c : cases) {
        // Step 5 splits each fault across pieces. kClose cases: PUT, a method too long, a POST
        // with no Content-Length, a CR not followed by LF, a request line with no version. kReject
        // cases: a 100-byte path over the line limit of 64, a 200-byte header over 128, five
        // headers over 4, a length of 17 over 16, and lengths that overflow or are negative.
        const CFeedRun run = FeedInPieces(c.bytes, 5, small);
        ASSERT_EQ(run.results.size(), 1u) << c.bytes;
        EXPECT_EQ(run.results[0], c.result) << c.bytes;
        // kClose cases carry no status text, so `reject` stays empty for them.
        EXPECT_EQ(run.reject, c.reject) << c.bytes;
    }
}

} // namespace
} // namespace velmora
