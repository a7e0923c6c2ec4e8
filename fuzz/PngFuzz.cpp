// libFuzzer target: the PNG loader on arbitrary bytes must fail or succeed without touching memory it does not own.
// Built by the fuzzing build (clang, -DVELMORA_FUZZ=ON).
#include <cstddef>
#include <cstdint>

#include "render/Png.h"
#include "render/Surface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmora::CPng loader;
    velmora::CSurface surface;
    if (!loader.Load(surface, {data, size})) {
        // A decoded image must be fully addressable.
        volatile std::uint8_t sink = 0;
        for (int y = 0; y < surface.GetHeight(); ++y)
            sink = sink ^ surface.GetLine(y)[surface.GetPitch() - 1];
    }
    return 0;
}
