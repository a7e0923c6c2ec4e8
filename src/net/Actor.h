// CActor: one connection of the debug server; receives bytes, queues answers and sends them without blocking.
#pragma once

#include "platform/TcpSocket.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace velmora {

class CActor {
public:
    static constexpr std::size_t kReceiveSize = 4096;
    // A connection that neither sends nor receives for this long is closed.
    static constexpr std::uint64_t kIdleMs = 30000;

    // `connection` may be null (the actor then only collects what it would send).
    CActor(std::unique_ptr<ITcpConnection> connection, std::string peerAddress);
    virtual ~CActor();
    CActor(const CActor&) = delete;
    CActor& operator=(const CActor&) = delete;

    // Keep in this order; subclasses add theirs after Tick.
    // Bytes received; true closes the connection. This base class echoes them.
    [[nodiscard]] virtual bool OnData(const char* bytes, std::size_t length);
    virtual bool ShouldClose() { return false; }
    // Called every poll with the time; true closes the connection at once. This base class closes idle ones.
    [[nodiscard]] virtual bool Tick(std::uint64_t nowMs);

    void Queue(std::string bytes);
    bool HasOutput() const { return !m_queue.empty(); }
    std::size_t QueuedBytes() const { return m_queuedBytes; }
    // Everything still waiting to be sent, joined (for tests and tools that have no socket).
    std::string PendingOutput() const;
    // Sends from the queue until the socket is full or `budget` bytes went out.
    ESocketIo Flush(std::size_t budget, std::size_t& outSent);
    ESocketIo Receive(char* buffer, std::size_t capacity, std::size_t& outCount);

    // The connection ends once the queue is empty; nothing more is read from it.
    void CloseAfterSending() { m_closeAfterSending = true; }
    bool ClosingAfterSending() const { return m_closeAfterSending; }
    const std::string& PeerAddress() const { return m_peer; }
    void Touch(std::uint64_t nowMs) { m_lastActivity = nowMs; }
    std::uint64_t LastActivity() const { return m_lastActivity; }

private:
    std::unique_ptr<ITcpConnection> m_connection;
    std::string m_peer;
    std::deque<std::string> m_queue;
    std::size_t m_frontSent = 0;
    std::size_t m_queuedBytes = 0;
    bool m_closeAfterSending = false;
    std::uint64_t m_lastActivity = 0;
};

} // namespace velmora
