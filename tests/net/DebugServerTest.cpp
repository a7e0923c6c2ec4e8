// The debug server on real loopback sockets: where it listens, keep-alive, hostile clients and many connections.
#include "FakeDebugHost.h"

#include "net/DebugActorFactory.h"
#include "net/ServerSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora {
namespace {

// A client socket to address:port, non-blocking once connected; -1 when the connection was refused.
int Connect(const char* address, int port, bool wait = true) {
    // The descriptor returned by socket is not checked.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address, &target.sin_addr);
    // With wait false the socket turns non-blocking before connect, so connect returns at once
    // with EINPROGRESS and the handshake finishes later; with wait true, connect blocks until the
    // connection is accepted or refused.
    if (!wait)
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
    // EINPROGRESS counts as a pending success; any other error closes the socket and gives -1.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    // Either way the socket is non-blocking here, so recv in Exchange returns EAGAIN instead of
    // blocking.
    return fd;
}

// Loops over partial sends and stops silently on an error or a zero-byte send; MSG_NOSIGNAL keeps
// a peer that has closed from raising SIGPIPE.
void SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

class DebugServer : public ::testing::Test {
protected:
    void Start(const std::string& address = "127.0.0.1") {
        // Port 0 lets the system choose a free port, which the tests read back with BoundPort; the
        // factory gets the fake host, an empty string and true as they stand.
        m_server = std::make_unique<CServerSocket>(std::make_shared<CDebugActorFactory>(m_host, "", true), address, 0,
                                                   nullptr);
        // One pump at the fixture's start time is needed before the server reports that it
        // listens.
        m_server->Pump(m_now);
        ASSERT_TRUE(m_server->IsListening());
    }

    // Pumps (one frame per millisecond of test time) until `fd` has delivered a whole answer or was closed, for
    // at most `frames` frames; the bytes it delivered, and whether it was closed.
    std::string Exchange(int fd, bool& outClosed, int frames = 2000) {
        std::string got;
        outClosed = false;
        for (int i = 0; i < frames; ++i) {
            Pump();
            char buffer[65536];
            // The socket is non-blocking, so a frame without data gives -1 with EAGAIN rather than
            // a wait.
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0)
                got.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                outClosed = true;
                break;
            }
            // Stops once the head is complete and the body has Content-Length bytes; for example,
            // a head ending at index 60 with "Content-Length: 4" needs 68 bytes. stoul reads the
            // digits right after the 16-character label, and an answer without that header runs
            // until close or until the frames run out.
            const std::size_t head = got.find("\r\n\r\n");
            const std::size_t length = got.find("Content-Length: ");
            if (head != std::string::npos && length != std::string::npos &&
                got.size() >= head + 4 + std::stoul(got.substr(length + 16)))
                break;
            ::usleep(200);
        }
        return got;
    }

    CServerSocket::CPumpStats Pump() {
        // Each pump advances test time by 1 ms; the post-increment means this pump sees the old
        // value.
        const CServerSocket::CPumpStats stats = m_server->Pump(m_now++);
        // Every pump checks the server's limits: accepts per pump, open connections, and the bytes
        // received and sent against the per-connection budgets.
        EXPECT_LE(stats.accepted, CServerSocket::kMaxAcceptsPerPump);
        EXPECT_LE(m_server->ConnectionCount(), CServerSocket::kMaxConnections);
        EXPECT_LE(stats.receivedBytes, CServerSocket::kMaxConnections * CActor::kReceiveSize);
        EXPECT_LE(stats.sentBytes, CServerSocket::kMaxConnections * CServerSocket::kSendBudgetPerConnection);
        return stats;
    }

    test::CFakeDebugHost m_host;
    std::unique_ptr<CServerSocket> m_server;
    // Starts at 1000, so the slow-client test can read elapsed test time as m_now - 1000.
    std::uint64_t m_now = 1000;
};

TEST_F(DebugServer, ListensOnLoopbackOnlyByDefault) {
    Start();
    EXPECT_EQ(m_server->BoundAddress(), "127.0.0.1");
    const int port = m_server->BoundPort();
    EXPECT_EQ(Connect("127.0.0.2", port), -1) << "bound to every address";
    const int fd = Connect("127.0.0.1", port);
    ASSERT_GE(fd, 0);
    SendAll(fd, "GET /var/s.bgmvol HTTP/1.1\r\n\r\n");
    bool closed = false;
    // The body is the fake host's value of s.bgmvol.
    EXPECT_TRUE(Exchange(fd, closed).ends_with("\r\n\r\n1000"));
    ::close(fd);
}

