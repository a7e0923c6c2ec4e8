// The GPU renderer's frames, targets and drawing.
#include "render/gl/GpuRenderer.h"

#include "platform/GlContext.h"
#include "platform/PlatformWindow.h"
#include "render/ImageDraw.h"
#include "render/gl/GlState.h"
#include "render/gl/GpuDrawCache.h"
#include "render/gl/GpuSurface.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// The uniforms' names in the order of CGpuRenderer::EUniform.
constexpr const char* kUniformNames[] = {"targetSize",     "copyOrigin",   "walkStart",     "walkStep",  "sourceRect",
                                         "smoothSampling", "sourceOpaque", "opacity",       "layerMode", "alphaSource",
                                         "copyOnly",       "colorKey",     "colorMultiply", "zeroBits"};

// The image's surface as one of this renderer's; a memory surface from elsewhere is copied (every draw, since its
// writes cannot be seen).
CGpuSurface* AsGpuSurface(const std::shared_ptr<ISurface>& surface, std::shared_ptr<CGpuSurface>& copy,
                          const std::shared_ptr<CGlState>& state) {
    // A surface that is already a CGpuSurface is drawn directly. Any other surface goes through
    // the copy, which the caller keeps in the draw cache so that the same copy object is reused
    // from draw to draw.
    if (auto* gpu = dynamic_cast<CGpuSurface*>(surface.get()))
        return gpu;
    if (!copy)
        copy = std::make_shared<CGpuSurface>(state);
    // The copy is re-created each draw with the source's current size and format. A true result is
    // a failure, and the image is then not drawn.
    if (copy->Create(surface->GetWidth(), surface->GetHeight(), surface->GetFormat(), false))
        return nullptr;
    surface->Lock();
    copy->Lock();
    for (int y = 0; y < surface->GetHeight(); ++y) {
        const std::uint8_t* from = surface->GetLine(y);
        std::uint8_t* to = copy->GetLine(y);
        // Each row copies the copy's pitch in bytes. A row whose line is null on either side is
        // skipped.
        if (from && to)
            std::memcpy(to, from, std::size_t(copy->GetPitch()));
    }
    copy->Unlock();
    surface->Unlock();
    return copy.get();
}

// The frame at whose end the context is made to fail (VELMORA_GL_FAIL_AT_FRAME=N, counting the frames this renderer
// shows from 1), so that the switch to software can be tried without a real driver failure; 0 when unset.
long long ForcedFailureFrame() {
    // An unset or empty variable means no forced failure.
    const char* text = std::getenv("VELMORA_GL_FAIL_AT_FRAME");
    if (!text || *text == '\0')
        return 0;
    const char* end = text + std::strlen(text);
    long long frame = 0;
    // The whole text must be a number of at least 1. "12x" fails on the leftover text, "0" and
    // "-3" fail the range test, and a value too large for long long fails with an error.
    const auto [rest, error] = std::from_chars(text, end, frame);
    if (error != std::errc() || rest != end || frame < 1) {
        std::fprintf(stderr, "velmora: VELMORA_GL_FAIL_AT_FRAME takes a frame number of 1 or more, not '%s'; ignored\n",
                     text);
        return 0;
    }
    return frame;
}

// The driver's reset-status query where it offers one. GLX resolves any name beginning with "gl", known or not, so
// the extension list decides rather than the look-up.
PFNGLGETGRAPHICSRESETSTATUSPROC ResetStatusQuery(IGlContext& context) {
    // These two functions are not in CGlFunctions and are looked up here only to read the
    // extension list.
    const auto getIntegerv = reinterpret_cast<PFNGLGETINTEGERVPROC>(context.GetProcAddress("glGetIntegerv"));
    const auto getStringi = reinterpret_cast<PFNGLGETSTRINGIPROC>(context.GetProcAddress("glGetStringi"));
    if (!getIntegerv || !getStringi)
        return nullptr;
    const bool embedded = context.IsEmbedded();
    // Under OpenGL ES the robustness query from the KHR extension carries the KHR suffix; desktop
    // OpenGL names it without a suffix.
    const std::pair<std::string_view, const char*> queries[] = {
        {"GL_KHR_robustness", embedded ? "glGetGraphicsResetStatusKHR" : "glGetGraphicsResetStatus"},
        {"GL_ARB_robustness", "glGetGraphicsResetStatusARB"},
        {"GL_EXT_robustness", "glGetGraphicsResetStatusEXT"},
    };
    GLint count = 0;
    getIntegerv(GL_NUM_EXTENSIONS, &count);
    // The driver's extensions are walked in the driver's order, and the first of the three found
    // decides. If that function's look-up fails, null is returned and the others are not tried.
    for (GLint i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(getStringi(GL_EXTENSIONS, GLuint(i)));
        if (!name)
            continue;
        for (const auto& [extension, function] : queries)
            if (extension == name)
                return reinterpret_cast<PFNGLGETGRAPHICSRESETSTATUSPROC>(context.GetProcAddress(function));
    }
    return nullptr;
}

