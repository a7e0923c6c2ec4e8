// TCP listener and connections over POSIX sockets, all non-blocking.
#include "platform/TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora {

namespace {

void SetNonBlocking(int fd) {
    // Adds O_NONBLOCK while keeping the other status flags.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// The numeric flags keep getnameinfo from doing DNS or service lookups; on failure it returns an
// empty string and leaves *outPort unchanged.
std::string NumericAddress(const sockaddr* address, socklen_t length, std::uint16_t* outPort = nullptr) {
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    if (::getnameinfo(address, length, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV))
        return {};
    if (outPort)
        *outPort = static_cast<std::uint16_t>(std::atoi(service));
    return host;
}

bool WouldBlock(int error) {
    // EINTR counts as try-again-later as well, so an interrupted call is not reported as an error.
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

class CPosixConnection : public ITcpConnection {
public:
    CPosixConnection(int fd, std::string peer) : m_fd(fd), m_peer(std::move(peer)) {}
    // Shutdown before close ends the connection for the peer in both directions.
    ~CPosixConnection() override {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
    }
    CPosixConnection(const CPosixConnection&) = delete;
    CPosixConnection& operator=(const CPosixConnection&) = delete;

    ESocketIo Receive(void* buffer, std::size_t capacity, std::size_t& outCount) override {
        outCount = 0;
        const ssize_t n = ::recv(m_fd, buffer, capacity, 0);
        if (n > 0) {
            outCount = static_cast<std::size_t>(n);
            return ESocketIo::kDone;
        }
        // recv returning 0 means the peer closed its side in order.
        if (n == 0)
            return ESocketIo::kClosed;
        return WouldBlock(errno) ? ESocketIo::kWouldBlock : ESocketIo::kError;
    }

    ESocketIo Send(const void* data, std::size_t length, std::size_t& outCount) override {
        outCount = 0;
        // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE, reported as kError, instead
        // of raising SIGPIPE.
        const ssize_t n = ::send(m_fd, data, length, MSG_NOSIGNAL);
        if (n >= 0) {
            outCount = static_cast<std::size_t>(n);
            // Zero bytes sent is reported as kWouldBlock, not kDone.
            return n > 0 ? ESocketIo::kDone : ESocketIo::kWouldBlock;
        }
        return WouldBlock(errno) ? ESocketIo::kWouldBlock : ESocketIo::kError;
    }

    const std::string& PeerAddress() const override { return m_peer; }

private:
    int m_fd;
    std::string m_peer;
};

class CPosixListener : public ITcpListener {
public:
    explicit CPosixListener(int fd) : m_fd(fd) {
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        // getsockname gives the real address and port, which differ from the request when port 0
        // asked the system to pick one.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0)
            m_address = NumericAddress(reinterpret_cast<sockaddr*>(&bound), length, &m_port);
    }
    ~CPosixListener() override { ::close(m_fd); }
    CPosixListener(const CPosixListener&) = delete;
    CPosixListener& operator=(const CPosixListener&) = delete;

    std::unique_ptr<ITcpConnection> Accept(bool& outFailed) override {
        outFailed = false;
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        // accept4 makes the new socket non-blocking and close-on-exec in the same call.
        const int fd = ::accept4(m_fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // A connection reset while it waited is not a failure of the listener.
            outFailed = !WouldBlock(errno) && errno != ECONNABORTED && errno != EPROTO;
            return nullptr;
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return std::make_unique<CPosixConnection>(fd, NumericAddress(reinterpret_cast<sockaddr*>(&peer), length));
    }

    std::string BoundAddress() const override { return m_address; }
    std::uint16_t BoundPort() const override { return m_port; }

private:
    int m_fd;
    std::string m_address;
    std::uint16_t m_port = 0;
};

} // namespace

std::unique_ptr<ITcpListener> CreateTcpListener(const std::string& address, std::uint16_t port, std::string& outError) {
    addrinfo hints{};
    // AF_UNSPEC lets the address resolve to IPv4 or IPv6; entries are tried in order until one
    // listens.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int error = ::getaddrinfo(address.c_str(), service.c_str(), &hints, &found)) {
        outError = "cannot resolve " + address + ": " + ::gai_strerror(error);
        return nullptr;
    }
    std::unique_ptr<ITcpListener> listener;
    // outError keeps the message of the last failed entry even when a later one succeeds, so
    // callers must test the result, not the text.
    for (const addrinfo* entry = found; entry && !listener; entry = entry->ai_next) {
        const int fd = ::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
        if (fd < 0) {
            outError = std::string("socket: ") + std::strerror(errno);
            continue;
        }
        const int on = 1;
        // SO_REUSEADDR allows rebinding a port whose old connections are still in TIME_WAIT; the
        // linger setting with l_onoff zero keeps the default close behaviour.
        const linger off{0, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        SetNonBlocking(fd);
        // A backlog of 128 pending connections waits for Accept.
        if (::bind(fd, entry->ai_addr, entry->ai_addrlen) != 0 || ::listen(fd, 128) != 0) {
            outError = "cannot listen on " + address + " port " + service + ": " + std::strerror(errno);
            ::close(fd);
            continue;
        }
        listener = std::make_unique<CPosixListener>(fd);
    }
    ::freeaddrinfo(found);
    return listener;
}

bool IsLoopbackAddress(const std::string& address) {
    in_addr v4{};
    if (::inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6))
            return true;
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    // Only the exact name localhost is recognised; no lookup is made.
    return address == "localhost";
}

} // namespace velmora
