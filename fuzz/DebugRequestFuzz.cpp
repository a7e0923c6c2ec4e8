// libFuzzer target: any bytes as requests to the debug server (in pieces whose size the first byte picks), as a
// static file path and as text for a JSON answer.
#include "file/CharCode.h"
#include "net/DebugActor.h"
#include "net/Json.h"
#include "net/StaticPath.h"

#include <cstdint>
#include <string_view>

namespace {

// A debug host with fixed answers, so the actor can run with no engine behind it.
class CFuzzHost : public velmora::IDebugHost {
public:
    std::vector<std::pair<std::string, std::string>> Variables() override { return {{"a", "1"}, {"b", "x\ny"}}; }
    std::optional<std::string> Variable(const std::string& name) override {
        return name == "a" ? std::optional<std::string>("1") : std::nullopt;
    }
    std::vector<velmora::CDebugPosition> Trace() override { return {{"main.iet", 1}}; }
    velmora::CDebugMemory Memory() override { return {{{"a.png", 4}}, {}, 8}; }
    velmora::CDebugLayer Layers() override { return {"", {{"x", "0"}}, {}}; }
    void SaveFontCache(const std::string&) override {}
    // substr clamps, so the result is at most the chunk's first 8 characters.
    std::string RunLua(const std::string& chunk, const std::string*) override { return chunk.substr(0, 8); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    if (size == 0)
        return 0;
    // The first byte sets the piece size from 1 to 64; for example, 65 gives pieces of 2 bytes.
    const std::size_t step = data[0] % 64 + 1;
    // Everything after the size byte; this same view also feeds the path and JSON calls below.
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    CFuzzHost host;
    CDebugActor actor(nullptr, "127.0.0.1", host, {}, true);
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        // substr clamps the last piece to the bytes that remain.
        const std::string_view piece = bytes.substr(at, step);
        // A nonzero result stops feeding further pieces.
        if (actor.OnData(piece.data(), piece.size()))
            break;
        (void)actor.Tick(at);
    }
    // Receives StaticFilePath's output, which is discarded.
    std::string relative;
    (void)StaticFilePath(bytes, relative);
    (void)JsonString(bytes);
    (void)JsonGameString(bytes, kCharCodeShiftJis);
    return 0;
}
