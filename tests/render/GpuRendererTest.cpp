// The OpenGL renderer against the software renderer, which is the reference: the same images drawn by both give the
// same picture within one step per channel. Needs an X display with OpenGL (Xvfb with Mesa's llvmpipe will do);
// without one every case is skipped with the reason.
#include "render/gl/GpuRenderer.h"
#include "platform/GlContext.h"
#include "platform/PlatformFactory.h"
#include "platform/sdl2/SdlPlatform.h"
#include "platform/sdl2/SdlWindow.h"
#include "render/ImageCompare.h"
#include "render/ImageDraw.h"
#include "render/Surface.h"
#include "render/software/GdiRenderer.h"
#include "support/GlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Both renderers compute every pixel with the same integer formulas, the same sampling walk and the same
// single-precision steps, so the pictures should be identical; one step per channel is allowed for drivers whose
// floating-point division is not correctly rounded. Each case prints its largest difference.
constexpr int kTolerance = 1;

// A deterministic picture: gradients with a pattern, and alpha running through 0, 255 and everything between.
void Paint(ISurface& surface, int width, int height, int format, int seed) {
    ASSERT_FALSE(surface.Create(width, height, format, false));
    surface.Lock();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* line = surface.GetLine(y);
        for (int x = 0; x < width; ++x) {
            if (format == kFormatGray) {
                line[x] = std::uint8_t((x * 255 / std::max(1, width - 1) + seed * 37 + (y & 7) * 3) & 255);
                continue;
            }
            std::uint8_t* p = line + x * 4;
            p[0] = std::uint8_t((x * 7 + y * 3 + seed * 50) & 255);
            p[1] = std::uint8_t((x * 2 + y * 5 + seed * 90) & 255);
            p[2] = std::uint8_t(((x ^ y) * 4 + seed * 20) & 255);
            const int a = (x * 11 + y * 13 + seed) % 300;
            p[3] = format == kFormatOpaque ? 255 : std::uint8_t(a > 255 ? (a > 280 ? 255 : 0) : a);
        }
    }
    surface.Unlock();
}

// One renderer with its own pictures; the scene below draws the same thing on both.
struct CSide {
    std::shared_ptr<IGraphicsRenderer> renderer;
    std::shared_ptr<ISurface> Picture(int width, int height, int format, int seed) {
        auto surface = renderer->CreateSurface();
        Paint(*surface, width, height, format, seed);
        return surface;
    }
    void Draw(const CImageDraw& image) {
        std::unique_ptr<IDrawCache> cache;
        renderer->DrawImage(image, cache);
    }
    // Draws with what the renderer kept of the image's earlier draws, as a layer does from frame to frame.
    void DrawKept(const CImageDraw& image) { renderer->DrawImage(image, kept); }
    std::unique_ptr<IDrawCache> kept;
};

using Scene = std::function<void(CSide&)>;

// An OpenGL ES 3.0 context on the test's window, which the engine asks for only where desktop OpenGL 3.3 is missing:
// the same passes must compile and draw alike there.
class CEmbeddedContext : public IGlContext {
public:
    static std::unique_ptr<CEmbeddedContext> Create(SDL_Window* window) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context)
            return nullptr;
        auto made = std::make_unique<CEmbeddedContext>();
        made->m_window = window;
        made->m_context = context;
        return made;
    }
    ~CEmbeddedContext() override {
        if (SDL_GL_GetCurrentContext() == m_context)
            SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_context);
    }
    bool MakeCurrent() override { return SDL_GL_MakeCurrent(m_window, m_context) != 0; }
    void SwapBuffers() override { SDL_GL_SwapWindow(m_window); }
    void* GetProcAddress(const char* name) override { return SDL_GL_GetProcAddress(name); }
    CWindowSize DrawableSize() const override { return {kWidth, kHeight}; }
    bool IsEmbedded() const override { return true; }

private:
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
};

class GpuRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!DisplayConfigured())
            GTEST_SKIP() << "no display (DISPLAY / WAYLAND_DISPLAY unset): the OpenGL renderer cannot be tried";
        std::string error;
        ASSERT_FALSE(m_gl.Open(kWidth, kHeight, error)) << error;
        m_window = m_gl.window.get();
        auto context = m_window->CreateGlContext(error);
        if (!context)
            GTEST_SKIP() << "no OpenGL context: " << error;
        auto gpu = std::make_shared<CGpuRenderer>(std::move(context));
        if (gpu->Init(m_window))
            GTEST_SKIP() << "OpenGL cannot start: " << gpu->Error();
        m_gpuRenderer = gpu;
        m_gpu.renderer = gpu;
        auto software = std::make_shared<CGdiRenderer>();
        ASSERT_FALSE(software->Init(m_window));
        m_software.renderer = software;
    }
    void TearDown() override {
        m_gpu.renderer.reset();
        m_gpuRenderer.reset();
        m_software.renderer.reset();
        m_gl.Close();
    }

    // Draws the scene on both renderers (each over a cleared frame) and compares the captured frames; the largest
    // difference goes to the test's output and its properties.
    CImageDifference Compare(const std::string& name, const Scene& scene, int tolerance = kTolerance) {
        CSurface expected, actual;
        for (auto [side, shot] : {std::pair{&m_software, &expected}, std::pair{&m_gpu, &actual}}) {
            side->renderer->BeginFrame();
            side->renderer->ClearTarget();
            scene(*side);
            side->renderer->CaptureScreen(*shot);
        }
        const CImageDifference d = CompareImages(expected, actual, tolerance);
        const CImageDifference any = CompareImages(expected, actual, 0);
        std::printf("[ parity ] %-40s largest difference %d (%d pixels differ), %d pixels beyond %d\n", name.c_str(),
                    any.largest, any.differingPixels, d.differingPixels, tolerance);
        RecordProperty(name, any.largest);
        return d;
    }

    static std::string Describe(const CImageDifference& d) {
        return std::to_string(d.differingPixels) + " pixels differ, by up to " + std::to_string(d.largest) + " at (" +
               std::to_string(d.largestX) + ", " + std::to_string(d.largestY) + ")";
    }

    test::CGlWindow m_gl;
    IPlatformWindow* m_window = nullptr;
    std::shared_ptr<CGpuRenderer> m_gpuRenderer;
    CSide m_gpu, m_software;
};

// An opaque background over the whole frame, as a game's first layer is.
void Background(CSide& side) {
    CImageDraw image;
    image.surface = side.Picture(kWidth, kHeight, kFormatOpaque, 9);
    side.Draw(image);
}

// Turned by `angle` and scaled by `scale` about the image point (cx, cy), which lands on (x, y).
CMatrix2D Turned(float x, float y, float angle, float scale, float cx, float cy) {
    CMatrix2D world;
    world.Translate(x, y);
    world.Rotate(angle);
    world.Scale(scale, scale);
    world.Translate(-cx, -cy);
    return world;
}

// A fresh render target of the frame's size that the next draws go into, the first of them replacing its contents.
std::shared_ptr<ISurface> StartTarget(CSide& side, int format) {
    auto target = side.renderer->CreateSurface();
    EXPECT_FALSE(target->Create(kWidth, kHeight, format, true));
    side.renderer->SetRenderTarget(target);
    side.renderer->SetClearPending(true);
    return target;
}

// A layer set: its children are composed into a surface with alpha (the first replaces it), which is then drawn over
// the background with the set's opacity.
void ThroughLayerSet(CSide& side, const CImageDraw& child, float setAlpha = 1.0f) {
    auto set = StartTarget(side, kFormatAlpha);
    CImageDraw base;
    base.surface = side.Picture(120, 90, kFormatAlpha, 7);
    base.world.Translate(10, 10);
    side.Draw(base);
    side.Draw(child);
    side.renderer->SetRenderTarget(nullptr);
    Background(side);
    CImageDraw composed;
    composed.surface = set;
    composed.alpha = setAlpha;
    side.Draw(composed);
}

struct CSourceKind {
    const char* name;
    int format;
    bool mask;
};
constexpr CSourceKind kSources[] = {
    {"opaque", kFormatOpaque, false}, {"alpha", kFormatAlpha, false}, {"masked", kFormatOpaque, true}};
struct CModeName {
    const char* name;
    int mode;
};
constexpr CModeName kModes[] = {{"normal", kModeNormal},
                                {"add", kModeAdd},
                                {"multiply", kModeMultiply},
                                {"colorkey", kModeColorKey},
                                {"screen", kModeScreen}};
constexpr float kOpacities[] = {1.0f, 0.5f, 0.2f};

