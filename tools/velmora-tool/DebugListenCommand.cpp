// velmora-tool debug-listen: the receiving end of the engine's debugger link (debug mode 2); prints what it sends.
#include "Command.h"

#include "net/ProcessCommunication.h"
#include "platform/SharedMemory.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace velmora::tool {

namespace {

constexpr const char* kUsage = "usage: velmora-tool debug-listen [--name BASE] [--size BYTES]";
constexpr std::size_t kDefaultSize = 65536;

// Written only by the signal handler and read by the poll loop; a volatile sig_atomic_t is the
// type a handler may set.
volatile std::sig_atomic_t g_stop = 0;

void OnStopSignal(int) {
    g_stop = 1;
}

class CListener : public CProcessCommunication {
public:
    // Joins the link as the answering side, under the same base name the objects were created
    // with.
    explicit CListener(const std::string& base) : CProcessCommunication(kAnswerer, base) {}

    void OnRequest(std::string& inOutMessage) override {
        // The engine sends text ended by a zero byte; a long text arrives in pieces without one.
        const std::string_view text = std::string_view(inOutMessage).substr(0, inOutMessage.find('\0'));
        // A piece without a zero byte is written whole and without a newline, so a long text sent
        // in pieces comes out as one text.
        std::fwrite(text.data(), 1, text.size(), stdout);
        // Only a text that is exactly EXIT counts; it gets a newline, and Exited() then ends the
        // poll loop.
        if (text == "EXIT") {
            std::fputc('\n', stdout);
            m_exited = true;
        }
        // Flushed after every piece so the output appears as it arrives, even when stdout is a
        // pipe.
        std::fflush(stdout);
        inOutMessage.clear();
    }

    bool Exited() const { return m_exited; }

private:
    bool m_exited = false;
};

// Removes the named objects when the listener ends, however it ends.
struct CNamedObjects {
    std::string base;
    // The names here must match the three names RunDebugListen creates.
    ~CNamedObjects() {
        RemoveSharedMemory(base + "_map");
        RemoveNamedSignal(base + "_server");
        RemoveNamedSignal(base + "_client");
    }
};

} // namespace

int RunDebugListen(const TArguments& arguments) {
    COptions options;
    std::string error;
    if (ParseOptions(arguments, {"--name", "--size"}, options, error))
        return Fail(error);
    if (!options.positional.empty())
        return Fail(kUsage);
    std::string base = CProcessCommunication::kBaseName;
    std::size_t size = kDefaultSize;
    for (const auto& [name, value] : options.values) {
        if (name == "--name") {
            // The base becomes part of every object name, so an empty base or one containing a
            // slash is refused.
            if (value.empty() || value.find('/') != std::string::npos)
                return Fail("--name must be a word without slashes");
            base = value;
        } else {
            char* end = nullptr;
            // The whole value must be decimal digits (end must reach the terminator); the allowed
            // range is 16 to 64 << 20, which is 67108864 bytes.
            const unsigned long long bytes = std::strtoull(value.c_str(), &end, 10);
            if (end == value.c_str() || *end || bytes < 16 || bytes > (64u << 20))
                return Fail("--size must be a number of bytes from 16 to 67108864");
            size = static_cast<std::size_t>(bytes);
        }
    }

    // Declared before the objects so that its destructor runs after theirs, and it runs on every
    // return below, including when creation fails partway through.
    const CNamedObjects cleanup{base};
    const std::unique_ptr<ISharedMemory> memory = CreateSharedMemory(base + "_map", size, error);
    // Each object is created only when the one before it succeeded, so error keeps the first
    // failure's message and testing reply alone covers all three.
    const std::unique_ptr<INamedSignal> request = memory ? CreateNamedSignal(base + "_server", error) : nullptr;
    const std::unique_ptr<INamedSignal> reply = request ? CreateNamedSignal(base + "_client", error) : nullptr;
    if (!reply)
        return Fail(error);
    CListener listener(base);
    if (!listener.IsConnected())
        return Fail("cannot open the objects just created for " + base);

    // Handlers are installed only after setup; from here on, Ctrl-C or a termination signal ends
    // the loop normally, so the cleanup destructor still runs.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::fprintf(stderr, "velmora-tool: listening as %s\n", base.c_str());
    // The result of Poll is ignored; the loop checks again every millisecond until a signal
    // arrives or EXIT is received.
    while (!g_stop && !listener.Exited()) {
        (void)listener.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

} // namespace velmora::tool
