// libFuzzer target: WAVE files, read whole, rewound and played through a static player (so odd rates and formats
// also reach the converter), must fail or play without touching memory they do not own.
#include "MemoryFile.h"

#include "sound/Mixer.h"
#include "sound/SoundPlayer.h"
#include "sound/Wave.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    auto file = std::make_shared<fuzz::CMemoryFile>();
    if (file->OpenBytes(data, size))
        return 0;
    auto wave = std::make_shared<CWave>();
    if (wave->Open(file))
        return 0;
    std::vector<std::uint8_t> buffer(1024);
    std::uint64_t total = 0;
    for (std::int64_t got; (got = wave->Read(buffer.data(), buffer.size())) > 0;)
        total += static_cast<std::uint64_t>(got);
    if (total > wave->GetLength())
        __builtin_trap();
    wave->Rewind();
    auto mixer = std::make_shared<CMixer>();
    CSoundPlayer player(mixer, [] { return 1u; });
    if (!player.Open(wave, true) && !player.Play(false)) {
        std::vector<std::int16_t> out(4096 * 2);
        mixer->Render(out.data(), 4096);
        player.Update();
    }
    return 0;
}
