// The GPU renderer: composes frames on OpenGL (3.3 core or ES 3.0) into a frame texture and shows it through the
// window's context. Each image is one textured quad drawn by one of the generated passes.
#pragma once

#include "render/IGraphicsRenderer.h"
#include "render/gl/GlFunctions.h"
#include "render/gl/PassSource.h"
#include "render/gl/PassTables.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

class CGpuSurface;
class IGlContext;
struct CGlState;

// True for renderer names of OpenGL drivers that rasterise on the CPU (Mesa's llvmpipe and softpipe, and the like):
// there the software renderer is faster and lighter.
bool IsSoftwareRasteriser(std::string_view rendererName);

class CGpuRenderer : public IGraphicsRenderer {
public:
    explicit CGpuRenderer(std::unique_ptr<IGlContext> context);
    ~CGpuRenderer() override;
    CGpuRenderer(const CGpuRenderer&) = delete;
    CGpuRenderer& operator=(const CGpuRenderer&) = delete;

    // Binds the context, looks the functions up, builds the first pass and a frame texture of the window's client
    // size; true on failure, with the reason in Error().
    [[nodiscard]] bool Init(IPlatformWindow* window) override;
    void BeginFrame() override;
    // Shows the frame texture in the window.
    void EndFrame() override;
    // Always the frame, whatever the current target.
    void ClearTarget() override;
    int GetWidth() const override;
    int GetHeight() const override;
    // The frame surface while the window is the target.
    std::shared_ptr<ISurface> GetRenderTarget() const override;
    void SetRenderTarget(const std::shared_ptr<ISurface>& surface) override;
    // One read-back of the frame.
    void CaptureScreen(ISurface& surface) override;
    bool GetClearPending() const override { return m_clearPending; }
    void SetClearPending(bool pending) override { m_clearPending = pending; }
    void DrawImage(const CImageDraw& image, std::unique_ptr<IDrawCache>& cache) override;
    std::shared_ptr<ISurface> CreateSurface() override;

    // The driver's renderer and version strings, once Init read them.
    const std::string& RendererName() const { return m_rendererName; }
    const std::string& Version() const { return m_version; }
    // Why Init or a pass failed; empty otherwise.
    const std::string& Error() const { return m_error; }
    // Builds every pass now rather than at first use; true when one does not compile.
    [[nodiscard]] bool BuildAllPasses();

    // The context failed during the game: it could not be made current, a frame ended with an out-of-memory or
    // context-lost error, the driver reported a reset, or VELMORA_GL_FAIL_AT_FRAME asked for it. From then on
    // nothing touches the context; the surfaces keep their memory side, and the frame that just ended may not have
    // reached the screen.
    bool IsLost() const { return m_lost; }
    // What failed, for the log.
    const std::string& LossReason() const { return m_lossReason; }

private:
    // The uniforms every pass has, in the order of kUniformNames.
    enum EUniform : int {
        kTargetSize,
        kCopyOrigin,
        kWalkStart,
        kWalkStep,
        kSourceRect,
        kSmoothSampling,
        kSourceOpaque,
        kOpacity,
        kLayerMode,
        kAlphaSource,
        kCopyOnly,
        kColorKey,
        kColorMultiply,
        kZeroBits,
        kUniformCount
    };
    struct CPass {
        unsigned program = 0;
        bool failed = false;
        std::array<int, kUniformCount> uniforms{};
    };
    // The pass's program, built at its first use; null when it does not build.
    CPass* Pass(int index);
    // Compiles and links the vertex shader with the pixel shader text; 0 on failure (the reason in m_error).
    unsigned Link(const std::string& pixelSource);
    bool Fail(std::string reason);
    void Lose(std::string reason);
    // After a frame was shown: the forced failure, the driver's errors and its reset status.
    void CheckContext();
    CGpuSurface* Target();
    // Copies the part of the target that a draw covers into the back texture, which every pass reads.
    void CopyBack(int x, int y, int width, int height);
    void DrawQuad(const float (&vertices)[16]);

    std::unique_ptr<IGlContext> m_context;
    std::shared_ptr<CGlState> m_state;
    std::string m_versionLine;
    std::array<CPass, kPassCount> m_passes;
    CPass m_present;
    unsigned m_vertexArray = 0, m_vertexBuffer = 0;
    unsigned m_nearestSampler = 0;
    unsigned m_backTexture = 0;
    int m_backWidth = 0, m_backHeight = 0;
    CPassTables m_tables;
    std::shared_ptr<CGpuSurface> m_frame;
    std::shared_ptr<ISurface> m_target; // empty: the frame
    bool m_clearPending = false;
    std::string m_rendererName, m_version, m_error;
    PFNGLGETGRAPHICSRESETSTATUSPROC m_resetStatus = nullptr; // null where the driver has no such query
    long long m_framesShown = 0;
    long long m_failAtFrame = 0; // VELMORA_GL_FAIL_AT_FRAME; 0: never
    bool m_lost = false;
    std::string m_lossReason;
};

} // namespace velmora