TEST_F(DebugServer, ListensWhereTheSettingsAsk) {
    Start("127.0.0.2");
    EXPECT_EQ(m_server->BoundAddress(), "127.0.0.2");
    EXPECT_EQ(Connect("127.0.0.1", m_server->BoundPort()), -1);
    const int fd = Connect("127.0.0.2", m_server->BoundPort());
    ASSERT_GE(fd, 0);
    SendAll(fd, "GET /var/s.bgmvol HTTP/1.1\r\n\r\n");
    bool closed = false;
    EXPECT_TRUE(Exchange(fd, closed).ends_with("1000"));
    ::close(fd);
}

TEST_F(DebugServer, ConnectionOutlivesItsAnswersUntilTheClientCloses) {
    Start();
    const int fd = Connect("127.0.0.1", m_server->BoundPort());
    ASSERT_GE(fd, 0);
    // A variable that exists and one that does not are both asked on the same socket, and neither
    // answer closes it.
    for (const char* name : {"s.bgmvol", "nosuch"}) {
        SendAll(fd, std::string("GET /var/") + name + " HTTP/1.1\r\n\r\n");
        bool closed = false;
        const std::string answer = Exchange(fd, closed);
        EXPECT_FALSE(closed);
        EXPECT_NE(answer.find("Connection: close"), std::string::npos);
    }
    // Both answers came over the one connection the server still holds.
    EXPECT_EQ(m_server->ConnectionCount(), 1u);
    ::close(fd);
    // After the client closes, the server must notice within 50 pumps and drop its side.
    for (int i = 0; i < 50 && m_server->ConnectionCount() > 0; ++i)
        Pump();
    EXPECT_EQ(m_server->ConnectionCount(), 0u);
}

TEST_F(DebugServer, HostileRequestsAreAnsweredOrClosed) {
    Start();
    std::string garbage;
    // Each byte is (i * 7919) % 255 + 1, which lies in 1..255, so the garbage holds no zero byte;
    // for example, i = 1 gives 15.
    for (int i = 0; i < 3000; ++i)
        garbage += static_cast<char>((i * 7919) % 255 + 1);
    // Each case has a request and either the start of the expected status line or an empty string,
    // meaning the server must close without sending anything.
    const struct {
        std::string request;
        const char* answer; // status line start, or "" for a close without answer
    } cases[] = {
        {"GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 414"},
        {"GET / HTTP/1.1\r\nX: " + std::string(40000, 'b') + "\r\n\r\n", "HTTP/1.1 431"},
        {"POST /lua HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n", "HTTP/1.1 413"},
        {"GET /../../../../etc/passwd HTTP/1.1\r\n\r\n", "HTTP/1.1 404"},
        {"GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\n\r\n", "HTTP/1.1 404"},
        {garbage, ""},
        {std::string("GET /var\0/x HTTP/1.1\r\n\r\n", 25), ""},
        {"DELETE /var HTTP/1.1\r\n\r\n", ""},
        {"POST /lua HTTP/1.1\r\n\r\nprint(1)", ""},
    };
    // Each case gets a fresh connection, so one bad request cannot affect the next.
    for (const auto& c : cases) {
        const int fd = Connect("127.0.0.1", m_server->BoundPort());
        ASSERT_GE(fd, 0);
        SendAll(fd, c.request);
        bool closed = false;
        const std::string answer = Exchange(fd, closed);
        // A non-empty expectation is checked as a prefix of the answer; an empty one requires a
        // close with no bytes received.
        if (*c.answer) {
            EXPECT_TRUE(answer.starts_with(c.answer)) << c.request.substr(0, 40) << " -> " << answer.substr(0, 40);
        } else {
            EXPECT_TRUE(closed) << c.request.substr(0, 40);
            EXPECT_EQ(answer, "") << c.request.substr(0, 40);
        }
        ::close(fd);
    }
    // None of the requests may reach Lua, including both POSTs to /lua.
    EXPECT_TRUE(m_host.luaCalls.empty());
}

