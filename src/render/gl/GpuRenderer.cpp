// The GPU renderer's frames, targets and drawing.
#include "render/gl/GpuRenderer.h"

#include "platform/GlContext.h"
#include "platform/PlatformWindow.h"
#include "render/ImageDraw.h"
#include "render/gl/GlState.h"
#include "render/gl/GpuSurface.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// A copy of a surface that was not made by this renderer, so that it can be drawn; kept with the image.
class CForeignCopies : public IDrawCache {
public:
    std::shared_ptr<CGpuSurface> fore, mask;
};

// The image's surface as one of this renderer's; a memory surface from elsewhere is copied (every draw, since its
// writes cannot be seen).
CGpuSurface* AsGpuSurface(const std::shared_ptr<ISurface>& surface, std::shared_ptr<CGpuSurface>& copy,
                          const std::shared_ptr<CGlState>& state) {
    if (auto* gpu = dynamic_cast<CGpuSurface*>(surface.get()))
        return gpu;
    if (!copy)
        copy = std::make_shared<CGpuSurface>(state);
    if (copy->Create(surface->GetWidth(), surface->GetHeight(), surface->GetFormat(), false))
        return nullptr;
    surface->Lock();
    copy->Lock();
    for (int y = 0; y < surface->GetHeight(); ++y) {
        const std::uint8_t* from = surface->GetLine(y);
        std::uint8_t* to = copy->GetLine(y);
        if (from && to)
            std::memcpy(to, from, std::size_t(copy->GetPitch()));
    }
    copy->Unlock();
    surface->Unlock();
    return copy.get();
}

bool HasClip(const TRect<float>& clip) {
    return clip.GetWidth() != 0 && clip.GetHeight() != 0;
}

// The colour's channels in the order the textures hold them (B, G, R), as bytes or as 0..1.
void StoredChannels(int rgb, float scale, float (&out)[3]) {
    for (int c = 0; c < 3; ++c)
        out[c] = float((rgb >> (8 * c)) & 255) * scale;
}

// The frame at whose end the context is made to fail (VELMORA_GL_FAIL_AT_FRAME=N, counting the frames this renderer
// shows from 1), so that the switch to software can be tried without a real driver failure; 0 when unset.
long long ForcedFailureFrame() {
    const char* text = std::getenv("VELMORA_GL_FAIL_AT_FRAME");
    if (!text || *text == '\0')
        return 0;
    const char* end = text + std::strlen(text);
    long long frame = 0;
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
    const auto getIntegerv = reinterpret_cast<PFNGLGETINTEGERVPROC>(context.GetProcAddress("glGetIntegerv"));
    const auto getStringi = reinterpret_cast<PFNGLGETSTRINGIPROC>(context.GetProcAddress("glGetStringi"));
    if (!getIntegerv || !getStringi)
        return nullptr;
    const bool embedded = context.IsEmbedded();
    const std::pair<std::string_view, const char*> queries[] = {
        {"GL_KHR_robustness", embedded ? "glGetGraphicsResetStatusKHR" : "glGetGraphicsResetStatus"},
        {"GL_ARB_robustness", "glGetGraphicsResetStatusARB"},
        {"GL_EXT_robustness", "glGetGraphicsResetStatusEXT"},
    };
    GLint count = 0;
    getIntegerv(GL_NUM_EXTENSIONS, &count);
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

bool IsSoftwareRasteriser(std::string_view rendererName) {
    std::string name(rendererName);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* marker : {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swiftshader", "lavapipe"})
        if (name.find(marker) != std::string::npos)
            return true;
    return false;
}

CGpuRenderer::CGpuRenderer(std::unique_ptr<IGlContext> context)
    : m_context(std::move(context)), m_state(std::make_shared<CGlState>()), m_failAtFrame(ForcedFailureFrame()) {}

CGpuRenderer::~CGpuRenderer() {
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
        for (unsigned* sampler : {&m_linearSampler, &m_nearestSampler})
            if (*sampler)
                gl.DeleteSamplers(1, sampler);
        if (m_vertexBuffer)
            gl.DeleteBuffers(1, &m_vertexBuffer);
        if (m_vertexArray)
            gl.DeleteVertexArrays(1, &m_vertexArray);
    }
    // Surfaces still held by layers keep their memory side but no longer touch the context.
    m_state->alive = false;
}

bool CGpuRenderer::Fail(std::string reason) {
    m_error = std::move(reason);
    return true;
}

void CGpuRenderer::Lose(std::string reason) {
    if (m_lost)
        return;
    m_lost = true;
    m_lossReason = std::move(reason);
    // A lost context must not be called again (a reset one may hang or fail anew); its objects go with it when it
    // is deleted, and the surfaces fall back on their memory side.
    m_state->alive = false;
}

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
    if (m_resetStatus)
        if (const GLenum status = m_resetStatus(); status != GL_NO_ERROR)
            return Lose(std::string("the graphics device was reset (") + ResetKind(status) + ")");
}

