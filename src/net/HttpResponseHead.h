// CHttpResponseHead: reads the status line and header lines of an HTTP response, one line at a time.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace velmora {

class CHttpResponseHead {
public:
    enum EFeed { kMore, kComplete, kFailed };

    // One line as received, with its line end. An interim (1xx) response starts over at the next status line.
    EFeed FeedLine(std::string_view line);

    // Resets the head; a GET follows redirects, so its redirect answers need no length.
    void Reset();
    void SetGet(bool get) { m_get = get; }
    // A GET answered 301, 302, 303 or 307 with a location.
    bool IsRedirect() const;
    int StatusCode() const { return m_status; }
    // Lower-case name to value; a repeated name has its values joined without a separator.
    const std::map<std::string, std::string>& Headers() const { return m_headers; }
    const std::string* Find(const std::string& lowerName) const;
    // The failure step when FeedLine answered kFailed.
    int FailureStep() const { return m_failureStep; }
    // Whether the whole head (up to its empty line) has been read.
    bool IsComplete() const { return m_complete; }

private:
    EFeed Fail(int step);
    EFeed Finish();

    bool m_get = true;
    int m_status = 0;
    bool m_sawStatus = false;
    bool m_headersEnded = false; // a line without ":" ends the list; later lines are ignored
    bool m_complete = false;
    int m_failureStep = 0;
    std::map<std::string, std::string> m_headers;
};

} // namespace velmora