// Only wording for the loss message; an unknown reset and any other status take the last text.
const char* ResetKind(GLenum status) {
    switch (status) {
    case GL_GUILTY_CONTEXT_RESET:
        return "caused by this context";
    case GL_INNOCENT_CONTEXT_RESET:
        return "caused elsewhere";
    default:
        return "cause unknown";
    }
}

} // namespace

// The match is on substrings of the lower-cased name, so "LLVMPIPE" or a longer name containing
// "swrast" both count.
bool IsSoftwareRasteriser(std::string_view rendererName) {
    std::string name(rendererName);
    // Each character is passed to tolower as unsigned char, so bytes above 127 never reach it as
    // negative values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* marker : {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swiftshader", "lavapipe"})
        if (name.find(marker) != std::string::npos)
            return true;
    return false;
}

// The state is shared with every surface made here, and alive stays false until Init succeeds. The
// forced-failure frame is read once, at construction.
CGpuRenderer::CGpuRenderer(std::unique_ptr<IGlContext> context)
    : m_context(std::move(context)), m_state(std::make_shared<CGlState>()), m_failAtFrame(ForcedFailureFrame()) {}

CGpuRenderer::~CGpuRenderer() {
    // GL objects are deleted only when the context exists, is alive and can be made current
    // (MakeCurrent returns true on failure). The frame and target are dropped first: if these hold
    // the last references, their surfaces go away while the context is still current and marked
    // alive.
    if (m_context && m_state->alive && !m_context->MakeCurrent()) {
        m_frame.reset();
        m_target.reset();
        const CGlFunctions& gl = m_state->gl;
        for (CPass& pass : m_passes)
            if (pass.program)
                gl.DeleteProgram(pass.program);
        if (m_present.program)
            gl.DeleteProgram(m_present.program);
        if (m_backTexture)
            gl.DeleteTextures(1, &m_backTexture);
        m_tables.Free(gl);
        if (m_nearestSampler)
            gl.DeleteSamplers(1, &m_nearestSampler);
        if (m_vertexBuffer)
            gl.DeleteBuffers(1, &m_vertexBuffer);
        if (m_vertexArray)
            gl.DeleteVertexArrays(1, &m_vertexArray);
    }
    // Surfaces still held by layers keep their memory side but no longer touch the context.
    m_state->alive = false;
}

// Returns true so that Init can report failure with a single return Fail(...).
bool CGpuRenderer::Fail(std::string reason) {
    m_error = std::move(reason);
    return true;
}

void CGpuRenderer::Lose(std::string reason) {
    // Only the first loss is recorded; later reasons are ignored.
    if (m_lost)
        return;
    m_lost = true;
    m_lossReason = std::move(reason);
    // A lost context must not be called again (a reset one may hang or fail anew); its objects go with it when it
    // is deleted, and the surfaces fall back on their memory side.
    m_state->alive = false;
}

