// Laying out and rendering a 200-character Japanese page, with a cold glyph cache and with a warm one.
#include <benchmark/benchmark.h>

#include <fontconfig/fontconfig.h>

#include <string>

#include "file/CharCode.h"
#include "text/FontRenderer.h"
#include "text/FreeTypeFont.h"
#include "text/GlyphCache.h"
#include "text/TextLayer.h"

namespace {

using namespace velmora;

// Returns the file of fontconfig's best match for the name IPAGothic, or an empty string when the
// match has no file.
std::string IpaGothicFile() {
    FcInit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic"));
    // fontconfig expects config and default substitution on the pattern before matching.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string file;
    FcChar8* path = nullptr;
    // path points into storage owned by match, so it is copied into file before match is
    // destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match)
        FcPatternDestroy(match);
    return file;
}

// 200 characters of kana, kanji and punctuation, in UTF-8.
std::string PageText() {
    const std::string sentence = "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
                                 "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。";
    std::string text;
    int count = 0;
    // pos advances by each character's UTF-8 length and wraps to the start of the sentence, so
    // count counts characters, not bytes, and the page holds exactly 200 whatever the sentence
    // length.
    for (std::size_t pos = 0; count < 200; pos = (pos + CharLength(sentence, pos, kCharCodeUtf8)) % sentence.size()) {
        text.append(sentence, pos, CharLength(sentence, pos, kCharCodeUtf8));
        ++count;
    }
    return text;
}

// cold clears the global glyph cache before each timed iteration, with the clear itself untimed.
void RunPage(benchmark::State& state, bool cold) {
    SetProcessCharCode(kCharCodeUtf8);
    const std::string file = IpaGothicFile();
    if (file.empty()) {
        state.SkipWithError("IPAGothic is not installed");
        return;
    }
    const std::string text = PageText();
    // A single renderer serves the warm-up layer and every iteration's layer.
    auto renderer = std::make_shared<CFontRenderer>(
        std::vector<std::shared_ptr<CFont>>{std::make_shared<CFreeTypeFont>()}, nullptr);
    auto makeLayer = [&] {
        auto layer = std::make_unique<CTextLayer>(renderer, nullptr);
        layer->Property().face = file;
        layer->Property().width = 760;
        layer->Property().height = 560;
        layer->Property().style = CFontProperty::kStyleShadow;
        return layer;
    };
    {
        // The warm-up layer is destroyed at the end of this block. Face loading therefore stays
        // out of the timed loop for both cases.
        auto warmup = makeLayer();
        warmup->PrintText(text); // loads the face and, for the warm case, fills the cache
    }
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            // Only the glyph cache is emptied; the renderer built above is kept.
            CGlyphCache::Instance().Clear();
            state.ResumeTiming();
        }
        auto layer = makeLayer();
        const int printed = layer->PrintText(text);
        layer->Layout();
        benchmark::DoNotOptimize(printed);
        // Checks that the 760 x 560 box took all 200 characters; otherwise the two cases would not
        // compare like with like.
        if (printed != 200)
            state.SkipWithError("the page did not take 200 characters");
    }
    // Items are characters: 200 per iteration.
    state.SetItemsProcessed(state.iterations() * 200);
}

void BM_TextPageColdCache(benchmark::State& state) {
    RunPage(state, true);
}

void BM_TextPageWarmCache(benchmark::State& state) {
    RunPage(state, false);
}

BENCHMARK(BM_TextPageColdCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextPageWarmCache)->Unit(benchmark::kMicrosecond);

} // namespace
