// CDebugActorFactory: makes a CDebugActor for each connection of the debug server.
#pragma once

#include "net/ActorFactory.h"
#include "net/DebugActor.h"

namespace velmora {

class CDebugActorFactory : public CActorFactory {
public:
    // The host is held by reference, so it must outlive this factory and every actor it makes.
    CDebugActorFactory(IDebugHost& host, std::string documentRoot, bool loopbackOnly)
        : m_host(host), m_root(std::move(documentRoot)), m_loopbackOnly(loopbackOnly) {}

    // Every connection gets its own actor, and all of them share the one host, the same root and
    // the same loopback setting.
    std::unique_ptr<CActor> CreateActor(std::unique_ptr<ITcpConnection> connection, const std::string& peer) override {
        return std::make_unique<CDebugActor>(std::move(connection), peer, m_host, m_root, m_loopbackOnly);
    }

private:
    IDebugHost& m_host;
    std::string m_root;
    bool m_loopbackOnly;
};

} // namespace velmora
