// CProcessCommunication: the debugger link, one message at a time through a named shared block and two signals.
#pragma once

#include "platform/SharedMemory.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

class CProcessCommunication {
public:
    static constexpr const char* kBaseName = "Velmora_Debug";
    enum ERole : int { kSender = 0, kAnswerer = 1 };

    // Opens "<base>_map", "<base>_server" (raised by the sender) and "<base>_client" (raised by the answerer);
    // the other side creates them. Without all three the link stays unconnected and does nothing.
    explicit CProcessCommunication(int role, const std::string& baseName = kBaseName);
    virtual ~CProcessCommunication();
    CProcessCommunication(const CProcessCommunication&) = delete;
    CProcessCommunication& operator=(const CProcessCommunication&) = delete;

    // Keep in this order.
    // Answering role: a request arrived; the handler may replace the message to answer with.
    virtual void OnRequest(std::string& inOutMessage);
    // Sending role: the answer to the last message.
    virtual void OnReply(std::string_view message);

    // Sends at once when nothing is awaited or queued, else queues a copy. A message larger than the block is sent
    // in pieces. True on failure: unconnected, the answering role, or a block too small for any byte.
    [[nodiscard]] bool Send(const void* bytes, std::size_t length);
    // Once per frame; true when unconnected or when sending a queued message failed.
    [[nodiscard]] bool Poll();

    bool IsConnected() const { return m_connected; }
    bool AwaitingReply() const { return m_awaitingReply; }
    std::size_t QueuedMessages() const { return m_queue.size(); }

private:
    [[nodiscard]] bool Write(const std::string& message);
    // The message in the block; true when it cannot be read.
    [[nodiscard]] bool ReadBlock(std::string& outMessage);

    int m_role;
    std::unique_ptr<ISharedMemory> m_memory;
    std::unique_ptr<INamedSignal> m_request;
    std::unique_ptr<INamedSignal> m_reply;
    bool m_connected = false;
    bool m_awaitingReply = false;
    std::deque<std::string> m_queue;
};

} // namespace velmora
