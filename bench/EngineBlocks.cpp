// Script machine throughput: one frame executing a long script of simple blocks (var, hidden jumps, if).
#include "script/TagRegistration.h"
#include "script/Velmora.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace velmora {

namespace {

// One million blocks; SetItemsProcessed counts this many per frame.
constexpr std::int32_t kBlocks = 1000000;

// Repeats var / hidden jump / if; `estimate` is the if's condition as written.
std::shared_ptr<CParsedScript> MakeScript(const std::string& estimate) {
    auto script = std::make_shared<CParsedScript>();
    script->m_blocks.reserve(kBlocks);
    // i % 3 picks the block: 0 is a var, 1 is a hidden goto to i + 1, 2 is an if whose jump index
    // is kBlocks. For example, block 1 jumps to 2, and block 999999 (999999 % 3 == 0) is a var.
    for (std::int32_t i = 0; i < kBlocks; ++i) {
        switch (i % 3) {
        case 0:
            script->m_blocks.emplace_back("var", CScriptBlock::CParams{{"name", "a"}, {"data", "1"}}, i + 1);
            break;
        case 1:
            script->m_blocks.emplace_back("\x0Bgoto", CScriptBlock::CParams{{"\x0Bindex", std::to_string(i + 1)}}, 0);
            break;
        default:
            script->m_blocks.emplace_back(
                "if", CScriptBlock::CParams{{"estimate", estimate}, {"\x0Bindex", std::to_string(kBlocks)}}, i + 1);
            break;
        }
    }
    return script;
}

void RunScript(benchmark::State& state, const std::string& estimate) {
    CVelmora engine;
    RegisterEngineTags(engine);
    // The limit is set to ten times the block count so that one Step can run the whole script; the
    // Status check after Step reports if it did not.
    engine.SetFrameBlockLimit(10 * kBlocks);
    engine.Scripts().Store("bench.iet", MakeScript(estimate));
    std::uint32_t now = 1;
    for (auto _ : state) {
        // A nonzero return means the jump failed; each iteration starts the script again from its
        // beginning.
        if (engine.Jump("bench.iet", ""))
            state.SkipWithError("the script is missing");
        engine.Step(now++);
        if (engine.Status() != kStatusExit)
            state.SkipWithError("the script did not run to its end");
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

void SimpleBlocks(benchmark::State& state) {
    // A constant condition.
    RunScript(state, "1");
}
void BlocksWithExpressions(benchmark::State& state) {
    // A condition that reads the variable a, which the var blocks set to 1.
    RunScript(state, "$a==1");
}

} // namespace

BENCHMARK(SimpleBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BlocksWithExpressions)->Unit(benchmark::kMillisecond);

} // namespace velmora
