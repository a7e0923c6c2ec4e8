// libFuzzer target: WAVE files, read whole, rewound and played through a static player (so odd rates and formats
// also reach the converter), must fail or play without touching memory they do not own. Inputs that start with
// "RIFF" are taken as files; others choose a valid header's channels, sample size and rate from their first three
// bytes and carry the samples after them, so the player sees many formats.
#include "MemoryFile.h"

#include "sound/Mixer.h"
#include "sound/SoundPlayer.h"
#include "sound/Wave.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> WaveAround(const std::uint8_t* data, std::size_t size) {
    const std::uint32_t channels = 1 + (data[0] & 1), bits = (data[0] & 2) ? 16 : 8;
    const std::uint32_t rate = 1000 + (data[1] | data[2] << 8) * 6;
    const std::uint32_t align = channels * bits / 8, bytes = static_cast<std::uint32_t>(size - 3);
    std::vector<std::uint8_t> out;
    for (char c : std::string_view("RIFF"))
        out.push_back(static_cast<std::uint8_t>(c));
    Put(out, 36 + bytes, 4);
    for (char c : std::string_view("WAVEfmt "))
        out.push_back(static_cast<std::uint8_t>(c));
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, channels, 2);
    Put(out, rate, 4);
    Put(out, rate * align, 4);
    Put(out, align, 2);
    Put(out, bits, 2);
    for (char c : std::string_view("data"))
        out.push_back(static_cast<std::uint8_t>(c));
    Put(out, bytes, 4);
    out.insert(out.end(), data + 3, data + size);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    if (size < 4)
        return 0;
    const std::vector<std::uint8_t> bytes =
        std::memcmp(data, "RIFF", 4) == 0 ? std::vector<std::uint8_t>(data, data + size) : WaveAround(data, size);
    auto file = std::make_shared<fuzz::CMemoryFile>();
    if (file->OpenBytes(bytes.data(), bytes.size()))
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