// Runs once per shown frame, after the buffer swap. With VELMORA_GL_FAIL_AT_FRAME=3 the third call
// loses the context. After a loss, alive is false, so EndFrame returns early and this check does
// not run again.
void CGpuRenderer::CheckContext() {
    ++m_framesShown;
    if (m_failAtFrame != 0 && m_framesShown == m_failAtFrame)
        return Lose("the OpenGL context failed at frame " + std::to_string(m_framesShown) +
                    " (forced by VELMORA_GL_FAIL_AT_FRAME)");
    const CGlFunctions& gl = m_state->gl;
    // Errors are flags that stay set until read; a driver reports at most a few at once.
    for (int read = 0; read < 8; ++read) {
        const GLenum error = gl.GetError();
        if (error == GL_NO_ERROR)
            break;
        if (error == GL_OUT_OF_MEMORY)
            return Lose("OpenGL ran out of memory");
        if (error == GL_CONTEXT_LOST)
            return Lose("the OpenGL context was lost");
    }
    // The reset query is null when the driver offers no robustness extension; the check then rests
    // on the error flags alone.
    if (m_resetStatus)
        if (const GLenum status = m_resetStatus(); status != GL_NO_ERROR)
            return Lose(std::string("the graphics device was reset (") + ResetKind(status) + ")");
}

