// Status line and header lines of a response: the checks the client makes before it accepts a body.
#include "net/HttpResponseHead.h"
#include "net/HttpFailure.h"

namespace velmora {

namespace {

bool EndsWithCrLf(std::string_view line) {
    return line.size() >= 2 && line.substr(line.size() - 2) == "\r\n";
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

void CHttpResponseHead::Reset() {
    const bool get = m_get;
    *this = CHttpResponseHead();
    m_get = get;
}

bool CHttpResponseHead::IsRedirect() const {
    return m_get && m_complete && (m_status == 301 || m_status == 302 || m_status == 303 || m_status == 307) &&
           Find("location") != nullptr;
}

const std::string* CHttpResponseHead::Find(const std::string& lowerName) const {
    const auto it = m_headers.find(lowerName);
    return it == m_headers.end() ? nullptr : &it->second;
}

CHttpResponseHead::EFeed CHttpResponseHead::Fail(int step) {
    m_failureStep = step;
    return kFailed;
}

// status-line -> version SP code [SP reason] CRLF ; header -> name ":" *(SP / HTAB) value CRLF ; the head ends at CRLF
CHttpResponseHead::EFeed CHttpResponseHead::FeedLine(std::string_view line) {
    if (m_failureStep != 0)
        return kFailed;
    if (m_complete)
        Reset();
    if (!m_sawStatus) {
        if (!EndsWithCrLf(line))
            return Fail(kStepStatusLine);
        const std::size_t space = line.find(' ');
        int status = 0;
        if (space != std::string_view::npos) {
            for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9' && status < 100000; ++i)
                status = status * 10 + (line[i] - '0');
        }
        m_status = status;
        m_sawStatus = true;
        return kMore;
    }
    if (line == "\r\n" || line == "\n")
        return Finish();
    if (m_headersEnded)
        return kMore;
    if (!EndsWithCrLf(line))
        return Fail(kStepHeaderLine);
    const std::string_view content = line.substr(0, line.size() - 2);
    const std::size_t colon = content.find(':');
    if (colon == std::string_view::npos) {
        m_headersEnded = true;
        return kMore;
    }
    if (colon == 0)
        return Fail(kStepEmptyHeaderName);
    std::string name(content.substr(0, colon));
    for (char& c : name)
        c = Lower(c);
    std::size_t valueStart = colon + 1;
    while (valueStart < content.size() && (content[valueStart] == ' ' || content[valueStart] == '\t'))
        ++valueStart;
    m_headers[name] += content.substr(valueStart);
    return kMore;
}

CHttpResponseHead::EFeed CHttpResponseHead::Finish() {
    if (!m_sawStatus)
        return Fail(kStepStatusLine);
    // An interim answer (100 Continue) is followed by the real one.
    if (m_status >= 100 && m_status < 200) {
        Reset();
        return kMore;
    }
    m_complete = true;
    if (IsRedirect() || Find("content-length"))
        return kComplete;
    if (const std::string* encoding = Find("transfer-encoding")) {
        if (*encoding != "chunked")
            return Fail(kStepTransferEncoding);
        return kComplete;
    }
    // These statuses never carry a body, so they need no length.
    if (m_status == 204 || m_status == 304)
        return kComplete;
    return Fail(kStepNoLength);
}

} // namespace velmora
