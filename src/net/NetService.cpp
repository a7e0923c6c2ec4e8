// The engine's network and debugging services.
#include "net/NetService.h"

#include "net/DebugActorFactory.h"
#include "net/ProcessCommunication.h"
#include "net/SaveExchange.h"
#include "net/ServerSocket.h"
#include "platform/Clock.h"
#include "platform/TcpSocket.h"
#include "script/TagParams.h"
#include "script/Velmora.h"

namespace velmora {

CNetService::CNetService(CVelmora& engine, IClock& clock, CSetup setup)
    : m_engine(engine), m_clock(clock), m_setup(std::move(setup)), m_saveFiles(m_setup.saveFiles),
      m_http(engine.TagContext(), m_clock, m_setup.offline), m_debugHost(engine, m_setup.stage, m_setup.lua) {}

CNetService::~CNetService() {
    if (m_link) {
        // The debugger is told the engine has gone, with the ending zero byte.
        static constexpr char kExit[] = "EXIT";
        if (m_link->Send(kExit, sizeof kExit))
            return;
        // What still waits for the debugger's answers would be lost with the link: a listening debugger gets a
        // moment to take it, a silent one cannot hold the exit for long.
        const std::uint64_t deadline = m_clock.Milliseconds() + kExitFlushMs;
        while (m_link->QueuedMessages() > 0 && m_clock.Milliseconds() < deadline) {
            if (m_link->Poll())
                break;
            m_clock.Sleep(1);
        }
    }
}

void CNetService::Register() {
    m_http.Register();
    m_engine.Tags().Add("unison", {"server", "appname", "id", "pass", "file", "timeout"},
                        [this](const CScriptBlock& block, bool) { RunUnison(block); });
}

void CNetService::Frame() {
    CEngineLog& log = m_engine.EngineLog();
    if (log.Mode() == CEngineLog::kModeLink) {
        // A run that starts in debug mode 2 (system.ini or -debugmode) has a link as the debug tag would make.
        OpenDebuggerLink();
        std::string text = log.TakeLinkBuffer();
        if (!text.empty())
            (void)m_link->Send(text.c_str(), text.size() + 1);
    }
    if (m_link)
        (void)m_link->Poll();
    if (m_server)
        (void)m_server->Pump(m_clock.Milliseconds());
}

void CNetService::OpenDebuggerLink() {
    if (m_link)
        return;
    m_link = m_setup.linkName.empty()
                 ? std::make_unique<CProcessCommunication>(CProcessCommunication::kSender)
                 : std::make_unique<CProcessCommunication>(CProcessCommunication::kSender, m_setup.linkName);
}

void CNetService::StartDebugServer(std::uint16_t port, const std::string& root) {
    // The old server closes its listener and every connection before the new one binds the port.
    m_server.reset();
    const bool loopbackOnly = IsLoopbackAddress(m_setup.serverAddress);
    m_server = std::make_unique<CServerSocket>(std::make_shared<CDebugActorFactory>(m_debugHost, root, loopbackOnly),
                                               m_setup.serverAddress, port, this);
    (void)m_server->Pump(m_clock.Milliseconds());
    if (!m_server->IsListening())
        m_engine.Log(1, "デバッグサーバーを %s のポート %u で起動できませんでした。", m_setup.serverAddress.c_str(),
                     static_cast<unsigned>(port));
}

void CNetService::Log(int level, const std::string& text) {
    if (m_engine.IsReported(level))
        m_engine.LogText(level, text);
}

void CNetService::RunUnison(const CScriptBlock& block) {
    if (!m_saveFiles) {
        m_engine.Error(1, block, "セーブデータが利用できないため、実行できません。");
        return;
    }
    CSaveExchange exchange(*m_saveFiles, m_clock, this);
    std::string message;
    if (exchange.Run(block.Params(), message)) {
        m_engine.Error(1, block, "%s", message.c_str());
        m_engine.Variables().SetString("s.result", message);
    }
}

} // namespace velmora
