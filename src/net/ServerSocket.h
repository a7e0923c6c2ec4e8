// CServerSocket: the debug server's listening socket and its table of connections, served once per frame.
#pragma once

#include "net/ActorFactory.h"
#include "net/NetLog.h"
#include "platform/TcpSocket.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace velmora {

class CServerSocket {
public:
    // Bounds on one Pump, so no client can hold a frame.
    static constexpr std::size_t kMaxConnections = 64;
    static constexpr std::size_t kMaxAcceptsPerPump = 8;
    static constexpr std::size_t kSendBudgetPerConnection = 256 * 1024;
    // A connection with this much unsent output is not read from until it drains.
    static constexpr std::size_t kMaxQueuedPerConnection = 4 * 1024 * 1024;

    struct CPumpStats {
        std::size_t accepted = 0;
        std::size_t closed = 0;
        std::size_t receivedBytes = 0;
        std::size_t sentBytes = 0;
    };

    // Listens on `address` (numeric, loopback unless the game's settings ask otherwise) and `port`.
    CServerSocket(std::shared_ptr<CActorFactory> factory, std::string address, std::uint16_t port, INetLog* log);
    ~CServerSocket();
    CServerSocket(const CServerSocket&) = delete;
    CServerSocket& operator=(const CServerSocket&) = delete;

    // Opens the listener when it is not open (retried every call after a failure), accepts, reads and sends.
    CPumpStats Pump(std::uint64_t nowMs);
    // Closes the listener and every connection.
    void CloseAll();

    bool IsListening() const { return m_listener != nullptr; }
    std::uint16_t BoundPort() const { return m_listener ? m_listener->BoundPort() : 0; }
    std::string BoundAddress() const { return m_listener ? m_listener->BoundAddress() : std::string(); }
    std::size_t ConnectionCount() const { return m_actors.size(); }

private:
    void Accept(std::uint64_t nowMs, CPumpStats& stats);
    // True when the actor is to be closed.
    bool Serve(CActor& actor, std::uint64_t nowMs, CPumpStats& stats);
    void EvictLeastActive();

    std::shared_ptr<CActorFactory> m_factory;
    std::string m_address;
    std::uint16_t m_port;
    INetLog* m_log;
    std::unique_ptr<ITcpListener> m_listener;
    std::string m_lastError;
    std::map<std::uint64_t, std::unique_ptr<CActor>> m_actors; // in the order they were accepted
    std::uint64_t m_nextId = 0;
};

} // namespace velmora
