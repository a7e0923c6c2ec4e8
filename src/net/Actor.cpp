// The debug server's base connection.
#include "net/Actor.h"

#include <algorithm>

namespace velmora {

// m_lastActivity starts at 0, and Tick measures idle time from it until Touch is called.
CActor::CActor(std::unique_ptr<ITcpConnection> connection, std::string peerAddress)
    : m_connection(std::move(connection)), m_peer(std::move(peerAddress)) {}

CActor::~CActor() = default;

bool CActor::OnData(const char* bytes, std::size_t length) {
    // The bytes are queued back unchanged, and returning false keeps the connection open.
    Queue(std::string(bytes, length));
    return false;
}

bool CActor::Tick(std::uint64_t nowMs) {
    // For example, with a last activity at 1000 and now at 31000, the difference is 30000, which
    // reaches kIdleMs and closes the connection.
    return nowMs - m_lastActivity >= kIdleMs;
}

void CActor::Queue(std::string bytes) {
    // Empty strings are never queued, so HasOutput means real bytes are waiting and the front
    // entry in Flush is never empty.
    if (bytes.empty())
        return;
    m_queuedBytes += bytes.size();
    m_queue.push_back(std::move(bytes));
}

std::string CActor::PendingOutput() const {
    std::string out;
    for (std::size_t i = 0; i < m_queue.size(); ++i)
        out += i == 0 ? m_queue[i].substr(m_frontSent) : m_queue[i];
    return out;
}

ESocketIo CActor::Flush(std::size_t budget, std::size_t& outSent) {
    outSent = 0;
    // Without a connection nothing is sent and the queue stays intact, which is what PendingOutput
    // reads.
    if (!m_connection)
        return ESocketIo::kWouldBlock;
    while (!m_queue.empty() && outSent < budget) {
        const std::string& front = m_queue.front();
        // For example, with a 10-byte front entry of which 4 bytes are sent and 3 bytes of budget
        // left, this sends min(6, 3) = 3 bytes.
        const std::size_t length = std::min(front.size() - m_frontSent, budget - outSent);
        std::size_t sent = 0;
        const ESocketIo result = m_connection->Send(front.data() + m_frontSent, length, sent);
        // Any result other than kDone is returned at once; outSent still counts what earlier
        // iterations sent.
        if (result != ESocketIo::kDone)
            return result;
        outSent += sent;
        m_frontSent += sent;
        m_queuedBytes -= sent;
        // Once the front entry is fully sent it is dropped and the offset resets for the next one.
        if (m_frontSent == front.size()) {
            m_queue.pop_front();
            m_frontSent = 0;
        }
    }
    return ESocketIo::kDone;
}

ESocketIo CActor::Receive(char* buffer, std::size_t capacity, std::size_t& outCount) {
    outCount = 0;
    return m_connection ? m_connection->Receive(buffer, capacity, outCount) : ESocketIo::kWouldBlock;
}

} // namespace velmora
