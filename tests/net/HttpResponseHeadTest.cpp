// The checks made on a response's status line and headers.
#include "net/HttpResponseHead.h"
#include "net/HttpFailure.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// Feeds the lines; answers the last result.
CHttpResponseHead::EFeed FeedAll(CHttpResponseHead& head, const std::vector<std::string>& lines) {
    // Starts at kMore, so an empty list answers kMore.
    CHttpResponseHead::EFeed result = CHttpResponseHead::kMore;
    for (const std::string& line : lines) {
        result = head.FeedLine(line);
        // Stops at the first failure so that FailureStep() names the first fault, not a later one.
        if (result == CHttpResponseHead::kFailed)
            break;
    }
    return result;
}

// Header names are found in lower case, and the space and tab after the colon are trimmed.
TEST(HttpResponseHead, ReadsStatusAndLowerCaseHeaders) {
    CHttpResponseHead head;
    ASSERT_EQ(FeedAll(head, {"HTTP/1.1 201 Created\r\n", "Content-Length: 5\r\n", "X-Name:\t value\r\n", "\r\n"}),
              CHttpResponseHead::kComplete);
    EXPECT_EQ(head.StatusCode(), 201);
    ASSERT_NE(head.Find("x-name"), nullptr);
    EXPECT_EQ(*head.Find("x-name"), "value");
    EXPECT_EQ(*head.Find("content-length"), "5");
}

// Repeated names, in any case, are concatenated with no separator: "a" + "b" = "ab".
TEST(HttpResponseHead, JoinsRepeatedHeadersWithoutSeparator) {
    CHttpResponseHead head;
    ASSERT_EQ(FeedAll(head, {"HTTP/1.1 200 OK\r\n", "Set: a\r\n", "set: b\r\n", "Content-Length: 0\r\n", "\r\n"}),
              CHttpResponseHead::kComplete);
    EXPECT_EQ(*head.Find("set"), "ab");
}

// The 100 answer and its blank line are passed over. StatusCode() reports the 200 that follows.
TEST(HttpResponseHead, SkipsInterimAnswers) {
    CHttpResponseHead head;
    ASSERT_EQ(
        FeedAll(head, {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 200 OK\r\n", "Content-Length: 1\r\n", "\r\n"}),
        CHttpResponseHead::kComplete);
    EXPECT_EQ(head.StatusCode(), 200);
}

TEST(HttpResponseHead, FailsAtTheStepOfTheFault) {
    // A status line ending in a bare LF; an empty header name; a header with no CRLF; a
    // Transfer-Encoding that is not exactly "chunked", even "Chunked" or a list ending in it; and
    // a head with neither a length nor chunked coding.
    const struct {
        std::vector<std::string> lines;
        int step;
    } cases[] = {
        {{"HTTP/1.1 200 OK\n"}, kStepStatusLine},
        {{"HTTP/1.1 200 OK\r\n", ": empty\r\n"}, kStepEmptyHeaderName},
        {{"HTTP/1.1 200 OK\r\n", "Name: no line end"}, kStepHeaderLine},
        {{"HTTP/1.1 200 OK\r\n", "Transfer-Encoding: Chunked\r\n", "\r\n"}, kStepTransferEncoding},
        {{"HTTP/1.1 200 OK\r\n", "Transfer-Encoding: gzip, chunked\r\n", "\r\n"}, kStepTransferEncoding},
        {{"HTTP/1.1 200 OK\r\n", "Server: x\r\n", "\r\n"}, kStepNoLength},
    };
    for (const auto& c : cases) {
        CHttpResponseHead head;
        // The last line fed names the case in a failure message.
        EXPECT_EQ(FeedAll(head, c.lines), CHttpResponseHead::kFailed) << c.lines.back();
        EXPECT_EQ(head.FailureStep(), c.step) << c.lines.back();
    }
}

TEST(HttpResponseHead, AcceptsAnswersThatNeedNoLength) {
    // 204 needs no length; a 302 with Location is a redirect when SetGet(true); chunked coding
    // stands in for a length. A 307 with Location is not a redirect when SetGet(false).
    const struct {
        std::vector<std::string> lines;
        bool get;
        bool redirect;
    } cases[] = {
        {{"HTTP/1.1 204 No Content\r\n", "\r\n"}, true, false},
        {{"HTTP/1.1 302 Found\r\n", "Location: /x\r\n", "\r\n"}, true, true},
        {{"HTTP/1.1 200 OK\r\n", "Transfer-Encoding: chunked\r\n", "\r\n"}, true, false},
        {{"HTTP/1.1 307 Temporary\r\n", "Location: /x\r\n", "Content-Length: 0\r\n", "\r\n"}, false, false},
    };
    for (const auto& c : cases) {
        CHttpResponseHead head;
        // SetGet comes before the lines are fed, since it changes how the head is judged.
        head.SetGet(c.get);
        EXPECT_EQ(FeedAll(head, c.lines), CHttpResponseHead::kComplete) << c.lines.front();
        EXPECT_EQ(head.IsRedirect(), c.redirect) << c.lines.front();
    }
}

// The line with no colon ends the header list and the head is complete there, so the later "Late"
// header is never stored.
TEST(HttpResponseHead, LineWithoutColonEndsTheHeaderList) {
    CHttpResponseHead head;
    ASSERT_EQ(FeedAll(head, {"HTTP/1.1 200 OK\r\n", "Content-Length: 3\r\n", "garbage\r\n", "Late: yes\r\n", "\r\n"}),
              CHttpResponseHead::kComplete);
    EXPECT_EQ(head.Find("late"), nullptr);
}

} // namespace
} // namespace velmora
