// CVelmoraHttp: turns an httpget or httppost tag into a request and a finished request into its result.
#pragma once

#include "net/HttpHost.h"
#include "net/HttpSocket.h"
#include "platform/Clock.h"

#include <cstdint>
#include <memory>

namespace velmora {

class CVelmoraHttp {
public:
    static constexpr std::uint64_t kDefaultTimeoutMs = 60000;

    // `offline` is IsOfflineAddress(LocalIPv4Address()) in the engine; IPv4 literals then go through NAT64.
    CVelmoraHttp(IHttpHost& host, IClock& clock, bool offline);

    // Starts the request a tag describes (httppost when `post`). True when a request is already in flight: the tag
    // then does nothing and the script waits for the earlier one. A request that cannot start ends at once with
    // its result.
    [[nodiscard]] bool BeginRequest(const THttpParams& params, bool post);
    // Advances the request; true when none is in flight (any more). The frame that ends a request answers false.
    bool PollRequest();
    // Drops the request in flight: no variables are written and no event handler runs.
    void CancelRequest() { m_socket.reset(); }
    bool InFlight() const { return m_socket != nullptr; }
    bool Offline() const { return m_offline; }
    // Certificates to trust for HTTPS instead of the system's.
    void SetCaFile(std::string path) { m_caFile = std::move(path); }

private:
    void CompleteRequest(int code, const std::string& text);
    void CompleteWithFailure(const CHttpFailure& failure);
    // Builds the body of an httppost; sets Content-Type in `headers`.
    std::string BuildPostBody(const THttpParams& params, std::map<std::string, std::string>& headers);

    IHttpHost& m_host;
    IClock& m_clock;
    bool m_offline;
    std::string m_caFile;
    std::unique_ptr<CHttpSocket> m_socket;
    std::string m_varnameCode;
    std::string m_varnameData;
};

// Reads the tag's timeout parameter (seconds, fractions allowed; 0 waits for ever); the default when absent or bad.
std::uint64_t TimeoutParameterMs(const THttpParams& params, std::uint64_t defaultMs);
// The part of a file name after its last separator ("\" or "/").
std::string FileLeaf(const std::string& name, int charCode);
// A message of the engine (UTF-8 source text) in the game's character code.
std::string EngineMessage(const std::string& utf8);

} // namespace velmora
