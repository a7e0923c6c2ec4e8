// Speed of one tween-manager tick with many running tweens (target: 10,000 tweens in under 1 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "display/DisplayObject.h"
#include "display/Tween.h"
#include "display/TweenManager.h"

namespace {

using namespace velmora;

// Tweens long enough never to finish during the benchmark, cycling through every curve.
void FillManager(CTweenManager& manager, int count, const std::function<TTween<float>::CSetter(int)>& setter) {
    for (int i = 0; i < count; ++i) {
        auto tween = std::make_shared<TTween<float>>(setter(i), 0.0, 100.0 + i, 1 << 30, 0, i % kEaseCount);
        tween->SetLoop(-1);
        manager.Register(tween);
    }
}

void BM_TickFloatFields(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<float> values(count);
    CTweenManager manager;
    FillManager(manager, count, [&](int i) { return [&values, i](float v) { values[i] = v; }; });
    std::uint32_t now = 1000;
    for (auto _ : state) {
        manager.Tick(now);
        now += 16;
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TickFloatFields)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The setter a layer tween uses: a display object's position.
void BM_TickDisplayObjects(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::shared_ptr<CDisplayObject>> objects;
    for (int i = 0; i < count; ++i)
        objects.push_back(std::make_shared<CDisplayObject>());
    CTweenManager manager;
    FillManager(manager, count, [&](int i) { return [object = objects[i]](float v) { object->SetLeft(v); }; });
    std::uint32_t now = 1000;
    for (auto _ : state) {
        manager.Tick(now);
        now += 16;
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TickDisplayObjects)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
