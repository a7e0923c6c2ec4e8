// CDebugActor: the debug server's routes (variables, trace, memory, glyph cache, layers, static files, Lua).
#pragma once

#include "net/DebugHost.h"
#include "net/HttpActor.h"

namespace velmora {

class CDebugActor : public CHttpActor {
public:
    // `loopbackOnly`: the server listens on a loopback address, so requests must name a loopback host.
    CDebugActor(std::unique_ptr<ITcpConnection> connection, std::string peerAddress, IDebugHost& host,
                std::string documentRoot, bool loopbackOnly);

protected:
    void OnGet(const CHttpRequest& request) override;
    void OnPost(const CHttpRequest& request) override;

private:
    // True when the request was refused (and answered 403).
    bool Refused(const CHttpRequest& request);
    void RespondText(std::string_view text);
    void RespondJson(const std::string& json);
    void ServeStatic(const std::string& path);

    IDebugHost& m_host;
    std::string m_root;
    bool m_loopbackOnly;
};

// The answers of the routes, also used by tests and tools.
std::string VariablesJson(const std::vector<std::pair<std::string, std::string>>& variables, int charCode);
std::string TraceText(const std::vector<CDebugPosition>& trace);
std::string MemoryText(const CDebugMemory& memory);
// {"position":..., "callstack":[...], "memory":{...}} for the debug page.
std::string StateJson(const std::vector<CDebugPosition>& trace, const CDebugMemory& memory, int charCode);
std::string LayersJson(const CDebugLayer& root, int charCode);
// The Content-Type of a static file, from its extension; empty leaves the default (text/html).
std::string StaticContentType(const std::string& name);

} // namespace velmora
