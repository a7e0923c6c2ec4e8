// Child processes and clocks for the network tests.
#include "NetTestSupport.h"

#include "support/TestData.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

// The current process environment, handed unchanged to each spawned child by posix_spawnp.
extern char** environ;

namespace velmora::test {

// Starts argv[0], looked up in PATH when it has no slash, with its standard output on a pipe whose
// read end this object keeps. When pipe() fails both m_pid and m_out stay -1; when only the spawn
// fails, m_out is still the read end and Started() answers false.
CChildProcess::CChildProcess(const std::vector<std::string>& argv) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child only: the pipe's write end becomes standard output and the
    // read end is closed there.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // posix_spawnp wants mutable char* words, so the arguments are copied and pointed into; the
    // copies must outlive the spawn call, and the array ends in nullptr.
    std::vector<std::string> words = argv;
    std::vector<char*> args;
    for (std::string& word : words)
        args.push_back(word.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // With the parent's write end closed, the read end reports end of file once the child, and
    // anything it handed the pipe on to, has exited.
    m_out = pipeFds[0];
}

// Unless ReadUntilExit already reaped it, the child gets SIGTERM and the destructor blocks until
// it is gone; after reaping, the pid no longer belongs to this child, so it is not signalled
// again.
CChildProcess::~CChildProcess() {
    if (m_pid > 0 && !m_reaped) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    if (m_out >= 0)
        ::close(m_out);
}

// Lines already buffered by an earlier read are returned first without waiting; one read can bring
// several lines, and the rest stay in m_buffer. Example: a buffer of "PORT 8000\nab" gives "PORT
// 8000" and keeps "ab". A partial line at end of file is never returned here.
bool CChildProcess::ReadLine(std::string& outLine, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (const std::size_t end = m_buffer.find('\n'); end != std::string::npos) {
            outLine = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return true;
        }
        // The remaining time is recomputed on every pass, so several partial reads share one
        // deadline rather than each getting timeoutMs.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || m_out < 0)
            return false;
        pollfd entry{m_out, POLLIN, 0};
        if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buffer[4096];
        const ssize_t got = ::read(m_out, buffer, sizeof buffer);
        // Zero means end of file: the child closed its output, so no further line can come.
        if (got <= 0)
            return false;
        m_buffer.append(buffer, static_cast<std::size_t>(got));
    }
}

// Reads in 20 ms poll slices and checks for exit only when a slice brought no data, so output is
// drained before the exit is noticed. On time-out the child stays unreaped and the destructor
// kills it; outStatus stays -1 then, and also when a signal ended the child.
std::string CChildProcess::ReadUntilExit(int timeoutMs, bool& outExited, int& outStatus) {
    outExited = false;
    outStatus = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd entry{m_out, POLLIN, 0};
        // After the child exits, poll reports the hang-up and read gives 0, which falls through to
        // waitpid.
        if (::poll(&entry, 1, 20) > 0) {
            char buffer[4096];
            const ssize_t got = ::read(m_out, buffer, sizeof buffer);
            if (got > 0) {
                m_buffer.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
        }
        int status = 0;
        // WNOHANG keeps this from blocking while the child still runs.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_reaped = true;
            outExited = WIFEXITED(status);
            outStatus = outExited ? WEXITSTATUS(status) : -1;
            // What it wrote just before exiting.
            char buffer[4096];
            // Blocking reads until end of file collect whatever remained in the pipe after the
            // exit.
            for (ssize_t got; (got = ::read(m_out, buffer, sizeof buffer)) > 0;)
                m_buffer.append(buffer, static_cast<std::size_t>(got));
            break;
        }
    }
    // Returns the buffer and leaves it empty, including any text that ReadLine had buffered but
    // not returned.
    return std::exchange(m_buffer, {});
}

// The argument list is built in a lambda because m_process must be constructed in the initializer
// list, before the body runs. /usr/bin/python3 is used when it is executable, otherwise python3 is
// found through PATH; with a certificate the server also gets --tls, the certificate and the key.
CTestServer::CTestServer(const std::string& certificate, const std::string& key)
    : m_process([&] {
          // Debian's interpreter when it is there: a version manager's shim in PATH costs a second per start.
          const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
          std::vector<std::string> argv{python, (SourceRoot() / "tests/net/http_test_server.py").string()};
          if (!certificate.empty())
              argv.insert(argv.end(), {"--tls", certificate, key});
          return argv;
      }()) {
    // Waits up to 10 s for the server's first line; "PORT 43125" gives m_port 43125, the text
    // after the five characters "PORT ". Any other first line, or none, leaves m_port 0, so
    // Running() is false.
    std::string line;
    if (m_process.ReadLine(line, 10000) && line.starts_with("PORT "))
        m_port = std::stoi(line.substr(5));
}

std::string CTestServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// Counts from steady_clock's unspecified epoch, so only differences between readings mean
// anything.
std::uint64_t CSteadyClock::Milliseconds() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Blocks the calling thread for real time.
void CSteadyClock::Sleep(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A timeoutMs of zero or less never calls step and returns false. The 1 ms sleep keeps the loop
// from spinning; the actual number of calls depends on the scheduler.
bool PollUntil(const std::function<bool()>& step, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (step())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Tries up to 200 candidate ports, each bound on loopback and closed again at once; returns 0 when
// every bind fails.
int UnusedDebugPort() {
    // Ports the system hands out lie above the debug tag's range; try ports in it until one is free.
    for (int attempt = 0; attempt < 200; ++attempt) {
        // Candidates depend on the pid, so separate test processes start at different ports.
        // Example: pid 100, attempt 0 gives 791900 % 20000 = 11900, port 31900; attempt 1 adds
        // 131, port 32031.
        const int port = 20000 + (::getpid() * 7919 + attempt * 131) % 20000;
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        // The socket is closed right after the test bind, so the port is left for the caller to
        // bind.
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (free)
            return port;
    }
    return 0;
}

// Binding to port 0 lets the kernel choose a free port, which getsockname then reads back; the
// result is 0 when either call fails.
int UnusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// The whole request goes out in one send call; when connect fails or send sends less, nothing is
// read and the result is empty.
std::string Fetch(int port, const std::string& request, const char* address) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The 5 s receive time-out makes a silent server end the read loop with recv failing instead
    // of blocking forever.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address, &target.sin_addr);
    std::string got;
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[65536];
        for (;;) {
            // Reading stops once the header end is present and the body holds Content-Length
            // bytes. Example: a header end at offset 40 and "Content-Length: 5" need got.size() >=
            // 40 + 4 + 5 = 49. Without that header the length counts as 0, so reading stops right
            // after the headers.
            const std::size_t head = got.find("\r\n\r\n");
            if (head != std::string::npos) {
                const std::size_t at = got.find("Content-Length: ");
                // 16 is the length of "Content-Length: "; std::stoul reads the digits after it and
                // stops at the line end. The header name must match exactly, case included.
                const std::size_t length = at == std::string::npos ? 0 : std::stoul(got.substr(at + 16));
                if (got.size() >= head + 4 + length)
                    break;
            }
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            // Zero is the server closing; a negative result includes the receive time-out.
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return got;
}

} // namespace velmora::test
