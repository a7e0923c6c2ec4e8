// The software renderer at 1280 x 720: opaque copy, a rotated bilinear layer, and a full frame of a typical scene
// (opaque background, two character layers with transparency, a message window, 60 glyph layers) drawn by the screen.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "display/ImageLayer.h"
#include "display/Stage.h"
#include "display/VelmoraLayer.h"
#include "platform/headless/HeadlessPlatform.h"
#include "render/Surface.h"
#include "render/software/GdiRenderer.h"

namespace {

using namespace velmora;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A picture with an alpha channel like a character image: opaque inside an ellipse, soft at its edge, clear outside.
std::shared_ptr<CSurface> MakePicture(int w, int h, int format, unsigned seed) {
    auto s = std::make_shared<CSurface>();
    if (s->Create(w, h, format, false))
        return nullptr;
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* p = s->GetLine(y);
        for (int x = 0; x < w; ++x, p += 4) {
            const float dx = (x - w / 2.0f) / (w / 2.0f), dy = (y - h / 2.0f) / (h / 2.0f);
            const float r = dx * dx + dy * dy;
            p[0] = std::uint8_t(random());
            p[1] = std::uint8_t(x);
            p[2] = std::uint8_t(y);
            p[3] = format == kFormatOpaque ? 255 : r < 0.8f ? 255 : r < 1.0f ? std::uint8_t((1.0f - r) * 1275) : 0;
        }
    }
    return s;
}

// The frames go to a window of the headless backend, which keeps the last one in memory.
IPlatformWindow& BenchWindow() {
    static CHeadlessPlatform platform;
    static const std::unique_ptr<IPlatformWindow> window = [] {
        CWindowDesc desc;
        desc.clientSize = {kWidth, kHeight};
        std::string error;
        return platform.CreateWindow(desc, error);
    }();
    return *window;
}

std::shared_ptr<CGdiRenderer> MakeRenderer() {
    auto renderer = std::make_shared<CGdiRenderer>();
    if (renderer->Init(&BenchWindow()))
        return nullptr;
    return renderer;
}

void BM_OpaqueLayerCopy(benchmark::State& state) {
    auto renderer = MakeRenderer();
    auto layer = std::make_shared<CImageLayer>(renderer);
    layer->SetSurface(MakePicture(kWidth, kHeight, kFormatOpaque, 1));
    for (auto _ : state) {
        layer->Draw(CMatrix2D::Identity(), 1.0f);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_OpaqueLayerCopy)->Unit(benchmark::kMicrosecond);

void BM_AlphaLayerBlend(benchmark::State& state) {
    auto renderer = MakeRenderer();
    auto layer = std::make_shared<CImageLayer>(renderer);
    layer->SetSurface(MakePicture(kWidth, kHeight, kFormatAlpha, 1));
    for (auto _ : state) {
        layer->Draw(CMatrix2D::Identity(), 1.0f);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_AlphaLayerBlend)->Unit(benchmark::kMicrosecond);

// A 600 x 600 layer rotated by 30 degrees; the copy is rebuilt (bilinear) every frame, as while it rotates.
void BM_RotatedBilinearLayer(benchmark::State& state) {
    auto renderer = MakeRenderer();
    auto layer = std::make_shared<CImageLayer>(renderer);
    layer->SetSurface(MakePicture(600, 600, kFormatAlpha, 2));
    layer->SetLeft(340);
    layer->SetTop(60);
    layer->SetAnchorX(300);
    layer->SetAnchorY(300);
    float angle = 30;
    for (auto _ : state) {
        angle = angle == 30 ? 30.5f : 30; // a new angle each frame forces a new copy
        layer->SetRotate(angle);
        layer->Draw(CMatrix2D::Identity(), 1.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RotatedBilinearLayer)->Unit(benchmark::kMicrosecond);

std::shared_ptr<CVelmoraLayer> Node(const std::shared_ptr<CGdiRenderer>& renderer, std::shared_ptr<CSurface> surface,
                                    float left, float top, float alpha = 1.0f) {
    auto layer = std::make_shared<CImageLayer>(renderer);
    layer->SetSurface(std::move(surface));
    layer->SetLeft(left);
    layer->SetTop(top);
    layer->SetAlpha(alpha);
    return std::make_shared<CVelmoraLayer>(renderer, nullptr, layer);
}

// The typical scene; every call gets its own renderer and stage.
struct CTypicalScene {
    std::shared_ptr<CGdiRenderer> renderer = MakeRenderer();
    CStage stage{renderer, true, CStageSettings{}, [](const std::string&, CMemory&) { return true; }};
    std::shared_ptr<CVelmoraLayer> lastGlyph;

    CTypicalScene() {
        auto root = stage.GetRoot();
        root->SetChild("0", Node(renderer, MakePicture(kWidth, kHeight, kFormatOpaque, 3), 0, 0));
        root->SetChild("1", Node(renderer, MakePicture(500, 700, kFormatAlpha, 4), 100, 20));
        root->SetChild("2", Node(renderer, MakePicture(500, 700, kFormatAlpha, 5), 680, 20));
        auto window = MakePicture(1200, 200, kFormatAlpha, 6);
        window->Fill(0xB0202040);
        root->SetChild("3", Node(renderer, window, 40, 500));
        auto glyph = MakePicture(28, 28, kFormatAlpha, 7);
        for (int i = 0; i < 60; ++i) {
            lastGlyph = Node(renderer, glyph, 70.0f + (i % 30) * 38.0f, 530.0f + (i / 30) * 40);
            root->SetChild("4." + std::to_string(i), lastGlyph);
        }
        stage.Flip();
    }
};

// A frame in which the text changed (one glyph fades), so the screen composes and presents it.
void BM_TypicalFrame(benchmark::State& state) {
    CTypicalScene scene;
    float alpha = 1.0f;
    for (auto _ : state) {
        alpha = alpha == 1.0f ? 0.5f : 1.0f;
        scene.lastGlyph->SetAlpha(alpha);
        scene.stage.DrawFrame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TypicalFrame)->Unit(benchmark::kMicrosecond);

// The same scene unchanged: the screen notices and skips composing.
void BM_UnchangedFrame(benchmark::State& state) {
    CTypicalScene scene;
    scene.stage.DrawFrame();
    for (auto _ : state) {
        scene.stage.DrawFrame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

} // namespace
