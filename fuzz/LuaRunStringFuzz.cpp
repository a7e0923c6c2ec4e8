// libFuzzer target: any text run as a Lua chunk by a fresh host, then offered the engine's hooks and filters. The
// limits stop runaway code; the standard functions that block, end the process, touch files or can spend unbounded
// time inside one C call are taken away first, as they are not the host's to defend against.
#include "lua/Lua.h"

#include <cstdint>
#include <string>

namespace {

using namespace velmora;

class CSinkLog : public ILuaLog {
public:
    bool IsDebugMode() override { return true; }
    int DebugLevel() override { return 3; }
    std::size_t CallDepth() override { return 1; }
    void WriteConsole(const std::string&) override {}
    void Report(int, const std::string&) override {}
};

constexpr char kSandbox[] = R"(
    local e = ...
    os, io, debug, package, require, module, dofile, loadfile, load, print = nil
    string.find, string.match, string.gmatch, string.gsub, string.dump = nil
    local loadtext = loadstring
    loadstring = function(s, name)
        if type(s) == 'string' and s:byte(1) == 27 then return nil, 'binary chunks are not loaded here' end
        return loadtext(s, name)
    end
    getmetatable(e).__index.include = function() end
)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CSinkLog log;
    CLuaServices services;
    services.log = &log;
    CLua lua(services, CLuaState::CLimits{std::size_t{32} << 20, 200'000, 2'000});
    if (lua.RunString(kSandbox))
        __builtin_trap();
    (void)lua.RunString(std::string(reinterpret_cast<const char*>(data), size));
    // Whatever the chunk defined or installed meets the engine's ways in.
    (void)lua.CallFunction("f", {{"a", "1"}});
    (void)lua.CallTagFilter({"lyc", {{"id", "x"}}, 1, {}});
    (void)lua.CallLogFilter("line");
    for (std::size_t i = 0; i < kLuaEventCount; ++i) {
        lua.EventHandlers()[static_cast<ELuaEvent>(i)] = "f";
        lua.RunEventHandler(static_cast<ELuaEvent>(i), "save.dat");
    }
    return 0;
}
