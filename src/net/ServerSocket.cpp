// The debug server's poll: bounded work per frame, idle and stuck connections closed.
#include "net/ServerSocket.h"

namespace velmora {

// The listener is not opened here. The first Pump opens it, so a port that is busy at start-up is
// retried each frame instead of failing construction.
CServerSocket::CServerSocket(std::shared_ptr<CActorFactory> factory, std::string address, std::uint16_t port,
                             INetLog* log)
    : m_factory(std::move(factory)), m_address(std::move(address)), m_port(port), m_log(log) {}

CServerSocket::~CServerSocket() {
    CloseAll();
}

// Connections are dropped before the listener. Both come back only through later Pump calls.
void CServerSocket::CloseAll() {
    m_actors.clear();
    m_listener.reset();
}

CServerSocket::CPumpStats CServerSocket::Pump(std::uint64_t nowMs) {
    CPumpStats stats;
    if (!m_listener) {
        std::string error;
        m_listener = CreateTcpListener(m_address, m_port, error);
        if (!m_listener) {
            // Said once, not every frame it is retried.
            if (m_log && error != m_lastError)
                m_log->Log(1, "debug server: " + error);
            // Remembering the error stops the same message from being logged every frame while the
            // retry keeps failing.
            m_lastError = error;
            return stats;
        }
        // Cleared once listening, so the same failure is reported again if it recurs after a later
        // close.
        m_lastError.clear();
        if (m_log)
            m_log->Log(3, "debug server: listening on " + m_listener->BoundAddress() + " port " +
                              std::to_string(m_listener->BoundPort()));
    }
    Accept(nowMs, stats);
    // erase returns the next iterator, so closing an actor mid-walk keeps the loop valid. Each
    // actor is served once per Pump.
    for (auto it = m_actors.begin(); it != m_actors.end();) {
        if (Serve(*it->second, nowMs, stats)) {
            it = m_actors.erase(it);
            ++stats.closed;
        } else {
            ++it;
        }
    }
    return stats;
}

void CServerSocket::Accept(std::uint64_t nowMs, CPumpStats& stats) {
    // At most kMaxAcceptsPerPump (8) new connections per call. The m_listener test ends the loop
    // once CloseAll has dropped it.
    for (std::size_t i = 0; i < kMaxAcceptsPerPump && m_listener; ++i) {
        bool failed = false;
        std::unique_ptr<ITcpConnection> connection = m_listener->Accept(failed);
        // A failing listener closes everything, existing connections included. The next Pump then
        // reopens it.
        if (failed) {
            if (m_log)
                m_log->Log(1, "debug server: accepting a connection failed");
            CloseAll();
            return;
        }
        // No connection returned means none is pending this frame.
        if (!connection)
            return;
        // At 64 connections the least recently active one is closed to make room, so the table
        // never grows past kMaxConnections.
        if (m_actors.size() >= kMaxConnections)
            EvictLeastActive();
        const std::string peer = connection->PeerAddress();
        std::unique_ptr<CActor> actor = m_factory->CreateActor(std::move(connection), peer);
        // Stamped at once so the newcomer is not itself the idlest one evicted next.
        actor->Touch(nowMs);
        // Ids only increase, so the map keeps accept order.
        m_actors.emplace(m_nextId++, std::move(actor));
        ++stats.accepted;
    }
}

void CServerSocket::EvictLeastActive() {
    auto oldest = m_actors.begin();
    for (auto it = m_actors.begin(); it != m_actors.end(); ++it) {
        // Strict less-than keeps the earliest accepted of equally idle actors.
        if (it->second->LastActivity() < oldest->second->LastActivity())
            oldest = it;
    }
    // Guards the empty table, where begin equals end.
    if (oldest != m_actors.end())
        m_actors.erase(oldest);
}

bool CServerSocket::Serve(CActor& actor, std::uint64_t nowMs, CPumpStats& stats) {
    // An actor that asks to close, or whose Tick answers true, is closed before any reading or
    // writing.
    if (actor.ShouldClose() || actor.Tick(nowMs))
        return true;
    // Reading pauses while the actor is closing after its reply or holds 4 MiB or more unsent. A
    // client that never reads therefore cannot grow its queue without bound. Reading resumes once
    // Flush drains it below the limit.
    if (!actor.ClosingAfterSending() && actor.QueuedBytes() < kMaxQueuedPerConnection) {
        char buffer[CActor::kReceiveSize];
        std::size_t count = 0;
        // One Receive per Pump, of at most kReceiveSize - 1 bytes.
        switch (actor.Receive(buffer, sizeof buffer - 1, count)) {
        case ESocketIo::kDone:
            stats.receivedBytes += count;
            // Only traffic that moves bytes refreshes the activity time that eviction compares.
            actor.Touch(nowMs);
            if (actor.OnData(buffer, count))
                return true;
            break;
        case ESocketIo::kWouldBlock:
            break;
        case ESocketIo::kClosed:
        case ESocketIo::kError:
            return true;
        }
    }
    if (actor.HasOutput()) {
        std::size_t sent = 0;
        // Sends at most 256 KiB per connection per Pump, so one large reply cannot take the whole
        // frame.
        const ESocketIo result = actor.Flush(kSendBudgetPerConnection, sent);
        if (result == ESocketIo::kError || result == ESocketIo::kClosed)
            return true;
        if (sent > 0) {
            stats.sentBytes += sent;
            actor.Touch(nowMs);
        }
    }
    // A closing actor is kept until its output is fully sent, then closed.
    return actor.ClosingAfterSending() && !actor.HasOutput();
}

} // namespace velmora