CImageDraw Subject(CSide& side, const CSourceKind& source, int mode, float alpha) {
    CImageDraw image;
    image.surface = side.Picture(100, 80, source.format, 3);
    if (source.mask)
        image.mask = side.Picture(100, 80, kFormatGray, 5);
    image.world.Translate(30, 20);
    image.alpha = alpha;
    image.mode = mode;
    // A colour that the pattern contains, so that keyed pixels exist.
    image.colorKey = 0x000000;
    return image;
}

TEST_F(GpuRendererTest, EveryBlendModeSourceKindAndOpacityOnTheFrameMatchesSoftware) {
    for (const CModeName& mode : kModes)
        for (const CSourceKind& source : kSources)
            for (const float alpha : kOpacities) {
                const std::string name =
                    std::string("frame ") + mode.name + " " + source.name + " " + std::to_string(int(alpha * 100));
                const CImageDifference d = Compare(name, [&](CSide& side) {
                    Background(side);
                    side.Draw(Subject(side, source, mode.mode, alpha));
                });
                EXPECT_TRUE(d.Matches()) << name << ": " << Describe(d);
            }
}

// Layer sets compose their children into a surface with alpha first; the modes then work on both alphas.
TEST_F(GpuRendererTest, EveryBlendModeIntoASurfaceWithAlphaMatchesSoftware) {
    for (const CModeName& mode : kModes)
        for (const CSourceKind& source : kSources)
            for (const float alpha : kOpacities) {
                const std::string name =
                    std::string("layer set ") + mode.name + " " + source.name + " " + std::to_string(int(alpha * 100));
                const CImageDifference d = Compare(
                    name, [&](CSide& side) { ThroughLayerSet(side, Subject(side, source, mode.mode, alpha)); },
                    kTolerance);
                EXPECT_TRUE(d.Matches()) << name << ": " << Describe(d);
            }
}

TEST_F(GpuRendererTest, ColourEffectsMatchSoftware) {
    for (int effects = 1; effects < 8; ++effects)
        for (const CSourceKind& source : kSources) {
            const bool negative = effects & 1, grayscale = effects & 2, multiply = effects & 4;
            const std::string name = std::string("effects") + (negative ? " negative" : "") +
                                     (grayscale ? " grayscale" : "") + (multiply ? " multiply" : "") + " " +
                                     source.name;
            const CImageDifference d = Compare(
                name,
                [&](CSide& side) {
                    Background(side);
                    CImageDraw image = Subject(side, source, kModeNormal, 0.8f);
                    image.negative = negative;
                    image.grayscale = grayscale;
                    image.colorMultiply = multiply ? 0xC08040 : 0;
                    side.Draw(image);
                },
                kTolerance);
            EXPECT_TRUE(d.Matches()) << name << ": " << Describe(d);
        }
}

TEST_F(GpuRendererTest, RuleMaskAtSeveralStepsMatchesSoftware) {
    for (const int vague : {0, 16, 64})
        for (const int step : {-vague, 40, 128, 200, 255 + vague}) {
            const std::string name = "rule vague " + std::to_string(vague) + " step " + std::to_string(step);
            const CImageDifference d = Compare(name, [&](CSide& side) {
                Background(side);
                CImageDraw image;
                image.surface = side.Picture(kWidth, kHeight, kFormatOpaque, 4);
                image.mask = side.Picture(kWidth, kHeight, kFormatGray, 6);
                image.maskVague = vague;
                image.maskStep = step;
                side.Draw(image);
            });
            EXPECT_TRUE(d.Matches()) << name << ": " << Describe(d);
        }
}

// The screen's transitions: the new picture goes into an opaque render target that replaces its contents on the
// first draw, which is then laid over the old picture by its opacity (cross-fade) or a rule.
TEST_F(GpuRendererTest, CrossFadeAndRuleTransitionsMatchSoftware) {
    for (const int kind : {1, 2})
        for (const int stage : {0, 1, 2, 3}) {
            const std::string name = std::string(kind == 1 ? "cross-fade " : "rule wipe ") + std::to_string(stage);
            const CImageDifference d = Compare(
                name,
                [&](CSide& side) {
                    Background(side);
                    auto transition = StartTarget(side, kFormatOpaque);
                    CImageDraw page;
                    page.surface = side.Picture(140, 100, kFormatAlpha, 8);
                    page.world.Translate(5, 5);
                    page.alpha = 0.7f; // ignored by the replacing draw
                    side.Draw(page);
                    CImageDraw over = page;
                    over.surface = side.Picture(60, 40, kFormatAlpha, 2);
                    over.world.Translate(70, 50);
                    over.alpha = 1.0f;
                    side.Draw(over);
                    side.renderer->SetRenderTarget(nullptr);
                    CImageDraw shown;
                    shown.surface = transition;
                    if (kind == 1) {
                        shown.alpha = float(stage) / 3.0f;
                    } else {
                        shown.mask = side.Picture(kWidth, kHeight, kFormatGray, 1);
                        shown.maskVague = 24;
                        shown.maskStep = -24 + stage * 100;
                    }
                    side.Draw(shown);
                },
                kTolerance);
            EXPECT_TRUE(d.Matches()) << name << ": " << Describe(d);
        }
}