// Returns true on failure with the reason in m_error; on success the frame exists and drawing goes
// to it.
bool CGpuRenderer::Init(IPlatformWindow* window) {
    if (!window || !m_context)
        return Fail("no window or no OpenGL context");
    CWindowSize size = window->ClientSize();
    // A minimised window can report an empty client area, so it is restored once and measured
    // again.
    if ((size.width < 1 || size.height < 1) && window->IsMinimized()) {
        window->Restore();
        size = window->ClientSize();
    }
    if (size.width < 1 || size.height < 1)
        return Fail("the window's client area is empty");
    if (m_context->MakeCurrent())
        return Fail("the OpenGL context cannot be made current");
    std::string missing;
    if (m_state->gl.Load([this](const char* name) { return m_context->GetProcAddress(name); }, missing))
        return Fail("the OpenGL driver lacks " + missing);
    // Alive must be set before any pass is built, because Pass returns null while the context is
    // not alive.
    m_state->alive = true;
    m_state->embedded = m_context->IsEmbedded();
    m_resetStatus = ResetStatusQuery(*m_context);
    const CGlFunctions& gl = m_state->gl;
    // GetString may return null, which is read as an empty string.
    const auto text = [&gl](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(gl.GetString(name));
        return std::string(value ? value : "");
    };
    m_rendererName = text(GL_RENDERER);
    m_version = text(GL_VERSION);
    m_versionLine = ShaderVersionLine(m_state->embedded);

    // A single vertex array and buffer serve every quad. Attribute 0 is each vertex's first two
    // floats and attribute 1 its second two, with a 16-byte stride matching DrawQuad's 16-float
    // arrays. The buffer is bound first because VertexAttribPointer records the buffer bound at
    // the time of the call.
    gl.GenVertexArrays(1, &m_vertexArray);
    gl.BindVertexArray(m_vertexArray);
    gl.GenBuffers(1, &m_vertexBuffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                           reinterpret_cast<const void*>(2 * sizeof(float)));
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    // The passes read single texels (their filtering is their own); the frame is shown one to one.
    gl.GenSamplers(1, &m_nearestSampler);
    gl.SamplerParameteri(m_nearestSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.SamplerParameteri(m_nearestSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.SamplerParameteri(m_nearestSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.SamplerParameteri(m_nearestSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Make returns true on failure.
    if (m_tables.Make(gl))
        return Fail("the lookup tables of the passes cannot be made");
    m_present.program = Link(PresentShaderSource(m_versionLine));
    // Link has already put its reason in m_error, so there is no Fail call here. The first pass is
    // built up front; the others are built on first use.
    if (!m_present.program || !Pass(0))
        return true;
    // The present program is given only its target size; the other uniform slots are never set for
    // it.
    m_present.uniforms[kTargetSize] = gl.GetUniformLocation(m_present.program, "targetSize");

    m_frame = std::make_shared<CGpuSurface>(m_state);
    // The frame is an opaque render target the size of the client area, and its framebuffer must
    // exist.
    if (m_frame->Create(size.width, size.height, kFormatOpaque, true) || !m_frame->Framebuffer())
        return Fail("no frame texture of " + std::to_string(size.width) + "x" + std::to_string(size.height));
    m_target.reset();
    // Any error left by the setup calls fails Init, even when every object was created.
    if (const GLenum error = gl.GetError(); error != GL_NO_ERROR)
        return Fail("OpenGL error " + std::to_string(error) + " while starting");
    return false;
}

// Returns the program, or 0 with the compile or link log in m_error. The vertex shader is the same
// for every pass; only the pixel source varies.
unsigned CGpuRenderer::Link(const std::string& pixelSource) {
    const CGlFunctions& gl = m_state->gl;
    const auto compile = [&](GLenum kind, const std::string& source) -> unsigned {
        const unsigned shader = gl.CreateShader(kind);
        const char* text = source.c_str();
        gl.ShaderSource(shader, 1, &text, nullptr);
        gl.CompileShader(shader);
        GLint ok = GL_FALSE;
        gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok == GL_TRUE)
            return shader;
        // The log is cut at 1023 characters plus its terminator.
        char log[1024] = {};
        gl.GetShaderInfoLog(shader, sizeof(log), nullptr, log);
        m_error = std::string("a shader does not compile: ") + log;
        gl.DeleteShader(shader);
        return 0;
    };
    const unsigned vertex = compile(GL_VERTEX_SHADER, VertexShaderSource(m_versionLine));
    if (!vertex)
        return 0;
    const unsigned pixel = compile(GL_FRAGMENT_SHADER, pixelSource);
    if (!pixel) {
        gl.DeleteShader(vertex);
        return 0;
    }
    unsigned program = gl.CreateProgram();
    gl.AttachShader(program, vertex);
    gl.AttachShader(program, pixel);
    gl.LinkProgram(program);
    // The shaders can be deleted right after linking: an attached shader is only flagged for
    // deletion, and the program keeps what it linked.
    gl.DeleteShader(vertex);
    gl.DeleteShader(pixel);
    GLint ok = GL_FALSE;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        gl.GetProgramInfoLog(program, sizeof(log), nullptr, log);
        m_error = std::string("a shader does not link: ") + log;
        gl.DeleteProgram(program);
        return 0;
    }
    // The program must be current for Uniform1i to set its samplers. A texture name the program
    // lacks gets location -1, which OpenGL ignores. The program is left current.
    gl.UseProgram(program);
    const std::pair<const char*, int> units[] = {{"textureFore", kUnitFore},         {"textureMask", kUnitMask},
                                                 {"textureBack", kUnitBack},         {"textureDivide", kUnitDivide},
                                                 {"textureQuotient", kUnitQuotient}, {"textureRule", kUnitRule}};
    for (const auto& [name, unit] : units)
        gl.Uniform1i(gl.GetUniformLocation(program, name), unit);
    return program;
}

// Builds a pass's program on first request and keeps it. A pass that failed once is marked and
// never linked again, so a broken variant costs one attempt, not one per draw.
CGpuRenderer::CPass* CGpuRenderer::Pass(int index) {
    if (index < 0 || index >= kPassCount || !m_state->alive)
        return nullptr;
    CPass& pass = m_passes[std::size_t(index)];
    if (pass.failed)
        return nullptr;
    if (pass.program)
        return &pass;
    pass.program = Link(PixelShaderSource(m_versionLine, PassVariant(index)));
    if (!pass.program) {
        pass.failed = true;
        return nullptr;
    }
    const CGlFunctions& gl = m_state->gl;
    // Ties the name list to the enum, so adding a uniform without its name fails to compile. A
    // uniform the variant does not use gets location -1.
    static_assert(std::size(kUniformNames) == kUniformCount);
    for (int uniform = 0; uniform < kUniformCount; ++uniform)
        pass.uniforms[std::size_t(uniform)] = gl.GetUniformLocation(pass.program, kUniformNames[uniform]);
    return &pass;
}

bool CGpuRenderer::BuildAllPasses() {
    bool failed = false;
    for (int index = 0; index < kPassCount; ++index)
        failed = !Pass(index) || failed;
    return failed;
}

void CGpuRenderer::BeginFrame() {
    // Does nothing once the context is lost; a context that can no longer be made current is
    // treated as lost.
    if (!m_context || m_lost)
        return;
    if (m_context->MakeCurrent())
        Lose("the OpenGL context cannot be made current");
}

void CGpuRenderer::EndFrame() {
    // Presents the frame texture on the window's default framebuffer, over the drawable's whole
    // size, which may differ from the frame's size.
    if (!m_state->alive || !m_frame)
        return;
    const CGlFunctions& gl = m_state->gl;
    const CWindowSize drawable = m_context->DrawableSize();
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, drawable.width, drawable.height);
    gl.Disable(GL_BLEND);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.UseProgram(m_present.program);
    // The present quad has its corners at 0 and 1 against a target size of 1 × 1, the same units
    // DrawImage gives in pixels against the target's size, so the frame is stretched over the
    // whole viewport.
    gl.Uniform2f(m_present.uniforms[kTargetSize], 1.0f, 1.0f);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, m_frame->Texture());
    gl.BindSampler(0, m_nearestSampler);
    // Four vertices in strip order (top-left, top-right, bottom-left, bottom-right), each a
    // position pair followed by a texture-coordinate pair of the same values.
    const float whole[16] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1};
    DrawQuad(whole);
    m_context->SwapBuffers();
    CheckContext();
}

