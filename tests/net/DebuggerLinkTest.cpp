// The debugger link: framing, acknowledgement and order in one process, and velmora-tool debug-listen as the
// receiving side.
#include "NetTestSupport.h"

#include "net/LinkMessage.h"
#include "net/ProcessCommunication.h"
#include "platform/SharedMemory.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace velmora {
namespace {

// Adding the process id keeps the named objects of parallel test runs apart.
std::string UniqueBase(const char* what) {
    return std::string("VelmoraTest_") + what + "_" + std::to_string(::getpid());
}

// The named objects of one link, created as the debugger creates them and removed at the end of the test.
class CLinkObjects {
public:
    // Errors from creating the objects are ignored here; Created reports whether all three exist.
    CLinkObjects(const std::string& base, std::size_t size) : m_base(base) {
        std::string error;
        m_memory = CreateSharedMemory(base + "_map", size, error);
        m_request = CreateNamedSignal(base + "_server", error);
        m_reply = CreateNamedSignal(base + "_client", error);
    }
    // All three names are removed even if creating one of them failed.
    ~CLinkObjects() {
        RemoveSharedMemory(m_base + "_map");
        RemoveNamedSignal(m_base + "_server");
        RemoveNamedSignal(m_base + "_client");
    }
    bool Created() const { return m_memory && m_request && m_reply; }

private:
    std::string m_base;
    std::unique_ptr<ISharedMemory> m_memory;
    std::unique_ptr<INamedSignal> m_request;
    std::unique_ptr<INamedSignal> m_reply;
};

class CRecordingAnswerer : public CProcessCommunication {
public:
    explicit CRecordingAnswerer(const std::string& base) : CProcessCommunication(kAnswerer, base) {}
    // Records each request, then overwrites the message in place with "ack", which becomes the
    // reply.
    void OnRequest(std::string& inOutMessage) override {
        received.push_back(inOutMessage);
        inOutMessage = "ack";
    }
    std::vector<std::string> received;
};

class CRecordingSender : public CProcessCommunication {
public:
    explicit CRecordingSender(const std::string& base) : CProcessCommunication(kSender, base) {}
    void OnReply(std::string_view message) override { replies.emplace_back(message); }
    std::vector<std::string> replies;
};

TEST(LinkMessage, FramesWithALittleEndianLength) {
    // The length is 4 bytes, little endian; the literal's embedded zero ends the string, so only
    // EXIT is framed, with length 4. In the next check, 300 is 0x012c, which gives the bytes 2c 01
    // 00 00.
    EXPECT_EQ(EncodeLinkMessage("EXIT\0"), std::string("\x04\0\0\0EXIT", 8));
    EXPECT_EQ(EncodeLinkMessage(std::string(300, 'x')).substr(0, 4), std::string("\x2c\x01\0\0", 4));
    // Each case has a block, whether decoding reports failure, and the expected message; bytes
    // past the stated length are ignored, and a length past the block's end, or a block shorter
    // than 4 bytes, fails.
    const struct {
        std::string block;
        bool fails;
        std::string message;
    } cases[] = {
        {std::string("\x05\0\0\0EXIT\0", 9), false, std::string("EXIT\0", 5)},
        {std::string("\x02\0\0\0abcdef", 10), false, "ab"},
        {std::string("\0\0\0\0", 4), false, ""},
        {std::string("\x07\0\0\0abc", 7), true, ""},
        {std::string("\xff\xff\xff\xff", 4), true, ""},
        {std::string("\x01\0", 2), true, ""},
    };
    for (const auto& c : cases) {
        // The "stale" start shows that decoding overwrites the output in every case, failures
        // included, where it is left empty.
        std::string message = "stale";
        EXPECT_EQ(DecodeLinkMessage(c.block, message), c.fails);
        EXPECT_EQ(message, c.message);
    }
}

TEST(DebuggerLink, WithoutADebuggerNothingHappensAndNothingBlocks) {
    // No objects exist under this name, so the link cannot connect.
    CProcessCommunication link(CProcessCommunication::kSender, UniqueBase("absent"));
    EXPECT_FALSE(link.IsConnected());
    // With no debugger present, Send and Poll return true, where a connected sender gets false.
    EXPECT_TRUE(link.Send("log\0", 4));
    EXPECT_TRUE(link.Poll());
}

TEST(DebuggerLink, MessagesArriveInOrderOneAcknowledgementAtATime) {
    const std::string base = UniqueBase("order");
    // The 16-byte block is small so that a 30-byte message must be split.
    const CLinkObjects objects(base, 16);
    ASSERT_TRUE(objects.Created());
    CRecordingSender sender(base);
    CRecordingAnswerer answerer(base);
    ASSERT_TRUE(sender.IsConnected());
    ASSERT_TRUE(answerer.IsConnected());
    // The answering side refuses to send, which shows as true.
    EXPECT_TRUE(answerer.Send("x", 1)) << "the answering side does not send";

    // False means the message was accepted, and it goes out at once because nothing is waiting.
    ASSERT_FALSE(sender.Send("first", 5));
    EXPECT_TRUE(sender.AwaitingReply());
    // The block holds 12 bytes of message: the long one goes in three pieces, after the one already queued.
    ASSERT_FALSE(sender.Send("second", 6));
    ASSERT_FALSE(sender.Send("abcdefghijklmnopqrstuvwxyz0123", 30));
    // "first" has already gone out, so the four queued items are "second" and the three pieces of
    // the 30 bytes: 12, 12 and 6.
    EXPECT_EQ(sender.QueuedMessages(), 4u);
    // A debugger that never answers: everything waits, nothing is lost.
    for (int i = 0; i < 5; ++i)
        ASSERT_FALSE(sender.Poll());
    EXPECT_EQ(sender.QueuedMessages(), 4u);

    // Alternating polls lets the answerer take one message and acknowledge it, then lets the
    // sender take the acknowledgement and send the next, until all five have gone.
    for (int frame = 0; frame < 20; ++frame) {
        ASSERT_FALSE(answerer.Poll());
        ASSERT_FALSE(sender.Poll());
    }
    EXPECT_EQ(answerer.received,
              (std::vector<std::string>{"first", "second", "abcdefghijkl", "mnopqrstuvwx", "yz0123"}));
    // Exactly one acknowledgement comes back for each message and each piece.
    EXPECT_EQ(sender.replies, std::vector<std::string>(5, "ack"));
    EXPECT_EQ(sender.QueuedMessages(), 0u);
    EXPECT_FALSE(sender.AwaitingReply());
}

TEST(DebuggerLink, DebugListenPrintsWhatTheEngineSends) {
    const std::string base = UniqueBase("listen");
    // Runs the tool's debug-listen command under the test's unique name.
    test::CChildProcess tool({(test::BinaryRoot() / "velmora-tool").string(), "debug-listen", "--name", base});
    ASSERT_TRUE(tool.Started());
    std::unique_ptr<CProcessCommunication> link;
    // Keeps making new links until the tool has created the named objects.
    ASSERT_TRUE(test::PollUntil([&] {
        link = std::make_unique<CProcessCommunication>(CProcessCommunication::kSender, base);
        return link->IsConnected();
    }));
    // The sizes include each text's ending zero byte; for example, the first line has 20
    // characters and is sent as 21 bytes.
    const std::string frames[] = {std::string("[main.iet(3)] start\n", 21),
                                  std::string("  nested line\nsecond line\n", 27), std::string("EXIT", 5)};
    for (const std::string& text : frames)
        ASSERT_FALSE(link->Send(text.data(), text.size()));
    // Polls until every frame is delivered and acknowledged; any Poll that returns true fails the
    // test.
    ASSERT_TRUE(test::PollUntil([&] {
        EXPECT_FALSE(link->Poll());
        return link->QueuedMessages() == 0 && !link->AwaitingReply();
    }));
    bool exited = false;
    int status = -1;
    // Waits at most 10 s for the tool to exit.
    const std::string printed = tool.ReadUntilExit(10000, exited, status);
    EXPECT_TRUE(exited);
    EXPECT_EQ(status, 0);
    // The tool prints each frame's text without its zero byte, and the final EXIT is followed by a
    // newline.
    EXPECT_EQ(printed, "[main.iet(3)] start\n  nested line\nsecond line\nEXIT\n");
    // The tool removes its objects when it ends.
    EXPECT_FALSE(CProcessCommunication(CProcessCommunication::kSender, base).IsConnected());
}

} // namespace
} // namespace velmora
