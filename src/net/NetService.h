// CNetService: the engine's network and debugging services: the HTTP tags and their wait, the debug server, the
// debugger link and the save exchange (the unison tag).
#pragma once

#include "net/EngineDebugHost.h"
#include "net/HttpTags.h"
#include "net/NetLog.h"
#include "net/SaveExchangeFiles.h"
#include "script/EngineServices.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

class CLua;
class CProcessCommunication;
class CServerSocket;
class CStage;
class IClock;
class CVelmora;

class CNetService : public INetService, public INetLog {
public:
    // How long the end of the engine waits for the debugger to take the messages still queued and "EXIT".
    static constexpr std::uint64_t kExitFlushMs = 500;

    struct CSetup {
        CStage* stage = nullptr; // layers and image memory for the debug server
        CLua* lua = nullptr;     // POST /lua; null: no Lua, the answer is empty
        // The save files the unison tag exchanges (the save-data folder); null: saves are not available and the
        // tag says so.
        ISaveExchangeFiles* saveFiles = nullptr;
        // Where the debug server listens; loopback unless the game's settings choose another address.
        std::string serverAddress = "127.0.0.1";
        // The debugger link's object names (tests choose their own).
        std::string linkName;
        // Whether the machine has no usable IPv4 address (IPv4 literals then go through NAT64).
        bool offline = false;
    };

    // Time-outs measure the peer, so `clock` is real time, not a game clock that may be fixed.
    CNetService(CVelmora& engine, IClock& clock, CSetup setup);
    // Sends the debugger "EXIT" when a link exists, after what is still queued for it.
    ~CNetService() override;
    CNetService(const CNetService&) = delete;
    CNetService& operator=(const CNetService&) = delete;

    // httpget, httppost and unison.
    void Register();
    void SetLua(CLua* lua) { m_debugHost.SetLua(lua); }
    void SetSaveFiles(ISaveExchangeFiles* files) { m_saveFiles = files; }

    // INetService.
    void Frame() override;
    bool PollHttp() override { return m_http.PollWait(); }
    void OpenDebuggerLink() override;
    void StartDebugServer(std::uint16_t port, const std::string& root) override;

    // INetLog.
    void Log(int level, const std::string& text) override;

    CHttpTags& Http() { return m_http; }
    CServerSocket* Server() { return m_server.get(); }
    CProcessCommunication* Link() { return m_link.get(); }

private:
    void RunUnison(const CScriptBlock& block);

    CVelmora& m_engine;
    IClock& m_clock;
    CSetup m_setup;
    ISaveExchangeFiles* m_saveFiles;
    CHttpTags m_http;
    CEngineDebugHost m_debugHost;
    std::unique_ptr<CServerSocket> m_server;
    std::unique_ptr<CProcessCommunication> m_link;
};

} // namespace velmora