bool CGpuRenderer::Init(IPlatformWindow* window) {
    if (!window || !m_context)
        return Fail("no window or no OpenGL context");
    CWindowSize size = window->ClientSize();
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
    m_state->alive = true;
    m_state->embedded = m_context->IsEmbedded();
    m_resetStatus = ResetStatusQuery(*m_context);
    const CGlFunctions& gl = m_state->gl;
    const auto text = [&gl](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(gl.GetString(name));
        return std::string(value ? value : "");
    };
    m_rendererName = text(GL_RENDERER);
    m_version = text(GL_VERSION);
    m_versionLine = ShaderVersionLine(m_state->embedded);

    gl.GenVertexArrays(1, &m_vertexArray);
    gl.BindVertexArray(m_vertexArray);
    gl.GenBuffers(1, &m_vertexBuffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                           reinterpret_cast<const void*>(2 * sizeof(float)));
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    // Images are clamped at their edges; images drawn one to one use point sampling so that their pixels arrive
    // unchanged, transformed ones linear sampling.
    for (auto [sampler, filter] : {std::pair{&m_linearSampler, GL_LINEAR}, std::pair{&m_nearestSampler, GL_NEAREST}}) {
        gl.GenSamplers(1, sampler);
        gl.SamplerParameteri(*sampler, GL_TEXTURE_MIN_FILTER, filter);
        gl.SamplerParameteri(*sampler, GL_TEXTURE_MAG_FILTER, filter);
        gl.SamplerParameteri(*sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.SamplerParameteri(*sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    m_present.program = Link(PresentShaderSource(m_versionLine));
    if (!m_present.program || !Pass(0))
        return true;
    m_present.targetSize = gl.GetUniformLocation(m_present.program, "targetSize");

    m_frame = std::make_shared<CGpuSurface>(m_state);
    if (m_frame->Create(size.width, size.height, kFormatOpaque, true) || !m_frame->Framebuffer())
        return Fail("no frame texture of " + std::to_string(size.width) + "x" + std::to_string(size.height));
    m_target.reset();
    if (const GLenum error = gl.GetError(); error != GL_NO_ERROR)
        return Fail("OpenGL error " + std::to_string(error) + " while starting");
    return false;
}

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
    gl.UseProgram(program);
    gl.Uniform1i(gl.GetUniformLocation(program, "textureFore"), 0);
    gl.Uniform1i(gl.GetUniformLocation(program, "textureMask"), 1);
    gl.Uniform1i(gl.GetUniformLocation(program, "textureBack"), 2);
    return program;
}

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
    pass.alpha = gl.GetUniformLocation(pass.program, "alpha");
    pass.colorMultiply = gl.GetUniformLocation(pass.program, "colorMultiply");
    pass.vague = gl.GetUniformLocation(pass.program, "maskTransitionVague");
    pass.step = gl.GetUniformLocation(pass.program, "maskTransitionStep");
    pass.colorKeyOn = gl.GetUniformLocation(pass.program, "colorKeyOn");
    pass.colorKey = gl.GetUniformLocation(pass.program, "colorKey");
    pass.targetSize = gl.GetUniformLocation(pass.program, "targetSize");
    return &pass;
}

bool CGpuRenderer::BuildAllPasses() {
    bool failed = false;
    for (int index = 0; index < kPassCount; ++index)
        failed = !Pass(index) || failed;
    return failed;
}

void CGpuRenderer::BeginFrame() {
    if (!m_context || m_lost)
        return;
    if (m_context->MakeCurrent())
        Lose("the OpenGL context cannot be made current");
}

void CGpuRenderer::EndFrame() {
    if (!m_state->alive || !m_frame)
        return;
    const CGlFunctions& gl = m_state->gl;
    const CWindowSize drawable = m_context->DrawableSize();
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, drawable.width, drawable.height);
    gl.Disable(GL_BLEND);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.UseProgram(m_present.program);
    gl.Uniform2f(m_present.targetSize, 1.0f, 1.0f);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, m_frame->Texture());
    gl.BindSampler(0, m_nearestSampler);
    const float whole[16] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1};
    DrawQuad(whole);
    m_context->SwapBuffers();
    CheckContext();
}

