// libFuzzer target: any bytes as the scenario script of a headless engine, run for a few frames on the fixed clock
// under a small surface budget. Whatever the script asks for, each frame must end and memory stay bounded.
#include "app/RunOptions.h"
#include "app/StandaloneEngine.h"
#include "display/Stage.h"
#include "file/CharCode.h"
#include "render/SurfaceBudget.h"
#include "script/ScriptCache.h"
#include "script/Velmora.h"
#include "script/VelmoraParser.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <unistd.h>

namespace {

constexpr int kFrames = 8;

velmora::CVelmora* Engine() {
    using namespace velmora;
    // Never destroyed: the engine outlives every input, and at exit it would go after statics it still uses.
    static CStandaloneEngine* standalone = nullptr;
    if (!standalone) {
        // Tags may write files (layer and screen saves): they land in a folder of their own.
        char folder[] = "/tmp/velmora-fuzz-script-XXXXXX";
        if (!::mkdtemp(folder) || ::chdir(folder) != 0)
            std::abort();
        SetProcessCharCode(kCharCodeUtf8);
        standalone = CStandaloneEngine::Create(160, 120, CStageSettings{}).release();
        if (!standalone)
            std::abort();
        CSurfaceBudget::SetLimit(std::size_t(64) << 20);
        CVelmora& engine = standalone->Engine();
        engine.SetFrameBlockLimit(20000);
        // Tags that reach outside the process (native libraries, the browser) do nothing here.
        for (const char* name : {"callnative", "openbrowser", "debugreload"})
            engine.Tags().Add(name, [](const CScriptBlock&, bool) {});
    }
    return &standalone->Engine();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    CVelmora& engine = *Engine();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine.Scripts().Store("fuzz.iet", std::make_shared<CParsedScript>(CVelmoraParser::ParseText(text, kCharCodeUtf8)));
    if (engine.Jump("fuzz.iet", ""))
        return 0;
    for (int frame = 0; frame < kFrames; ++frame)
        engine.Step(FixedClockTime(frame));
    // The next input starts from a fresh engine state: layers, variables and sounds of this one go.
    (void)engine.Reset();
    if (CSurfaceBudget::InUse() > CSurfaceBudget::Limit())
        std::abort();
    return 0;
}
