// libFuzzer target: the .mja reader on arbitrary bytes must open or refuse them, and play whatever it opened to its
// end, without touching memory it does not own. Built by the fuzzing build (clang, -DVELMORA_FUZZ=ON).
#include <cstddef>
#include <cstdint>

#include "render/Surface.h"
#include "sound/video/MemoryFile.h"
#include "sound/video/Mja.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = std::make_shared<velmora::CMemoryFile>("fuzz.mja", velmora::CMemory::FromBytes(data, size));
    auto surface = std::make_shared<velmora::CSurface>();
    velmora::CMja mja;
    if (mja.Open(surface, file, (size & 1) != 0))
        return 0;
    // A clock that reaches every frame once, then goes past the end.
    const double step = mja.GetFrameDuration() > 1 ? mja.GetFrameDuration() : 1;
    std::uint64_t now = 0;
    for (std::size_t i = 0; i <= mja.GetIndex().size() + 1 && i < 64; ++i, now += std::uint64_t(step) + 1)
        mja.Update(now);
    volatile std::uint8_t sink = 0;
    for (int y = 0; y < surface->GetHeight(); ++y)
        sink = sink ^ surface->GetLine(y)[surface->GetPitch() - 1];
    return 0;
}