void CGpuRenderer::ClearTarget() {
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
    m_target = surface == m_frame ? nullptr : surface;
}

CGpuSurface* CGpuRenderer::Target() {
    if (!m_target)
        return m_frame.get();
    // Only this renderer's render-target surfaces can be drawn into.
    auto* gpu = dynamic_cast<CGpuSurface*>(m_target.get());
    return gpu && gpu->IsRenderTarget() ? gpu : nullptr;
}

void CGpuRenderer::CaptureScreen(ISurface& surface) {
    if (!m_state->alive || !m_frame || &surface == m_frame.get() || !m_frame->Framebuffer())
        return;
    const int width = m_frame->GetWidth(), height = m_frame->GetHeight();
    if (surface.Create(width, height, kFormatOpaque, false))
        return;
    const CGlFunctions& gl = m_state->gl;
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
    return std::make_shared<CGpuSurface>(m_state);
}

void CGpuRenderer::CopyBack(int width, int height) {
    const CGlFunctions& gl = m_state->gl;
    gl.ActiveTexture(GL_TEXTURE2);
    if (!m_backTexture)
        gl.GenTextures(1, &m_backTexture);
    gl.BindTexture(GL_TEXTURE_2D, m_backTexture);
    if (m_backWidth != width || m_backHeight != height) {
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        m_backWidth = width;
        m_backHeight = height;
    }
    gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    gl.BindSampler(2, m_nearestSampler);
}

