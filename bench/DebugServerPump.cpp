// Time of one debug-server poll: with the connection table full of silent clients, and with every client asking.
#include "net/DebugActorFactory.h"
#include "net/ServerSocket.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace velmora;

// Answers every host query with fixed values: one variable pair, "1000" for any variable name, a
// one-entry trace, and empty memory, layers and Lua results.
class CBenchHost : public IDebugHost {
public:
    std::vector<std::pair<std::string, std::string>> Variables() override { return {{"s.bgmvol", "1000"}}; }
    std::optional<std::string> Variable(const std::string&) override { return std::string("1000"); }
    std::vector<CDebugPosition> Trace() override { return {{"main.iet", 1}}; }
    CDebugMemory Memory() override { return {}; }
    CDebugLayer Layers() override { return {}; }
    void SaveFontCache(const std::string&) override {}
    std::string RunLua(const std::string&, const std::string*) override { return {}; }
};

// A server with `clients` connections accepted; the client sockets in outClients.
std::unique_ptr<CServerSocket> FullServer(CBenchHost& host, int clients, std::vector<int>& outClients,
                                          std::uint64_t& now) {
    auto server =
        std::make_unique<CServerSocket>(std::make_shared<CDebugActorFactory>(host, "", true), "127.0.0.1", 0, nullptr);
    server->Pump(now++);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(server->BoundPort());
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Each connect is blocking, because the socket is only made non-blocking after it succeeds; a
    // socket whose connect fails is closed and not counted in outClients.
    for (int i = 0; i < clients; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0) {
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
            outClients.push_back(fd);
        } else {
            ::close(fd);
        }
        // Pumping after each connect lets the server accept the new client before the next one
        // arrives; `now` goes up by one on every Pump.
        server->Pump(now++);
    }
    // Keeps pumping until the server holds as many connections as outClients, which can be fewer
    // than `clients`.
    while (server->ConnectionCount() < outClients.size())
        server->Pump(now++);
    return server;
}

void BM_PumpSilentClients(benchmark::State& state) {
    CBenchHost host;
    std::vector<int> clients;
    std::uint64_t now = 1;
    const auto server = FullServer(host, static_cast<int>(state.range(0)), clients, now);
    for (auto _ : state)
        benchmark::DoNotOptimize(server->Pump(now));
    for (const int fd : clients)
        ::close(fd);
}
BENCHMARK(BM_PumpSilentClients)->Arg(1)->Arg(64);

void BM_PumpEveryClientAsking(benchmark::State& state) {
    CBenchHost host;
    std::vector<int> clients;
    std::uint64_t now = 1;
    const auto server = FullServer(host, static_cast<int>(state.range(0)), clients, now);
    const std::string request = "GET /var/s.bgmvol HTTP/1.1\r\n\r\n";
    // 64 KiB buffer that takes in and throws away the replies to the previous iteration's
    // requests.
    char sink[65536];
    for (auto _ : state) {
        state.PauseTiming();
        for (const int fd : clients) {
            // Untimed: reads until recv returns 0 or fails (EAGAIN on an empty non-blocking
            // socket), then sends one request; MSG_NOSIGNAL stops a closed peer from raising
            // SIGPIPE.
            while (::recv(fd, sink, sizeof sink, 0) > 0) {
            }
            (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        }
        state.ResumeTiming();
        // Only this one Pump is timed, with all 64 requests waiting.
        benchmark::DoNotOptimize(server->Pump(now));
    }
    for (const int fd : clients)
        ::close(fd);
}
BENCHMARK(BM_PumpEveryClientAsking)->Arg(64);

} // namespace
