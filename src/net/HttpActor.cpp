// HTTP on top of a debug-server connection: requests in, responses out.
#include "net/HttpActor.h"

#include <cstdio>
#include <ctime>

namespace velmora {

CHttpActor::CHttpActor(std::unique_ptr<ITcpConnection> connection, std::string peerAddress,
                       const CHttpRequestReader::CLimits& limits)
    : CActor(std::move(connection), std::move(peerAddress)), m_reader(limits) {}

// The first tick that sees the reader mid-request records the start, and a later tick at least
// 10000 ms on answers 408 and stops. For example, a request started at 5000 times out at the tick
// of 15000. Once the connection is closing the check is skipped, so 408 is sent only once.
bool CHttpActor::Tick(std::uint64_t nowMs) {
    m_now = nowMs;
    if (!m_reader.InProgress()) {
        m_wasInProgress = false;
    } else if (!m_wasInProgress) {
        m_wasInProgress = true;
        m_requestStart = nowMs;
    } else if (!ClosingAfterSending() && nowMs - m_requestStart >= kRequestDeadlineMs) {
        RespondPlain("408 Request Timeout", "408 Request Timeout", false);
        CloseAfterSending();
        return false;
    }
    return CActor::Tick(nowMs);
}

bool CHttpActor::OnData(const char* bytes, std::size_t length) {
    if (ClosingAfterSending())
        return false;
    // No request holds a zero byte: what comes before it is served, then the connection ends.
    std::string_view rest(bytes, length);
    // Everything from the first zero byte on is dropped; substr with npos keeps the whole buffer
    // when there is no zero byte.
    const bool zeroByte = rest.find('\0') != std::string_view::npos;
    rest = rest.substr(0, rest.find('\0'));
    // The loop lets several pipelined requests in one buffer each be answered in turn.
    while (!rest.empty()) {
        // Data arriving between ticks starts the deadline at the last tick's time.
        if (!m_wasInProgress) {
            m_wasInProgress = true;
            m_requestStart = m_now;
        }
        std::size_t used = 0;
        const CHttpRequestReader::EResult result = m_reader.Feed(rest, used);
        rest.remove_prefix(used);
        switch (result) {
        case CHttpRequestReader::kNeedMore:
            rest = {};
            break;
        // Only this path returns true, and it sends no response.
        case CHttpRequestReader::kClose:
            return true;
        case CHttpRequestReader::kReject:
            RespondPlain(m_reader.RejectStatus(), m_reader.RejectStatus(), false);
            CloseAfterSending();
            return false;
        case CHttpRequestReader::kRequest:
            m_wasInProgress = false;
            if (m_reader.Request().post)
                OnPost(m_reader.Request());
            else
                OnGet(m_reader.Request());
            // A handler that chose to close stops the loop, and any later pipelined bytes stay
            // unread.
            if (ClosingAfterSending())
                return false;
            break;
        }
    }
    // The bytes before the zero byte were served, and only then is CloseAfterSending requested.
    if (zeroByte)
        CloseAfterSending();
    return false;
}

std::string HttpDate(std::int64_t unixSeconds) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[64];
    // The modulo keeps each index inside its name table.
    std::snprintf(text, sizeof text, "%s, %02d %s %d %02d:%02d:%02d GMT", kDays[utc.tm_wday % 7], utc.tm_mday,
                  kMonths[utc.tm_mon % 12], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

void CHttpActor::Respond(const std::string& status, std::string_view body, bool keepAlive, const CHeaders& headers) {
    std::string response = "HTTP/1.1 " + status + "\r\nDate: " + HttpDate(std::time(nullptr)) +
                           "\r\nConnection: " + (keepAlive ? "Keep-Alive" : "close") +
                           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    bool hasType = false;
    for (const auto& [name, value] : headers) {
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        // The name is compared lower-cased, so "Content-Type" and "CONTENT-TYPE" both suppress the
        // default type.
        hasType = hasType || lower == "content-type";
        response += name + ": " + value + "\r\n";
    }
    if (!hasType)
        response += "Content-Type: text/html\r\n";
    response += "\r\n";
    response += body;
    Queue(std::move(response));
}

} // namespace velmora