TEST_F(GpuRendererTest, ClippedAndFractionallyPlacedImagesLandOnTheSamePixels) {
    struct CCase {
        const char* name;
        float x, y;
        TRect<float> clip;
    };
    const CCase cases[] = {
        {"whole at 10.6, 7.2", 10.6f, 7.2f, {}},
        {"whole at -20.5, -9.4", -20.5f, -9.4f, {}},
        {"clip at 12, 9", 12.0f, 9.0f, TRect<float>::FromEdges(10, 5, 69, 44)},
    };
    for (const CCase& c : cases) {
        const CImageDifference d = Compare(c.name, [&](CSide& side) {
            Background(side);
            CImageDraw image;
            image.surface = side.Picture(100, 80, kFormatAlpha, 12);
            image.world.Translate(c.x, c.y);
            image.clip = c.clip;
            side.Draw(image);
        });
        // Left of and above the frame the image's bounds are truncated toward zero and lose its last row; the
        // OpenGL renderer places it by the same bounds.
        EXPECT_TRUE(d.Matches()) << c.name << ": " << Describe(d);
    }
}

TEST_F(GpuRendererTest, EveryPassCompiles) {
    EXPECT_FALSE(m_gpuRenderer->BuildAllPasses()) << m_gpuRenderer->Error();
}