void CGpuRenderer::ClearTarget() {
    // Clears the frame, never a surface set as render target, to transparent black.
    if (!m_state->alive || !m_frame || !m_frame->Framebuffer())
        return;
    const CGlFunctions& gl = m_state->gl;
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_frame->Framebuffer());
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    m_frame->MarkDrawn();
}

int CGpuRenderer::GetWidth() const {
    return m_frame ? m_frame->GetWidth() : 0;
}

int CGpuRenderer::GetHeight() const {
    return m_frame ? m_frame->GetHeight() : 0;
}

std::shared_ptr<ISurface> CGpuRenderer::GetRenderTarget() const {
    return m_target ? m_target : std::static_pointer_cast<ISurface>(m_frame);
}

void CGpuRenderer::SetRenderTarget(const std::shared_ptr<ISurface>& surface) {
    // Setting the frame itself stores null, so null and the frame both mean drawing to the frame.
    m_target = surface == m_frame ? nullptr : surface;
}

CGpuSurface* CGpuRenderer::Target() {
    // A target that is not one of this renderer's render targets yields null, and DrawImage then
    // draws nothing.
    if (!m_target)
        return m_frame.get();
    // Only this renderer's render-target surfaces can be drawn into.
    auto* gpu = dynamic_cast<CGpuSurface*>(m_target.get());
    return gpu && gpu->IsRenderTarget() ? gpu : nullptr;
}

void CGpuRenderer::CaptureScreen(ISurface& surface) {
    // Capturing into the frame itself is skipped, and a surface that cannot be created as an
    // opaque surface of the frame's size stays as it was.
    if (!m_state->alive || !m_frame || &surface == m_frame.get() || !m_frame->Framebuffer())
        return;
    const int width = m_frame->GetWidth(), height = m_frame->GetHeight();
    if (surface.Create(width, height, kFormatOpaque, false))
        return;
    const CGlFunctions& gl = m_state->gl;
    // Pack alignment 1 keeps the rows tight at width × 4 bytes, which is the stride the row copy
    // below uses; 640 × 480 reads 1,228,800 bytes.
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_frame->Framebuffer());
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    surface.Lock();
    for (int y = 0; y < height; ++y)
        if (std::uint8_t* line = surface.GetLine(y))
            std::memcpy(line, pixels.data() + std::size_t(y) * std::size_t(width) * 4, std::size_t(width) * 4);
    surface.Unlock();
}

std::shared_ptr<ISurface> CGpuRenderer::CreateSurface() {
    // Surfaces share the renderer's state, so after a loss they see alive turn false and stop
    // touching the context.
    return std::make_shared<CGpuSurface>(m_state);
}

