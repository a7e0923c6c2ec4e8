// The debug server's request reader: method, path, version, header lines (with continuations) and a sized body.
#include "net/HttpRequestReader.h"

#include <algorithm>

namespace velmora {

namespace {

// The case change is ASCII-only, so the result does not depend on the C locale.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr std::size_t kMaxMethod = 16;

} // namespace

// EndHeaders stores keys in lower case, so the caller must pass a lower-case name.
const std::string* CHttpRequest::Header(const std::string& lowerName) const {
    const auto it = headers.find(lowerName);
    return it == headers.end() ? nullptr : &it->second;
}

CHttpRequestReader::EResult CHttpRequestReader::Reject(const char* status) {
    m_reject = status;
    return kReject;
}

// request -> method SP path SP version CRLF *(header CRLF) CRLF [body of content-length bytes, POST only]
CHttpRequestReader::EResult CHttpRequestReader::Feed(std::string_view bytes, std::size_t& outConsumed) {
    std::size_t i = 0;
    // Every exit reports how many bytes were taken; after a complete request, the rest of the
    // buffer is left for the next call.
    const auto done = [&](EResult result) {
        outConsumed = i;
        return result;
    };
    while (i < bytes.size()) {
        // Each request starts from a clean slate, including the byte counters that the limits
        // check.
        if (m_state == kFresh) {
            m_request = CHttpRequest();
            m_line.clear();
            m_headerLines.clear();
            m_lineBytes = m_headerBytes = m_expected = 0;
            m_sawCr = false;
            m_state = kMethod;
        }
        const char c = bytes[i];
        switch (m_state) {
        case kMethod:
        case kPath:
            ++i;
            // The request-line limit counts method, path and version bytes together, with
            // separators and the line end included.
            if (++m_lineBytes > m_limits.requestLine)
                return done(Reject("414 URI Too Long"));
            // A line end before the version, as in "GET /\r\n", ends the connection with no
            // answer.
            if (c == '\r' || c == '\n')
                return done(kClose);
            if (c != ' ') {
                std::string& field = m_state == kMethod ? m_request.method : m_request.path;
                // The method is upper-cased, so "post" is read as POST; the path keeps its case.
                field += m_state == kMethod ? Upper(c) : c;
                if (m_state == kMethod && field.size() > kMaxMethod)
                    return done(kClose);
                break;
            }
            if (m_state == kMethod) {
                if (m_request.method != "GET" && m_request.method != "POST")
                    return done(kClose);
                m_request.post = m_request.method == "POST";
                m_state = kPath;
            } else {
                m_state = kVersion;
            }
            break;
        case kVersion:
            ++i;
            if (++m_lineBytes > m_limits.requestLine)
                return done(Reject("414 URI Too Long"));
            // A CR must be followed by LF; a bare LF is also accepted as a line end.
            if (m_sawCr && c != '\n')
                return done(kClose);
            if (c == '\r') {
                m_sawCr = true;
            } else if (c == '\n') {
                m_sawCr = false;
                m_state = kHeaders;
            } else {
                m_request.version += c;
            }
            break;
        case kHeaders:
            ++i;
            // The header limit counts every byte of the header block across all lines, line ends
            // included.
            if (++m_headerBytes > m_limits.headerBytes)
                return done(Reject("431 Request Header Fields Too Large"));
            if (m_sawCr && c != '\n')
                return done(kClose);
            if (c == '\r') {
                m_sawCr = true;
                break;
            }
            if (c != '\n') {
                m_line += c;
                break;
            }
            m_sawCr = false;
            if (m_line.empty()) {
                const EResult result = EndHeaders();
                if (result != kNeedMore)
                    return done(result);
                break;
            }
            // A line starting with a space or tab continues the previous header: its leading
            // blanks are dropped and the rest is joined with no separator, so "X: a" followed by "
            // b" gives "X: ab". Before any header, such a line counts as a header line of its own.
            if ((m_line.front() == ' ' || m_line.front() == '\t') && !m_headerLines.empty()) {
                const std::size_t start = m_line.find_first_not_of(" \t");
                if (start != std::string::npos)
                    m_headerLines.back() += m_line.substr(start);
            } else {
                if (m_headerLines.size() >= m_limits.headerLines)
                    return done(Reject("431 Request Header Fields Too Large"));
                m_headerLines.push_back(std::move(m_line));
            }
            m_line.clear();
            break;
        case kBody: {
            // Takes at most what is still missing, so bytes of the next request stay unconsumed.
            const std::size_t take = std::min(bytes.size() - i, m_expected - m_request.body.size());
            m_request.body.append(bytes.substr(i, take));
            i += take;
            if (m_request.body.size() == m_expected) {
                m_state = kFresh;
                return done(kRequest);
            }
            break;
        }
        case kFresh:
            break;
        }
    }
    return done(kNeedMore);
}

CHttpRequestReader::EResult CHttpRequestReader::EndHeaders() {
    for (const std::string& line : m_headerLines) {
        // Lines without a colon are ignored, a repeated name keeps its last value, and trailing
        // blanks stay in the value.
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        for (char& c : name)
            c = Lower(c);
        const std::size_t start = line.find_first_not_of(" \t", colon + 1);
        m_request.headers[name] = start == std::string::npos ? std::string() : line.substr(start);
    }
    // The headers end a GET request; any body it declares is not read and gets parsed as the start
    // of the next request.
    if (!m_request.post) {
        m_state = kFresh;
        return kRequest;
    }
    const std::string* length = m_request.Header("content-length");
    // A POST without Content-Length is dropped without an answer.
    if (!length)
        return kClose;
    std::string digits = *length;
    while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t'))
        digits.pop_back();
    // At most 18 digits keeps the value below 10^18, so stoull cannot overflow; signs and any
    // other characters give 400.
    if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
        return Reject("400 Bad Request");
    m_expected = std::stoull(digits);
    if (m_expected > m_limits.body)
        return Reject("413 Content Too Large");
    m_request.body.reserve(m_expected);
    // A POST of length 0 is complete at once, with nothing left to read.
    if (m_expected == 0) {
        m_state = kFresh;
        return kRequest;
    }
    m_state = kBody;
    return kNeedMore;
}

} // namespace velmora
