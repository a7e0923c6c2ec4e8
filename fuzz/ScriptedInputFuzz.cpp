// libFuzzer target: any bytes as a scripted input file; checks that every event kept has a frame of 0 or more and
// that the events stay in frame order.
#include "input/ScriptedInput.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    CScriptedInput script;
    std::vector<std::string> errors;
    script.Parse(std::string_view(reinterpret_cast<const char*>(data), size), "input", errors);
    int previous = 0;
    for (const auto& event : script.GetEvents()) {
        if (event.frame < previous)
            std::abort();
        previous = event.frame;
    }
    return 0;
}
