// The renderer that hands a running game from OpenGL to software: a context that cannot be made current is replaced
// before the frame is drawn, a failure at the end of a frame after it; either way the handler hears of it once, and
// the pictures OpenGL was given are drawn from their memory side. Needs an X display with OpenGL (Xvfb's llvmpipe).
#include "app/FallbackRenderer.h"
#include "platform/GlContext.h"
#include "platform/PlatformFactory.h"
#include "render/ImageDraw.h"
#include "render/Surface.h"
#include "render/gl/GpuRenderer.h"
#include "support/GlWindow.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A real context that can be told to refuse being made current, as a lost one does.
class CFailingContext : public IGlContext {
public:
    CFailingContext(std::unique_ptr<IGlContext> context, const bool& refuse)
        : m_context(std::move(context)), m_refuse(refuse) {}
    bool MakeCurrent() override { return m_refuse || m_context->MakeCurrent(); }
    void SwapBuffers() override { m_context->SwapBuffers(); }
    void* GetProcAddress(const char* name) override { return m_context->GetProcAddress(name); }
    CWindowSize DrawableSize() const override { return m_context->DrawableSize(); }
    bool IsEmbedded() const override { return m_context->IsEmbedded(); }

private:
    std::unique_ptr<IGlContext> m_context;
    const bool& m_refuse;
};

struct CSwitch {
    std::string line;
    bool frameLost = false;
};

class FallbackRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!DisplayConfigured())
            GTEST_SKIP() << "no display (DISPLAY / WAYLAND_DISPLAY unset): OpenGL cannot be tried";
        std::string error;
        ASSERT_FALSE(m_gl.Open(kWidth, kHeight, error)) << error;
        m_window = m_gl.window.get();
    }
    void TearDown() override {
        m_renderer.reset();
        m_gl.Close();
    }

    // The OpenGL renderer behind the fall-back one; the test is skipped where OpenGL cannot start.
    void Start() {
        std::string error;
        auto context = m_window->CreateGlContext(error);
        if (!context)
            GTEST_SKIP() << "no OpenGL context: " << error;
        auto gpu = std::make_shared<CGpuRenderer>(std::make_unique<CFailingContext>(std::move(context), m_refuse));
        if (gpu->Init(m_window))
            GTEST_SKIP() << "OpenGL cannot start: " << gpu->Error();
        m_renderer = std::make_shared<CFallbackRenderer>(std::move(gpu), *m_window);
        m_renderer->SetSwitchHandler([this](const std::string& line, bool frameLost) {
            m_switches.push_back({line, frameLost});
        });
    }

    // An opaque picture of one colour (bytes B, G, R), made by the renderer of the moment.
    std::shared_ptr<ISurface> Picture(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        auto surface = m_renderer->CreateSurface();
        EXPECT_FALSE(surface->Create(kWidth, kHeight, kFormatOpaque, false));
        surface->Fill(0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b);
        return surface;
    }

    void DrawFrame(const std::shared_ptr<ISurface>& picture) {
        m_renderer->BeginFrame();
        m_renderer->ClearTarget();
        CImageDraw image;
        image.surface = picture;
        std::unique_ptr<IDrawCache>& cache = m_caches.emplace_back();
        m_renderer->DrawImage(image, cache);
        m_renderer->EndFrame();
    }

    // The colour of the frame's centre, as bytes B, G, R.
    std::vector<int> Centre() {
        CSurface shot;
        m_renderer->CaptureScreen(shot);
        const std::uint8_t* line = shot.GetLine(kHeight / 2);
        if (!line)
            return {};
        const std::uint8_t* p = line + (kWidth / 2) * 4;
        return {p[0], p[1], p[2]};
    }

    test::CGlWindow m_gl;
    IPlatformWindow* m_window = nullptr;
    std::shared_ptr<CFallbackRenderer> m_renderer;
    std::vector<std::unique_ptr<IDrawCache>> m_caches;
    std::vector<CSwitch> m_switches;
    bool m_refuse = false;
};

TEST_F(FallbackRendererTest, AContextThatCannotBeMadeCurrentIsReplacedBeforeTheFrameIsDrawn) {
    Start();
    if (IsSkipped())
        return;
    const auto red = Picture(0, 0, 200);
    DrawFrame(red);
    EXPECT_FALSE(m_renderer->IsSoftware());
    EXPECT_EQ(Centre(), (std::vector<int>{0, 0, 200}));
    ASSERT_TRUE(m_switches.empty());

    m_refuse = true;
    DrawFrame(red);
    ASSERT_EQ(m_switches.size(), 1u);
    EXPECT_EQ(m_switches[0].line, "the OpenGL context cannot be made current; renderer: software (the OpenGL renderer "
                                  "failed during the game)");
    EXPECT_FALSE(m_switches[0].frameLost); // the frame was drawn in software from its start
    EXPECT_TRUE(m_renderer->IsSoftware());
    // The picture OpenGL was given is drawn from its memory side.
    EXPECT_EQ(Centre(), (std::vector<int>{0, 0, 200}));

    // The game goes on: new pictures, more frames, and no second switch.
    const auto blue = Picture(180, 0, 0);
    DrawFrame(blue);
    DrawFrame(blue);
    EXPECT_EQ(Centre(), (std::vector<int>{180, 0, 0}));
    EXPECT_EQ(m_switches.size(), 1u);
}

TEST_F(FallbackRendererTest, AFailureAtTheEndOfAFrameAsksForTheFrameAgain) {
    const test::ScopedEnvironment failAt("VELMORA_GL_FAIL_AT_FRAME", "2");
    Start();
    if (IsSkipped())
        return;
    const auto green = Picture(0, 150, 0);
    DrawFrame(green);
    EXPECT_TRUE(m_switches.empty());
    DrawFrame(green);
    ASSERT_EQ(m_switches.size(), 1u);
    EXPECT_EQ(m_switches[0].line, "the OpenGL context failed at frame 2 (forced by VELMORA_GL_FAIL_AT_FRAME); "
                                  "renderer: software (the OpenGL renderer failed during the game)");
    EXPECT_TRUE(m_switches[0].frameLost);
    EXPECT_TRUE(m_renderer->IsSoftware());
    // The software frame starts empty until the frame is composed again.
    EXPECT_EQ(Centre(), (std::vector<int>{0, 0, 0}));
    DrawFrame(green);
    EXPECT_EQ(Centre(), (std::vector<int>{0, 150, 0}));
    EXPECT_EQ(m_switches.size(), 1u);
}

} // namespace
} // namespace velmora