// Copies the target region into unit kUnitBack's texture at its corner, so texel (0, 0) holds
// target pixel (x, y) and the blend can read the pixels it draws over.
void CGpuRenderer::CopyBack(int x, int y, int width, int height) {
    const CGlFunctions& gl = m_state->gl;
    gl.ActiveTexture(GL_TEXTURE0 + kUnitBack);
    if (!m_backTexture)
        gl.GenTextures(1, &m_backTexture);
    gl.BindTexture(GL_TEXTURE_2D, m_backTexture);
    // The back texture only grows, to the largest width and largest height seen so far: 100 × 50
    // followed by 80 × 120 reallocates it at 100 × 120. A single mip level keeps it complete.
    if (m_backWidth < width || m_backHeight < height) {
        m_backWidth = std::max(m_backWidth, width);
        m_backHeight = std::max(m_backHeight, height);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_backWidth, m_backHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}

void CGpuRenderer::DrawQuad(const float (&vertices)[16]) {
    const CGlFunctions& gl = m_state->gl;
    gl.BindVertexArray(m_vertexArray);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // The parameter is a reference to the array, so sizeof gives all 16 floats (64 bytes) rather
    // than a pointer's size.
    gl.BufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STREAM_DRAW);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void CGpuRenderer::DrawImage(const CImageDraw& image, std::unique_ptr<IDrawCache>& cache) {
    // Gray surfaces are masks and are never drawn as images, and nothing is drawn once the context
    // is gone.
    if (!image.surface || image.surface->GetFormat() == kFormatGray || !m_state->alive)
        return;
    CGpuSurface* target = Target();
    const unsigned framebuffer = target && target->GetFormat() != kFormatGray ? target->Framebuffer() : 0;
    if (!framebuffer)
        return;
    // A cache that is absent or of another kind is replaced with a fresh GPU cache.
    auto* drawn = dynamic_cast<CGpuDrawCache*>(cache.get());
    if (!drawn) {
        auto made = std::make_unique<CGpuDrawCache>();
        drawn = made.get();
        cache = std::move(made);
    }
    CGpuSurface* fore = AsGpuSurface(image.surface, drawn->foreignFore, m_state);
    // A surface is never drawn into itself.
    if (!fore || fore == target)
        return;
    const int targetWidth = target->GetWidth(), targetHeight = target->GetHeight();
    TGpuDrawArea area;
    // Nothing is drawn when the copy has nothing to show, lies outside the target, or needs a walk
    // wider than 32 bits.
    if (!drawn->Prepare(image, fore->GetWidth(), fore->GetHeight(), fore->GetFormat(), targetWidth, targetHeight) ||
        !drawn->DrawArea(targetWidth, targetHeight, area))
        return;
    const bool replace = m_clearPending;
    // While the target awaits its first draw, any mode is drawn as a replacement.
    if (!replace && (image.mode < kModeNormal || image.mode > kModeScreen))
        return; // no blend for that mode
    const TGpuCopy& copy = drawn->Copy();
    // The mask is used only when the copy was made with one and the image still carries it. A mask
    // that yields no texture turns the variant's mask off below.
    CGpuSurface* mask = copy.mask && image.mask ? AsGpuSurface(image.mask, drawn->foreignMask, m_state) : nullptr;
    const unsigned foreTexture = fore->Texture();
    const unsigned maskTexture = mask ? mask->Texture() : 0;
    if (!foreTexture)
        return;
    const bool opaqueTarget = target->GetFormat() == kFormatOpaque;
    TPassVariant variant;
    variant.blend = PassBlend(image.mode, opaqueTarget);
    variant.mask = maskTexture ? copy.mask : 0;
    variant.negative = image.negative;
    variant.grayscale = image.grayscale;
    variant.multiply = image.colorMultiply != 0;
    CPass* pass = Pass(PassIndex(variant));
    if (!pass)
        return;

    // The opacity byte, with the alpha held to 0 … 1 first so that no value (not even NaN) leaves the int range.
    const float alpha = image.alpha >= 0.0f ? std::min(image.alpha, 1.0f) : 0.0f;
    const int opacity = int(std::floor(alpha * 255.0f + 0.5f));
    // A mask or an alpha-format surface supplies per-pixel alpha, which rules out a plain copy.
    const bool alphaSource = image.mask || fore->GetFormat() == kFormatAlpha;
    // An opaque image at full opacity in normal mode covers an opaque target with all four of its bytes, as the
    // first draw into a fresh target does: nothing of the target is read.
    const bool copyOnly = replace || (opaqueTarget && image.mode == kModeNormal && !alphaSource && opacity == 255);
    const CGlFunctions& gl = m_state->gl;
    const int width = area.right - area.left + 1, height = area.bottom - area.top + 1;
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.Viewport(0, 0, targetWidth, targetHeight);
    gl.Disable(GL_BLEND);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (replace) {
        // The first draw into a fresh target replaces it: what the image does not cover becomes transparent black.
        m_clearPending = false;
        // The clear is needed only when the drawn area misses part of the target; a full cover
        // overwrites every pixel anyway.
        if (area.left > 0 || area.top > 0 || area.right < targetWidth - 1 || area.bottom < targetHeight - 1) {
            gl.ClearColor(0, 0, 0, 0);
            gl.Clear(GL_COLOR_BUFFER_BIT);
        }
    } else if (!copyOnly) {
        // Only a blend reads the target back; a copy writes its bytes without reading.
        CopyBack(area.left, area.top, width, height);
    }
    if (variant.mask == 2)
        m_tables.SetRule(gl, image.maskStep, image.maskVague);

    const auto& u = pass->uniforms;
    const TSampleWalk& walk = copy.walk;
    gl.UseProgram(pass->program);
    gl.Uniform2f(u[kTargetSize], float(targetWidth), float(targetHeight));
    gl.Uniform2i(u[kCopyOrigin], area.left, area.top);
    gl.Uniform2i(u[kWalkStart], area.u, area.v);
    // The steps fit in int because DrawArea rejected any walk needing more than 32 bits.
    gl.Uniform4i(u[kWalkStep], int(walk.dudx), int(walk.dvdx), int(walk.dudy), int(walk.dvdy));
    gl.Uniform4i(u[kSourceRect], copy.sourceLeft, copy.sourceTop, copy.sourceRight, copy.sourceBottom);
    gl.Uniform1i(u[kSmoothSampling], copy.smooth ? 1 : 0);
    gl.Uniform1i(u[kSourceOpaque], copy.opaque ? 1 : 0);
    gl.Uniform1i(u[kOpacity], opacity);
    gl.Uniform1i(u[kLayerMode], image.mode);
    gl.Uniform1i(u[kAlphaSource], alphaSource ? 1 : 0);
    gl.Uniform1i(u[kCopyOnly], copyOnly ? 1 : 0);
    gl.Uniform1i(u[kColorKey], image.colorKey & 0xFFFFFF);
    // Each channel's multiplier as the software renderer divides it, in the order the textures hold them (B, G, R).
    float multiply[3];
    // For 0x00FF8040 the three values are 0x40/255 ≈ 0.251, 0x80/255 ≈ 0.502 and 0xFF/255 = 1.0.
    for (int c = 0; c < 3; ++c)
        multiply[c] = float((image.colorMultiply >> (8 * c)) & 255) / 255.0f;
    gl.Uniform3f(u[kColorMultiply], multiply[0], multiply[1], multiply[2]);
    gl.Uniform1ui(u[kZeroBits], 0u);
    m_tables.Bind(gl, m_nearestSampler);
    const std::pair<int, unsigned> textures[] = {
        {kUnitMask, maskTexture}, {kUnitBack, m_backTexture}, {kUnitFore, foreTexture}};
    // Each unit gets its texture and the nearest sampler; a missing mask binds texture 0.
    for (const auto& [unit, texture] : textures) {
        gl.ActiveTexture(GLenum(GL_TEXTURE0 + unit));
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.BindSampler(unsigned(unit), m_nearestSampler);
    }
    // The quad covers exactly the drawn pixels.
    const float left = float(area.left), top = float(area.top);
    const float right = float(area.right + 1), bottom = float(area.bottom + 1);
    // Edges lie on pixel boundaries, so an area from left 10 to right 19 spans 10 to 20. The
    // texture-coordinate pairs stay zero, since source positions come from the walk uniforms set
    // above.
    const float vertices[16] = {left, top, 0, 0, right, top, 0, 0, left, bottom, 0, 0, right, bottom, 0, 0};
    DrawQuad(vertices);
    target->MarkDrawn();
}

} // namespace velmora
