// The debugger link: length-prefixed messages in a shared block, each acknowledged before the next is written.
#include "net/ProcessCommunication.h"
#include "net/LinkMessage.h"

namespace velmora {

CProcessCommunication::CProcessCommunication(int role, const std::string& baseName) : m_role(role) {
    m_memory = OpenSharedMemory(baseName + "_map");
    m_request = OpenNamedSignal(baseName + "_server");
    m_reply = OpenNamedSignal(baseName + "_client");
    // Any one of the three objects missing leaves the link unconnected, and Send and Poll then
    // fail without touching it.
    m_connected = m_memory && m_request && m_reply;
}

CProcessCommunication::~CProcessCommunication() = default;

void CProcessCommunication::OnRequest(std::string&) {}

void CProcessCommunication::OnReply(std::string_view) {}

bool CProcessCommunication::Send(const void* bytes, std::size_t length) {
    if (!m_connected || m_role != kSender)
        return true;
    const std::size_t size = m_memory->Size();
    if (size <= kLinkLengthBytes)
        return true;
    // Each write holds at most this many message bytes: with a 1028-byte block a 2500-byte message
    // goes out as 1024 bytes now, then 1024 and 452 queued.
    const std::size_t capacity = size - kLinkLengthBytes;
    const std::string_view message(static_cast<const char*>(bytes), length);
    // Queued messages go first, so the other side sees the log in the order it was written.
    const bool sendNow = !m_awaitingReply && m_queue.empty();
    std::size_t offset = 0;
    if (sendNow) {
        const std::string first(message.substr(0, capacity));
        // If the first write fails nothing is queued and the whole message is reported as failed.
        if (Write(first))
            return true;
        offset = first.size();
    }
    for (; offset < length; offset += capacity)
        m_queue.emplace_back(message.substr(offset, capacity));
    return false;
}

bool CProcessCommunication::Write(const std::string& message) {
    if (m_memory->Write(0, EncodeLinkMessage(message).data(), kLinkLengthBytes + message.size()))
        return true;
    // The request is raised only after the block is written, so the answerer never reads a
    // half-written message.
    m_request->Raise();
    m_awaitingReply = true;
    return false;
}

bool CProcessCommunication::ReadBlock(std::string& outMessage) {
    char header[kLinkLengthBytes];
    std::size_t length = 0;
    if (m_memory->Read(0, header, sizeof header) || DecodeLinkLength(std::string_view(header, sizeof header), length))
        return true;
    const std::size_t size = m_memory->Size();
    if (size < kLinkLengthBytes || length > size - kLinkLengthBytes)
        return true;
    outMessage.assign(length, '\0');
    return m_memory->Read(kLinkLengthBytes, outMessage.data(), length);
}

bool CProcessCommunication::Poll() {
    if (!m_connected)
        return true;
    if (m_role == kSender) {
        if (m_awaitingReply) {
            if (m_reply->TryTake()) {
                std::string answer;
                if (!ReadBlock(answer))
                    OnReply(answer);
                // Cleared even when the answer could not be read, so one bad answer does not stall
                // the queue.
                m_awaitingReply = false;
            }
        } else if (!m_queue.empty()) {
            const std::string front = std::move(m_queue.front());
            m_queue.pop_front();
            if (Write(front))
                return true;
        }
        return false;
    }
    if (m_request->TryTake()) {
        std::string message;
        if (ReadBlock(message))
            message.clear();
        OnRequest(message);
        const std::size_t size = m_memory->Size();
        // A handler's answer longer than the block is cut to fit behind the length field.
        if (size > kLinkLengthBytes && message.size() > size - kLinkLengthBytes)
            message.resize(size - kLinkLengthBytes);
        (void)m_memory->Write(0, EncodeLinkMessage(message).data(), kLinkLengthBytes + message.size());
        m_reply->Raise();
    }
    return false;
}

} // namespace velmora
