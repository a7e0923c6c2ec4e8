// Blend loops over a 1280 x 720 frame: normal-mode alpha blending and the other loops beside memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "render/software/BlendLoops.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr std::size_t kBytes = std::size_t(kWidth) * kHeight * 4;

std::vector<std::uint8_t> RandomPixels(unsigned seed) {
    std::vector<std::uint8_t> pixels(kBytes);
    std::mt19937 random(seed);
    for (auto& byte : pixels)
        byte = static_cast<std::uint8_t>(random());
    return pixels;
}

void BM_Memcpy(benchmark::State& state) {
    const auto source = RandomPixels(1);
    auto target = RandomPixels(2);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(BM_Memcpy);

// args: target format, mode, alpha source, opacity
void BM_Blend(benchmark::State& state) {
    const auto loop =
        velmora::SelectBlendLoop(int(state.range(0)), int(state.range(1)), state.range(2) != 0, int(state.range(3)));
    const auto source = RandomPixels(1);
    auto target = RandomPixels(2);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            loop(target.data() + std::size_t(y) * kWidth * 4, source.data() + std::size_t(y) * kWidth * 4, kWidth,
                 int(state.range(3)), 0x00FF00);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(BM_Blend)
    ->ArgNames({"format", "mode", "alpha", "h"})
    ->Args({1, 0, 1, 255}) // normal-mode alpha blend of a format-2 layer onto the frame buffer
    ->Args({1, 0, 0, 255}) // opaque copy
    ->Args({1, 0, 1, 128})
    ->Args({1, 0, 0, 128})
    ->Args({1, 1, 1, 255})
    ->Args({1, 2, 1, 255})
    ->Args({1, 4, 1, 255})
    ->Args({1, 3, 0, 255})
    ->Args({2, 0, 1, 255})
    ->Args({2, 0, 1, 128});

} // namespace
