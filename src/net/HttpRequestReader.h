// CHttpRequestReader: reads HTTP requests from a connection's bytes, within fixed bounds.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct CHttpRequest {
    std::string method; // upper case: GET or POST
    bool post = false;
    std::string path;
    std::string version;
    std::map<std::string, std::string> headers; // lower-case names
    std::string body;

    const std::string* Header(const std::string& lowerName) const;
};

class CHttpRequestReader {
public:
    struct CLimits {
        std::size_t requestLine = 8192; // method, path and version
        std::size_t headerBytes = 16384;
        std::size_t headerLines = 100;
        std::size_t body = 1 << 20;
    };
    enum EResult {
        kNeedMore, // every byte consumed, no request complete yet
        kRequest,  // Request() is complete; bytes after it are still to be fed
        kClose,    // malformed: close the connection without an answer
        kReject,   // too large or unreadable: answer RejectStatus() and close
    };

    CHttpRequestReader() = default;
    explicit CHttpRequestReader(const CLimits& limits) : m_limits(limits) {}

    // Consumes bytes until a request is complete or the bytes run out; outConsumed says how many were used.
    EResult Feed(std::string_view bytes, std::size_t& outConsumed);
    const CHttpRequest& Request() const { return m_request; }
    // "414 URI Too Long", "431 Request Header Fields Too Large", "413 Content Too Large" or "400 Bad Request".
    const std::string& RejectStatus() const { return m_reject; }
    // True between the first byte of a request and its end.
    bool InProgress() const { return m_state != kFresh; }

private:
    enum EState { kFresh, kMethod, kPath, kVersion, kHeaders, kBody };

    EResult Reject(const char* status);
    EResult EndHeaders();

    CLimits m_limits;
    EState m_state = kFresh;
    CHttpRequest m_request;
    std::size_t m_lineBytes = 0;
    std::size_t m_headerBytes = 0;
    bool m_sawCr = false;
    std::string m_line;
    std::vector<std::string> m_headerLines;
    std::size_t m_expected = 0;
    std::string m_reject;
};

} // namespace velmora