TEST_F(GpuRendererTest, SurfacesKeepTheirPixelsThroughDrawingAndLocking) {
    // A render target drawn into by the GPU reads back what was drawn; memory writes afterwards reach the texture.
    auto target = m_gpu.renderer->CreateSurface();
    ASSERT_FALSE(target->Create(8, 4, kFormatAlpha, true));
    m_gpu.renderer->SetRenderTarget(target);
    m_gpu.renderer->SetClearPending(true);
    CImageDraw image;
    image.surface = m_gpu.Picture(8, 4, kFormatAlpha, 1);
    m_gpu.Draw(image);
    m_gpu.renderer->SetRenderTarget(nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(target->GetPixel({x, y}), image.surface->GetPixel({x, y})) << x << "," << y;
    target->Fill(0xFF102030);
    m_gpu.renderer->ClearTarget();
    CImageDraw filled;
    filled.surface = target;
    m_gpu.Draw(filled);
    CSurface frame;
    m_gpu.renderer->CaptureScreen(frame);
    // An alpha source at full opacity takes sa·(s − d) >> 8 of the difference: 255/256 of 0x10 is 0x0F.
    EXPECT_EQ(frame.GetPixel({3, 2}) & 0xFFFFFF, 0x0F1F2F);
    EXPECT_EQ(frame.GetPixel({9, 2}) & 0xFFFFFF, 0);
}

// Rotation and scaling sample between pixels: both renderers walk the source in 16.16 fixed point from the same
// start and weigh the four neighbours in 8-bit fixed point, and both place the copy by the same bounds, so the edges
// match as well as the inside (a picture larger than the frame, whose copy is cut at the frame's edges).
TEST_F(GpuRendererTest, RotatedAndScaledImagesMatchSoftware) {
    struct CCase {
        const char* name;
        float angle, scale;
    };
    const CCase cases[] = {{"scaled 1.5", 0.0f, 1.5f}, {"scaled 0.6", 0.0f, 0.6f}, {"rotated 30", 0.5236f, 1.0f}};
    for (const CCase& c : cases) {
        const CImageDifference all = Compare(std::string(c.name) + " (all pixels)", [&](CSide& side) {
            Background(side);
            CImageDraw image;
            image.surface = side.Picture(60, 50, kFormatOpaque, 13);
            image.world = Turned(70, 50, c.angle, c.scale, 30, 25);
            side.Draw(image);
        });
        EXPECT_TRUE(all.Matches()) << c.name << ": " << Describe(all);
        const CImageDifference inside = Compare(std::string(c.name) + " (larger than the frame)", [&](CSide& side) {
            CImageDraw image;
            image.surface = side.renderer->CreateSurface();
            ASSERT_FALSE(image.surface->Create(400, 400, kFormatOpaque, false));
            image.surface->Lock();
            for (int y = 0; y < 400; ++y)
                for (int x = 0; x < 400; ++x) {
                    std::uint8_t* p = image.surface->GetLine(y) + x * 4;
                    p[0] = std::uint8_t(x / 2), p[1] = std::uint8_t(y / 2), p[2] = std::uint8_t((x + y) / 4);
                    p[3] = 255;
                }
            image.surface->Unlock();
            image.world = Turned(80, 60, c.angle, c.scale, 200, 200);
            side.Draw(image);
        });
        EXPECT_TRUE(inside.Matches()) << c.name << ": " << Describe(inside);
    }
}

// Transformed layers combine the sampling walk with everything else a layer can have: every source kind, modes,
// opacity, masks and colour effects, onto the frame and into a layer set's surface with alpha.
TEST_F(GpuRendererTest, TransformedLayersWithModesMasksAndEffectsMatchSoftware) {
    struct CCase {
        const char* name;
        float angle, scale;
        CSourceKind source;
        int mode;
        float alpha;
        bool negative, grayscale;
        int multiply;
        bool layerSet;
    };
    const CCase cases[] = {
        {"rotated 30 alpha normal", 0.5236f, 1.0f, kSources[1], kModeNormal, 1.0f, false, false, 0, false},
        {"rotated -70 masked add 60", -1.2217f, 1.2f, kSources[2], kModeAdd, 0.6f, false, false, 0, false},
        {"scaled 0.45 opaque screen", 0.0f, 0.45f, kSources[0], kModeScreen, 1.0f, false, false, 0, false},
        {"scaled 2.3 alpha multiply 80", 0.0f, 2.3f, kSources[1], kModeMultiply, 0.8f, false, false, 0, false},
        {"rotated 10 opaque colorkey", 0.1745f, 0.9f, kSources[0], kModeColorKey, 1.0f, false, false, 0, false},
        {"rotated 45 alpha grayscale multiply", 0.7854f, 0.8f, kSources[1], kModeNormal, 0.9f, false, true, 0x80C0FF,
         false},
        {"rotated 200 opaque negative", 3.4907f, 1.1f, kSources[0], kModeNormal, 1.0f, true, false, 0, false},
        {"set rotated 30 alpha normal", 0.5236f, 1.0f, kSources[1], kModeNormal, 1.0f, false, false, 0, true},
        {"set rotated 30 masked normal 50", 0.5236f, 1.0f, kSources[2], kModeNormal, 0.5f, false, false, 0, true},
        {"set scaled 1.7 alpha add", 0.0f, 1.7f, kSources[1], kModeAdd, 1.0f, false, false, 0, true},
        {"set rotated 120 opaque screen 70", 2.0944f, 0.7f, kSources[0], kModeScreen, 0.7f, false, false, 0, true},
        {"set rotated 80 alpha multiply negative", 1.3963f, 1.0f, kSources[1], kModeMultiply, 1.0f, true, false, 0,
         true},
    };
    for (const CCase& c : cases) {
        const CImageDifference d = Compare(c.name, [&](CSide& side) {
            CImageDraw image = Subject(side, c.source, c.mode, c.alpha);
            image.world = Turned(80, 60, c.angle, c.scale, 50, 40);
            image.negative = c.negative;
            image.grayscale = c.grayscale;
            image.colorMultiply = c.multiply;
            if (c.layerSet) {
                ThroughLayerSet(side, image, 0.9f);
                return;
            }
            Background(side);
            side.Draw(image);
        });
        EXPECT_TRUE(d.Matches()) << c.name << ": " << Describe(d);
    }
}

// A layer that moves keeps its transformed copy and shows it at the new place, unless the copy was cut at the
// target's edges or the image changed; both renderers decide alike, so a moved layer shows the same pixels.
TEST_F(GpuRendererTest, MovedLayersShowTheSamePixelsAsSoftware) {
    struct CCase {
        const char* name;
        float angle;
        float fromX, fromY, toX, toY;
        bool clip;
        bool changed;
    };
    const CCase cases[] = {
        {"rotated moved by a fraction", 0.5236f, 40.0f, 10.0f, 43.4f, 11.7f, false, false},
        {"rotated moved out of a cut", 0.5236f, 5.0f, 50.0f, 60.3f, 20.6f, false, false},
        {"rotated moved and changed", 0.5236f, 40.0f, 10.0f, 43.4f, 11.7f, false, true},
        {"clipped moved by a fraction", 0.0f, 20.0f, 20.0f, 31.6f, 24.5f, true, false},
    };
    for (const CCase& c : cases) {
        const CImageDifference d = Compare(c.name, [&](CSide& side) {
            side.kept.reset();
            CImageDraw image;
            image.surface = side.Picture(70, 50, kFormatAlpha, 11);
            if (c.clip)
                image.clip = TRect<float>::FromEdges(5, 3, 64, 46);
            image.world.Translate(c.fromX, c.fromY);
            image.world.Rotate(c.angle);
            Background(side);
            side.DrawKept(image);
            side.renderer->ClearTarget();
            image.world = CMatrix2D();
            image.world.Translate(c.toX, c.toY);
            image.world.Rotate(c.angle);
            image.appearanceChanged = c.changed;
            Background(side);
            side.DrawKept(image);
        });
        EXPECT_TRUE(d.Matches()) << c.name << ": " << Describe(d);
    }
}

// Values no script should produce still draw as the software renderer draws them: an opacity beyond 0 … 1 is held to
// it, a matrix that flattens the image or throws it far away draws nothing, and a mode with no blend draws nothing.
TEST_F(GpuRendererTest, OutOfRangeDrawsMatchSoftware) {
    struct CCase {
        const char* name;
        float alpha;
        int mode;
        float scaleX, x;
    };
    const CCase cases[] = {
        {"opacity 7.5", 7.5f, kModeNormal, 1.0f, 30.0f},       {"opacity -3", -3.0f, kModeAdd, 1.0f, 30.0f},
        {"flattened", 1.0f, kModeNormal, 0.0f, 30.0f},         {"far away", 1.0f, kModeNormal, 1.0f, 3.0e9f},
        {"far to the left", 1.0f, kModeNormal, 1.0f, -3.0e9f}, {"mode 9", 1.0f, 9, 1.0f, 30.0f},
    };
    for (const CCase& c : cases) {
        const CImageDifference d = Compare(c.name, [&](CSide& side) {
            Background(side);
            CImageDraw image = Subject(side, kSources[1], c.mode, c.alpha);
            image.world = CMatrix2D();
            image.world.Translate(c.x, 20);
            image.world.Rotate(0.3f);
            image.world.Scale(c.scaleX, 1.0f);
            side.Draw(image);
        });
        EXPECT_TRUE(d.Matches()) << c.name << ": " << Describe(d);
    }
}

TEST_F(GpuRendererTest, OpenGlEsCompilesEveryPassAndDrawsAlike) {
    auto* window = dynamic_cast<CSdlWindow*>(m_window);
    ASSERT_NE(window, nullptr);
    // The desktop renderer lets its context go before the embedded one is made on the same window.
    m_gpu.renderer.reset();
    m_gpuRenderer.reset();
    auto context = CEmbeddedContext::Create(window->Handle());
    if (!context)
        GTEST_SKIP() << "no OpenGL ES 3.0 context: " << SDL_GetError();
    auto embedded = std::make_shared<CGpuRenderer>(std::move(context));
    ASSERT_FALSE(embedded->Init(m_window)) << embedded->Error();
    ASSERT_NE(embedded->Version().find("OpenGL ES 3"), std::string::npos) << embedded->Version();
    EXPECT_FALSE(embedded->BuildAllPasses()) << embedded->Error();
    m_gpu.renderer = embedded;
    // A rotated, masked, grayscale layer in a layer set, in each mode: sampling, masks, effects and every blend.
    for (const CModeName& mode : kModes) {
        const std::string name = std::string("embedded ") + mode.name;
        const CImageDifference d = Compare(name, [&](CSide& side) {
            CImageDraw image = Subject(side, kSources[2], mode.mode, 0.8f);
            image.world.Rotate(0.4f);
            image.grayscale = true;
            ThroughLayerSet(side, image);
        });
        EXPECT_TRUE(d.Matches()) << name << ": " << Describe(d);
    }
}

} // namespace
} // namespace velmora
