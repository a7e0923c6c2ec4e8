// libFuzzer target: any bytes as a scenario script (both character codes, with tag settings) and as a precompiled
// script; checks that every hidden jump and label stays inside the block sequence.
#include "file/CharCode.h"
#include "script/PrecompiledScript.h"
#include "script/ScriptLoader.h"
#include "script/VelmoraParser.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(const velmora::CParsedScript& script) {
    const auto count = static_cast<int>(script.m_blocks.size());
    for (const auto& block : script.m_blocks) {
        if (const std::string* index = block.FindParam(velmora::kHiddenIndex)) {
            const int target = std::atoi(index->c_str());
            if (target < 0 || target > count)
                std::abort();
        }
    }
    for (const auto& [name, index] : script.m_labels)
        if (index < 0 || index > count)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const auto tagSettings = MakeTagSettings("[chara]\n0=name\n1=face\n", kCharCodeShiftJis);
    for (const int code : {kCharCodeShiftJis, kCharCodeUtf8}) {
        const CParsedScript script = CVelmoraParser::ParseText(bytes, code, tagSettings);
        Check(script);
        // The writer and reader must agree on whatever the parser produced.
        CParsedScript again;
        ReadPrecompiledScript(WritePrecompiledScript(script), again);
        if (!(again.m_blocks == script.m_blocks))
            std::abort();
    }
    std::string precompiled("VSB\0\0", 5);
    precompiled.append(bytes);
    CParsedScript read;
    ReadPrecompiledScript(precompiled, read);
    return 0;
}