void CGpuRenderer::DrawQuad(const float (&vertices)[16]) {
    const CGlFunctions& gl = m_state->gl;
    gl.BindVertexArray(m_vertexArray);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STREAM_DRAW);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void CGpuRenderer::DrawImage(const CImageDraw& image, std::unique_ptr<IDrawCache>& cache) {
    if (!image.surface || image.surface->GetFormat() == kFormatGray || !m_state->alive)
        return;
    CGpuSurface* target = Target();
    const unsigned framebuffer = target ? target->Framebuffer() : 0;
    if (!framebuffer)
        return;
    auto* copies = dynamic_cast<CForeignCopies*>(cache.get());
    if (!copies) {
        auto made = std::make_unique<CForeignCopies>();
        copies = made.get();
        cache = std::move(made);
    }
    CGpuSurface* fore = AsGpuSurface(image.surface, copies->fore, m_state);
    if (!fore || fore == target)
        return;
    const std::shared_ptr<ISurface>& maskSurface = image.mask;
    const bool maskUsable = maskSurface && maskSurface->GetFormat() == kFormatGray &&
                            maskSurface->GetWidth() == fore->GetWidth() &&
                            maskSurface->GetHeight() == fore->GetHeight();
    CGpuSurface* mask = maskUsable ? AsGpuSurface(maskSurface, copies->mask, m_state) : nullptr;
    const unsigned foreTexture = fore->Texture();
    const unsigned maskTexture = mask ? mask->Texture() : 0;
    if (!foreTexture || (mask && !maskTexture))
        return;

    // The quad: the clip (or the whole image) mapped into the target. An image that is only moved lands on whole
    // pixels where its pixel centres fall, as the software renderer places it, and is sampled one to one.
    const TRect<float>& clip = image.clip;
    const bool clipping = HasClip(clip);
    const float width = clipping ? clip.GetWidth() : float(fore->GetWidth());
    const float height = clipping ? clip.GetHeight() : float(fore->GetHeight());
    const float left = clipping ? clip.GetLeft() : 0.0f;
    const float top = clipping ? clip.GetTop() : 0.0f;
    const CMatrix2D& world = image.world;
    const bool oneToOne = world.IsTranslation();
    TPoint<float> corners[4];
    const TPoint<float> local[4] = {{0, 0}, {width, 0}, {0, height}, {width, height}};
    for (int i = 0; i < 4; ++i) {
        if (oneToOne)
            corners[i] = {std::trunc(world.tx + 0.5f) + local[i].x, std::trunc(world.ty + 0.5f) + local[i].y};
        else
            corners[i] = world.Map(local[i]);
    }
    const float textureWidth = float(fore->GetWidth()), textureHeight = float(fore->GetHeight());
    float vertices[16];
    for (int i = 0; i < 4; ++i) {
        vertices[i * 4 + 0] = corners[i].x;
        vertices[i * 4 + 1] = corners[i].y;
        vertices[i * 4 + 2] = (left + local[i].x) / textureWidth;
        vertices[i * 4 + 3] = (top + local[i].y) / textureHeight;
    }

    const bool replace = m_clearPending;
    const bool opaqueTarget = target->GetFormat() == kFormatOpaque;
    const bool keyed = image.mode == kModeColorKey;
    TPassVariant variant;
    // A colour key decides presence alone: the source's alpha, and so its mask, play no part.
    variant.mask = mask && !keyed ? (image.maskVague < 0 ? 1 : 2) : 0;
    variant.negative = image.negative;
    variant.grayscale = image.grayscale;
    variant.multiply = image.colorMultiply != 0;
    if (replace)
        variant.blend = kPassBlendPlain;
    else if (!opaqueTarget)
        variant.blend = image.mode == kModeAdd        ? kPassBlendBackAdd
                        : image.mode == kModeMultiply ? kPassBlendBackMultiply
                        : image.mode == kModeScreen   ? kPassBlendBackScreen
                                                      : kPassBlendOver;
    else
        variant.blend = image.mode == kModeMultiply ? kPassBlendMultiply
                        : image.mode == kModeScreen ? kPassBlendScreen
                                                    : kPassBlendPlain;
    CPass* pass = Pass(PassIndex(variant));
    if (!pass)
        return;

    const CGlFunctions& gl = m_state->gl;
    const int targetWidth = target->GetWidth(), targetHeight = target->GetHeight();
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.Viewport(0, 0, targetWidth, targetHeight);
    if (replace) {
        // The first draw into a fresh target replaces it: what the image does not cover becomes transparent black.
        m_clearPending = false;
        float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
        for (const TPoint<float>& corner : corners) {
            minX = std::min(minX, corner.x), maxX = std::max(maxX, corner.x);
            minY = std::min(minY, corner.y), maxY = std::max(maxY, corner.y);
        }
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (!oneToOne || minX > 0 || minY > 0 || maxX < float(targetWidth) || maxY < float(targetHeight)) {
            gl.ClearColor(0, 0, 0, 0);
            gl.Clear(GL_COLOR_BUFFER_BIT);
        }
        gl.Disable(GL_BLEND);
    } else if (ReadsBack(variant.blend)) {
        CopyBack(targetWidth, targetHeight);
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.Disable(GL_BLEND);
    } else {
        gl.Enable(GL_BLEND);
        if (variant.blend == kPassBlendScreen)
            gl.BlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ONE);
        else if (variant.blend == kPassBlendMultiply)
            gl.BlendFunc(GL_ZERO, GL_SRC_COLOR);
        else if (image.mode == kModeAdd)
            gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // An opaque target's alpha is not part of its picture and keeps what the first draw put there.
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    }

    gl.UseProgram(pass->program);
    gl.Uniform2f(pass->targetSize, float(targetWidth), float(targetHeight));
    gl.Uniform1f(pass->alpha, replace ? 1.0f : std::clamp(image.alpha, 0.0f, 1.0f));
    float channels[3];
    StoredChannels(image.colorMultiply, 1.0f / 255.0f, channels);
    gl.Uniform3f(pass->colorMultiply, channels[0], channels[1], channels[2]);
    gl.Uniform1i(pass->colorKeyOn, keyed ? 1 : 0);
    StoredChannels(image.colorKey, 1.0f, channels);
    gl.Uniform3f(pass->colorKey, channels[0], channels[1], channels[2]);
    gl.Uniform1f(pass->vague, float(image.maskVague) / 255.0f);
    gl.Uniform1f(pass->step, float(image.maskStep) / 255.0f);
    const unsigned sampler = oneToOne ? m_nearestSampler : m_linearSampler;
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, maskTexture);
    gl.BindSampler(1, sampler);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, foreTexture);
    gl.BindSampler(0, sampler);
    DrawQuad(vertices);
    target->MarkDrawn();
}

} // namespace velmora