TEST_F(DebugServer, SlowAndSilentClientsAreCutOff) {
    Start();
    const int slow = Connect("127.0.0.1", m_server->BoundPort());
    const int silent = Connect("127.0.0.1", m_server->BoundPort());
    ASSERT_GE(slow, 0);
    ASSERT_GE(silent, 0);
    // The X-Slow header line never gets its line end, so the head can never be complete.
    const std::string request = "GET /var HTTP/1.1\r\nX-Slow: ";
    std::string got;
    bool slowClosed = false;
    // One byte every 50 ms of engine time: the head is never finished within the deadline.
    for (int frame = 0; frame < 40000 && !slowClosed; ++frame) {
        // Every 50 frames sends the next character of the request, and an 'a' once the request
        // text runs out.
        if (frame % 50 == 0)
            SendAll(slow, frame / 50 < static_cast<int>(request.size()) ? request.substr(frame / 50, 1) : "a");
        Pump();
        char buffer[4096];
        const ssize_t n = ::recv(slow, buffer, sizeof buffer, 0);
        if (n > 0)
            got.append(buffer, static_cast<std::size_t>(n));
        // Only an orderly close ends the loop; recv errors such as EAGAIN are ignored here.
        slowClosed = n == 0;
    }
    // The server must answer 408 and then close.
    EXPECT_TRUE(got.starts_with("HTTP/1.1 408")) << got;
    EXPECT_TRUE(slowClosed);
    // The cutoff must come within the request deadline plus 1000 ms of test time, counted from the
    // fixture's start at 1000.
    EXPECT_LE(m_now - 1000, CHttpActor::kRequestDeadlineMs + 1000);
    // The silent one goes once it has been idle long enough.
    for (std::uint64_t end = m_now + CActor::kIdleMs; m_now < end && m_server->ConnectionCount() > 0;)
        Pump();
    // Moving 10 ms past the idle period and pumping once more makes sure the limit has been
    // passed.
    m_now += 10;
    Pump();
    EXPECT_EQ(m_server->ConnectionCount(), 0u);
    char byte;
    // A zero from recv shows the server closed the silent socket.
    EXPECT_EQ(::recv(silent, &byte, 1, 0), 0);
    ::close(slow);
    ::close(silent);
}

TEST_F(DebugServer, ManyConnectionsNeverCrowdOutANewClient) {
    Start();
    std::vector<int> crowd;
    for (int i = 0; i < 1000; ++i) {
        // Non-blocking connects never stall when the server's backlog is full; refused attempts
        // are skipped.
        const int fd = Connect("127.0.0.1", m_server->BoundPort(), false);
        if (fd >= 0)
            crowd.push_back(fd);
        // Pumping every tenth connect lets the server accept while the crowd builds up, at most
        // kMaxAcceptsPerPump each time.
        if (i % 10 == 0)
            Pump();
    }
    for (int i = 0; i < 300; ++i)
        Pump();
    // The server must hold exactly its cap, no more.
    EXPECT_EQ(m_server->ConnectionCount(), CServerSocket::kMaxConnections);
    // The new client connects while the server goes on serving, as a browser would beside a running game.
    const int fd = Connect("127.0.0.1", m_server->BoundPort(), false);
    ASSERT_GE(fd, 0);
    bool connected = false;
    // Pumps for up to 50000 frames with 100 µs sleeps; the connection counts as made once poll
    // shows the socket writable and SO_ERROR is zero.
    for (int i = 0; i < 50000 && !connected; ++i) {
        Pump();
        pollfd entry{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        connected =
            ::poll(&entry, 1, 0) > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        ::usleep(100);
    }
    ASSERT_TRUE(connected);
    SendAll(fd, "GET /var/s.bgmvol HTTP/1.1\r\n\r\n");
    bool closed = false;
    // A longer frame limit of 20000 is allowed here than Exchange's default.
    EXPECT_TRUE(Exchange(fd, closed, 20000).ends_with("1000"));
    ::close(fd);
    // The crowd is closed only after the new client's answer, so the server was full the whole
    // time.
    for (const int client : crowd)
        ::close(client);
}

} // namespace
} // namespace velmora
