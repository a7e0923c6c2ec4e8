// A typical 1280 x 720 frame composed by each renderer, side by side: an opaque background, two character images with
// alpha, a rotated picture, a message window with a text layer of 80 characters, and four buttons (10 layers). One
// character moves a pixel every frame, so every frame is composed again rather than skipped as unchanged.
//
// Counters per frame: cpu_ms is the CPU time of the thread that composes (for OpenGL: building and submitting the
// draws and the buffer swap, which is what a frame costs the game's own thread); process_cpu_ms adds every other
// thread of the process (with Mesa's llvmpipe the rasteriser threads, where the "GPU" is the CPU). The benchmark's
// time is wall time up to the finished picture (glFinish for OpenGL). The OpenGL case needs a display with an OpenGL
// context (run under xvfb-run) and reports a skip otherwise; the renderer's name is in the benchmark's label.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "display/ImageLayer.h"
#include "display/Stage.h"
#include "display/VelmoraLayer.h"
#include "file/CharCode.h"
#include "platform/PlatformFactory.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl2/SdlPlatform.h"
#include "render/gl/GpuRenderer.h"
#include "render/software/GdiRenderer.h"
#include "text/FontRenderer.h"
#include "text/GlyphCache.h"
#include "text/SystemFont.h"
#include "text/TextLayer.h"

namespace {

using namespace velmora;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

double CpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A picture made by the renderer under test (so that OpenGL draws its own textures, as in a game): a pattern, and
// for images with alpha an ellipse that is opaque inside, soft at its edge and clear outside.
std::shared_ptr<ISurface> Picture(IGraphicsRenderer& renderer, int width, int height, int format, int seed) {
    std::shared_ptr<ISurface> surface = renderer.CreateSurface();
    if (!surface || surface->Create(width, height, format, false))
        return nullptr;
    surface->Lock();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = surface->GetLine(y);
        for (int x = 0; x < width; ++x, p += 4) {
            const float dx = (x - width / 2.0f) / (width / 2.0f), dy = (y - height / 2.0f) / (height / 2.0f);
            const float r = dx * dx + dy * dy;
            p[0] = std::uint8_t(x * 3 + seed * 40);
            p[1] = std::uint8_t(y * 2 + seed * 70);
            p[2] = std::uint8_t((x ^ y) + seed * 20);
            p[3] = format == kFormatOpaque ? 255 : r < 0.8f ? 255 : r < 1.0f ? std::uint8_t((1.0f - r) * 1275) : 0;
        }
    }
    surface->Unlock();
    return surface;
}

std::shared_ptr<CImageLayer> Image(const std::shared_ptr<IGraphicsRenderer>& renderer, int width, int height,
                                   int format, int seed, float left, float top) {
    auto layer = std::make_shared<CImageLayer>(renderer);
    layer->SetSurface(Picture(*renderer, width, height, format, seed));
    layer->SetLeft(left);
    layer->SetTop(top);
    return layer;
}

// The scene on one renderer, in a screen of its own.
struct CFrameScene {
    std::shared_ptr<IGraphicsRenderer> renderer;
    CStage stage;
    std::shared_ptr<CImageLayer> moving;

    CFrameScene(std::shared_ptr<IGraphicsRenderer> drawing, bool software)
        : renderer(drawing),
          stage(std::move(drawing), software, CStageSettings{}, [](const std::string&, CMemory&) { return true; }) {
        // Glyph pages are the process's; each renderer gets its own.
        CGlyphCache::Instance().Clear();
        const auto add = [this](const std::string& name, std::shared_ptr<IDisplayObject> object) {
            stage.GetRoot()->SetChild(name, std::make_shared<CVelmoraLayer>(renderer, nullptr, std::move(object)));
        };
        add("0", Image(renderer, kWidth, kHeight, kFormatOpaque, 1, 0, 0));
        moving = Image(renderer, 420, 640, kFormatAlpha, 2, 120, 40);
        add("1", moving);
        add("2", Image(renderer, 420, 640, kFormatAlpha, 3, 720, 40));
        auto rotated = Image(renderer, 240, 160, kFormatOpaque, 4, 1000, 120);
        rotated->SetAnchorX(120);
        rotated->SetAnchorY(80);
        rotated->SetRotate(15);
        add("3", rotated);
        add("4", Image(renderer, 1200, 200, kFormatOpaque, 5, 40, 500));
        for (int i = 0; i < 4; ++i)
            add("5." + std::to_string(i), Image(renderer, 120, 40, kFormatOpaque, 6 + i, 60.0f + i * 140.0f, 440));
        SetProcessCharCode(kCharCodeUtf8);
        auto fonts = std::make_shared<CFontRenderer>(
            std::vector<std::shared_ptr<CFont>>{std::make_shared<CSystemFont>()}, renderer);
        auto text = std::make_shared<CTextLayer>(fonts, renderer);
        text->Property().face = "IPAGothic";
        text->Property().width = 1140;
        text->Property().height = 160;
        text->SetLeft(70);
        text->SetTop(520);
        (void)text->PrintText("The rain had not stopped since morning. She stood at the gate and counted the "
                              "lanterns.");
        text->ShowText({}, false);
        add("6", text);
        stage.Flip();
    }

