// Blend loops over a 1280 x 720 frame: normal-mode alpha blending and the other loops beside memcpy of the same bytes,
// over random pixels (every alpha pair equally often) and over a picture shaped like a character image.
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

void BlendFrame(velmora::BlendRowFunction loop, std::uint8_t* target, const std::uint8_t* source, int opacity) {
    for (int y = 0; y < kHeight; ++y)
        loop(target + std::size_t(y) * kWidth * 4, source + std::size_t(y) * kWidth * 4, kWidth, opacity, 0x00FF00);
}

// Every iteration blends onto the same target (restored untimed), as a layer set's surface is drawn afresh each
// frame.
void BlendFrames(benchmark::State& state, velmora::BlendRowFunction loop, const std::vector<std::uint8_t>& source,
                 const std::vector<std::uint8_t>& pristine, int opacity) {
    auto target = pristine;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(target.data(), pristine.data(), kBytes);
        state.ResumeTiming();
        BlendFrame(loop, target.data(), source.data(), opacity);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}

// args: target format, mode, alpha source, opacity.
void BM_Blend(benchmark::State& state) {
    const auto loop =
        velmora::SelectBlendLoop(int(state.range(0)), int(state.range(1)), state.range(2) != 0, int(state.range(3)));
    BlendFrames(state, loop, RandomPixels(1), RandomPixels(2), int(state.range(3)));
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

// args: opacity. The same picture blended over and over onto one format-2 target, which soon holds the source's
// colours at full alpha: every colour quotient is then a whole number, the hardest case for the loops' division.
void BM_BlendOntoItsOwnResult(benchmark::State& state) {
    const auto loop = velmora::SelectBlendLoop(2, 0, true, int(state.range(0)));
    const auto source = RandomPixels(1);
    auto target = RandomPixels(2);
    for (auto _ : state) {
        BlendFrame(loop, target.data(), source.data(), int(state.range(0)));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kBytes));
}
BENCHMARK(BM_BlendOntoItsOwnResult)->ArgNames({"h"})->Arg(255)->Arg(128);

// A picture like a character image: opaque inside an ellipse, soft at its edge, clear outside.
std::vector<std::uint8_t> SpritePixels(unsigned seed) {
    auto pixels = RandomPixels(seed);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float dx = (x - kWidth / 2.0f) / (kWidth / 2.0f), dy = (y - kHeight / 2.0f) / (kHeight / 2.0f);
            const float r = dx * dx + dy * dy;
            pixels[(std::size_t(y) * kWidth + x) * 4 + 3] = r < 0.8f   ? 255
                                                            : r < 1.0f ? std::uint8_t((1.0f - r) * 1275)
                                                                       : 0;
        }
    return pixels;
}

// args: target format, opacity. The picture over a target whose alpha is opaque, as after a background was drawn
// into a layer set's surface.
void BM_BlendSprite(benchmark::State& state) {
    const auto loop = velmora::SelectBlendLoop(int(state.range(0)), 0, true, int(state.range(1)));
    auto target = RandomPixels(2);
    for (std::size_t i = 3; i < target.size(); i += 4)
        target[i] = 255;
    BlendFrames(state, loop, SpritePixels(1), target, int(state.range(1)));
}
BENCHMARK(BM_BlendSprite)->ArgNames({"format", "h"})->Args({1, 255})->Args({2, 255})->Args({2, 128});

} // namespace
