// LuaSocket as Lua code uses it: require "socket" opens a TCP connection to a listener the test holds on loopback.
#include "FakeLuaServices.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::test {
namespace {

// A listening socket on 127.0.0.1 with a port the system chose.
class CLoopbackListener {
public:
    CLoopbackListener() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_socket, 1) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~CLoopbackListener() {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    CLoopbackListener(const CLoopbackListener&) = delete;
    CLoopbackListener& operator=(const CLoopbackListener&) = delete;

    int Port() const { return m_port; }

    // Accepts the connection that is waiting and reads until the peer closes it.
    std::string AcceptAndRead() const {
        const int peer = ::accept(m_socket, nullptr, nullptr);
        if (peer < 0)
            return "accept failed";
        std::string received;
        char buffer[256];
        for (ssize_t n; (n = ::read(peer, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(n));
        ::close(peer);
        return received;
    }

private:
    int m_socket = -1;
    int m_port = 0;
};

TEST(LuaSocket, RequireSocketConnectsToALoopbackListener) {
    CLoopbackListener listener;
    ASSERT_NE(listener.Port(), 0);
    CLuaFixture fx;
    // The connection completes in the listener's backlog, so Lua can send and close before the test accepts.
    ASSERT_FALSE(fx.Run("local socket = require 'socket'\n"
                        "local client = assert(socket.connect('127.0.0.1', " +
                        std::to_string(listener.Port()) +
                        "))\n"
                        "assert(client:send('hello from ' .. socket._VERSION .. '\\n'))\n"
                        "client:close()"))
        << fx.lua->Text();
    EXPECT_EQ(listener.AcceptAndRead().rfind("hello from LuaSocket ", 0), 0u);
}

TEST(LuaSocket, SocketErrorsAreLuaErrors) {
    CLuaFixture fx;
    EXPECT_TRUE(fx.Run("require('socket').connect()"));
    EXPECT_NE(fx.lua->Text().find("bad argument #1"), std::string::npos) << fx.lua->Text();
    // The state is sound afterwards.
    EXPECT_EQ(fx.Eval("type(require('socket').tcp)"), "\"function\"");
}

} // namespace
} // namespace velmora::test