    // One changed frame: the character moves by a pixel, back and forth.
    void Frame() {
        moving->SetLeft(moving->GetLeft() == 120 ? 121 : 120);
        stage.DrawFrame();
    }
};

void Measure(benchmark::State& state, CFrameScene& scene, void (*finish)()) {
    scene.Frame(); // textures and passes are made by the first frame
    if (finish)
        finish();
    double threadCpu = 0, processCpu = 0;
    for (auto _ : state) {
        const double thread0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID), process0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        scene.Frame();
        threadCpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
        if (finish)
            finish();
        processCpu += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
    }
    const auto perFrame = [&state](double seconds) {
        return benchmark::Counter(seconds * 1e3 / double(std::max<benchmark::IterationCount>(1, state.iterations())));
    };
    state.counters["cpu_ms"] = perFrame(threadCpu);
    state.counters["process_cpu_ms"] = perFrame(processCpu);
}

void BM_TypicalFrame_Software(benchmark::State& state) {
    static CHeadlessPlatform platform;
    CWindowDesc desc;
    desc.clientSize = {kWidth, kHeight};
    std::string error;
    const std::unique_ptr<IPlatformWindow> window = platform.CreateWindow(desc, error);
    auto renderer = std::make_shared<CGdiRenderer>();
    if (!window || renderer->Init(window.get())) {
        state.SkipWithError(("no headless window: " + error).c_str());
        return;
    }
    CFrameScene scene(renderer, true);
    state.SetLabel("software, presented to memory");
    Measure(state, scene, nullptr);
}
BENCHMARK(BM_TypicalFrame_Software)->Unit(benchmark::kMillisecond)->UseRealTime();

PFNGLFINISHPROC g_finish = nullptr;

void BM_TypicalFrame_OpenGl(benchmark::State& state) {
    if (!DisplayConfigured()) {
        state.SkipWithError("no display (DISPLAY / WAYLAND_DISPLAY unset): run under xvfb-run for OpenGL");
        return;
    }
    std::string error;
    static const std::unique_ptr<CSdlPlatform> platform = CSdlPlatform::Create(error);
    CWindowDesc desc;
    desc.clientSize = {kWidth, kHeight};
    desc.openGl = true;
    std::unique_ptr<IPlatformWindow> window = platform ? platform->CreateWindow(desc, error) : nullptr;
    std::unique_ptr<IGlContext> context = window ? window->CreateGlContext(error) : nullptr;
    if (!context) {
        state.SkipWithError(("no OpenGL context: " + error).c_str());
        return;
    }
    g_finish = reinterpret_cast<PFNGLFINISHPROC>(context->GetProcAddress("glFinish"));
    {
        auto renderer = std::make_shared<CGpuRenderer>(std::move(context));
        if (renderer->Init(window.get()) || !g_finish) {
            state.SkipWithError(("OpenGL cannot start: " + renderer->Error()).c_str());
            return;
        }
        state.SetLabel(renderer->RendererName() + ", OpenGL " + renderer->Version());
        CFrameScene scene(renderer, false);
        Measure(state, scene, [] { g_finish(); });
        // The glyph pages' textures go while their context lives.
        CGlyphCache::Instance().Clear();
    }
}
BENCHMARK(BM_TypicalFrame_OpenGl)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
