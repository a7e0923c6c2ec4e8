// CHttpActor: a debug-server connection that reads HTTP requests and writes HTTP responses.
#pragma once

#include "net/Actor.h"
#include "net/HttpRequestReader.h"

#include <map>
#include <string>

namespace velmora {

class CHttpActor : public CActor {
public:
    // A request whose head is not complete this long after its first byte is answered 408 and closed.
    static constexpr std::uint64_t kRequestDeadlineMs = 10000;

    using CHeaders = std::map<std::string, std::string>;

    CHttpActor(std::unique_ptr<ITcpConnection> connection, std::string peerAddress,
               const CHttpRequestReader::CLimits& limits = {});

    [[nodiscard]] bool OnData(const char* bytes, std::size_t length) override;
    [[nodiscard]] bool Tick(std::uint64_t nowMs) override;

    void RespondOk(std::string_view body) { RespondPlain("200 OK", body, true); }
    // Status line, Date, Connection, Content-Length, the extra headers in name order (Content-Type: text/html
    // unless one names a content type), an empty line and the body.
    void Respond(const std::string& status, std::string_view body, bool keepAlive, const CHeaders& headers);
    void RespondPlain(const std::string& status, std::string_view body, bool keepAlive) {
        Respond(status, body, keepAlive, {});
    }

protected:
    virtual void OnGet(const CHttpRequest& request) = 0;
    virtual void OnPost(const CHttpRequest& request) = 0;

private:
    CHttpRequestReader m_reader;
    std::uint64_t m_now = 0;
    std::uint64_t m_requestStart = 0;
    bool m_wasInProgress = false;
};

// "Sun, 06 Nov 1994 08:49:37 GMT" for a time in seconds since 1970.
std::string HttpDate(std::int64_t unixSeconds);

} // namespace velmora
