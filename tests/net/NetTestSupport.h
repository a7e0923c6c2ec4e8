// Helpers of the network tests: child processes with a piped standard output, a real clock, polling with a deadline.
#pragma once

#include "platform/Clock.h"

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace velmora::test {

// A child process whose standard output the test reads; killed (SIGTERM) and reaped when destroyed.
class CChildProcess {
public:
    explicit CChildProcess(const std::vector<std::string>& argv);
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    // One line of its output (without the line end), waiting at most `timeoutMs`; false on time-out or end.
    bool ReadLine(std::string& outLine, int timeoutMs);
    // Everything it writes until it exits or `timeoutMs` passes; outExited tells which, outStatus its exit status.
    std::string ReadUntilExit(int timeoutMs, bool& outExited, int& outStatus);

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
    bool m_reaped = false;
};

// The Python test server of tests/net on a free loopback port.
class CTestServer {
public:
    // With a certificate and key it speaks HTTPS.
    explicit CTestServer(const std::string& certificate = {}, const std::string& key = {});
    bool Running() const { return m_port != 0; }
    int Port() const { return m_port; }
    std::string Url(const std::string& path) const;

private:
    CChildProcess m_process;
    int m_port = 0;
};

class CSteadyClock : public IClock {
public:
    std::uint64_t Milliseconds() override;
    void Sleep(std::uint32_t ms) override;
};

// Calls `step` every millisecond until it answers true or `timeoutMs` passes; true when it answered true.
bool PollUntil(const std::function<bool()>& step, int timeoutMs = 10000);

// A port on 127.0.0.1 that nothing listens on (bound once and released).
int UnusedPort();
// A free port on 127.0.0.1 that the debug tag takes (1024 to 49151).
int UnusedDebugPort();

// One HTTP exchange with a blocking client: the status line, the headers and the body (by Content-Length); empty when
// the server closed or did not answer within 5 s.
std::string Fetch(int port, const std::string& request, const char* address = "127.0.0.1");

} // namespace velmora::test
