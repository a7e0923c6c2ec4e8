// Non-blocking TCP server sockets: a listener and the connections it accepts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

enum class ESocketIo { kDone, kWouldBlock, kClosed, kError };

class ITcpConnection {
public:
    virtual ~ITcpConnection() = default;
    // Up to `capacity` bytes into `buffer`; kDone with outCount > 0, kClosed when the peer has closed.
    virtual ESocketIo Receive(void* buffer, std::size_t capacity, std::size_t& outCount) = 0;
    // As many of the bytes as the socket takes now; kDone with outCount > 0.
    virtual ESocketIo Send(const void* data, std::size_t length, std::size_t& outCount) = 0;
    // The peer's numeric address.
    virtual const std::string& PeerAddress() const = 0;
};

class ITcpListener {
public:
    virtual ~ITcpListener() = default;
    // A waiting connection, or null when none waits; outFailed is set when accepting failed.
    virtual std::unique_ptr<ITcpConnection> Accept(bool& outFailed) = 0;
    // The address and port actually bound (the port chosen by the system when 0 was asked for).
    virtual std::string BoundAddress() const = 0;
    virtual std::uint16_t BoundPort() const = 0;
};

// Listens on a numeric IPv4 or IPv6 address (or "localhost") and port, without blocking; null with the reason in
// outError when the address cannot be resolved, bound or listened on.
std::unique_ptr<ITcpListener> CreateTcpListener(const std::string& address, std::uint16_t port, std::string& outError);

// True when the numeric address is in 127.0.0.0/8, is ::1 or is an IPv4-mapped loopback address.
bool IsLoopbackAddress(const std::string& address);

} // namespace velmora
