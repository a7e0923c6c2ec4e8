// Parsing speed of a generated 20 MB scenario, beside a plain byte scan of the same buffer.
#include "file/CharCode.h"
#include "script/VelmoraParser.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <string>

namespace {

using namespace velmora;

// Text lines, tags with parameters, labels, comments and control structures, about 20 MB in UTF-8.
const std::string& Scenario() {
    static const std::string text = [] {
        std::string out;
        out.reserve(21 << 20);
        for (int i = 0; out.size() < (20u << 20); ++i) {
            out += "*scene" + std::to_string(i) + "\n";
            out += "[bg storage=\"room" + std::to_string(i % 7) + ".png\" time=500 method=crossfade]\n";
            out += "[chara name=alice face=smile x=120 y=\"40\" layer=fore]\n";
            out += "「こんにちは、今日はいい天気ですね。」[l]\n";
            out += "彼女はそう言って窓の外を見た。; a comment\n";
            out += "[if estimate=\"f.flag" + std::to_string(i % 13) + " == 1\"]\n";
            out += "　特別な台詞がここに入る。[r]\n";
            out += "[elseif estimate=\"f.count > 3\"]\n";
            out += "　別の台詞。\\[括弧\\]も書ける。\n";
            out += "[else]\n";
            out += "[loop estimate=\"t.i < 3\"][var name=t.i value=\"$t.i + 1\"][/loop]\n";
            out += "[/if]\n";
            out += "/* block comment\n   over two lines */\n";
            out += "wait\n@\n\n";
        }
        return out;
    }();
    return text;
}

void ScriptParse(benchmark::State& state) {
    const std::string& text = Scenario();
    std::size_t blocks = 0;
    for (auto _ : state) {
        CParsedScript result = CVelmoraParser::ParseText(text, kCharCodeUtf8);
        blocks = result.m_blocks.size();
        benchmark::DoNotOptimize(blocks);
        // Freeing the blocks is not parsing.
        state.PauseTiming();
        result = {};
        state.ResumeTiming();
    }
    state.counters["blocks"] = static_cast<double>(blocks);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ScriptParse)->Unit(benchmark::kMillisecond);

// The scanner alone, configured like the scenario parser but keeping nothing: the share of scanning in the above.
class CCountingScanner : public CScriptParser {
public:
    CCountingScanner() : CScriptParser(kCharCodeUtf8) {
        AddTagStart('[', ']');
        AddOneCharCommand('@');
        ResetLineCommands("*");
        SetLettersStartLineTags(true);
        SetEscapeChar('\\');
        AddLineComment("//");
        AddLineComment(";");
        AddBlockComment("/*", "*/");
    }
    std::size_t m_units = 0;

protected:
    void OnOneCharCommand(char) override { ++m_units; }
    void OnTag(std::string, CParams) override { ++m_units; }
    void OnLineCommand(std::string_view, std::string, CItems) override { ++m_units; }
    void OnLineTag(std::string, CItems) override { ++m_units; }
    void OnText(std::string) override { ++m_units; }
};

void ScanOnly(benchmark::State& state) {
    const std::string& text = Scenario();
    for (auto _ : state) {
        CCountingScanner scanner;
        scanner.SetTextView(text);
        scanner.Parse();
        benchmark::DoNotOptimize(scanner.m_units);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ScanOnly)->Unit(benchmark::kMillisecond);

// The floor: touching every byte once, counting lines as the parser must.
void PlainByteScan(benchmark::State& state) {
    const std::string& text = Scenario();
    for (auto _ : state) {
        std::size_t lines = 0;
        for (const char c : text)
            lines += c == '\n';
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(PlainByteScan)->Unit(benchmark::kMillisecond);

// The same parse once the allocator keeps freed memory instead of returning it to the system, as a long-running
// engine's heap does after its first scripts: without the first-touch page faults of fresh memory, which cost far
// more than the parsing itself on some virtual machines. Registered last because the setting is process-wide.
void ScriptParseWarmHeap(benchmark::State& state) {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const std::string& text = Scenario();
    CParsedScript warmUp = CVelmoraParser::ParseText(text, kCharCodeUtf8);
    warmUp = {};
    for (auto _ : state) {
        CParsedScript result = CVelmoraParser::ParseText(text, kCharCodeUtf8);
        benchmark::DoNotOptimize(result.m_blocks.data());
        state.PauseTiming();
        result = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ScriptParseWarmHeap)->Unit(benchmark::kMillisecond);

} // namespace
