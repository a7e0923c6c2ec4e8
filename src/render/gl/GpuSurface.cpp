// Texture-backed surfaces.
#include "render/gl/GpuSurface.h"

#include <algorithm>
#include <vector>

namespace velmora {

CGpuSurface::~CGpuSurface() {
    FreeTexture();
}

void CGpuSurface::FreeTexture() {
    if (m_state && m_state->alive) {
        if (m_framebuffer)
            m_state->gl.DeleteFramebuffers(1, &m_framebuffer);
        if (m_texture)
            m_state->gl.DeleteTextures(1, &m_texture);
    }
    m_framebuffer = 0;
    m_texture = 0;
}

bool CGpuSurface::Create(int width, int height, int format, bool renderTarget) {
    FreeTexture();
    m_cpuNewer = true;
    m_gpuNewer = false;
    return CSurface::Create(width, height, format, renderTarget);
}

void CGpuSurface::Lock() {
    ReadBack();
    // Whoever locks may write; the texture takes the memory side again before its next use.
    m_cpuNewer = true;
}

std::uint8_t* CGpuSurface::GetLine(int y) {
    ReadBack();
    m_cpuNewer = true;
    return CSurface::GetLine(y);
}

int CGpuSurface::GetPixel(TPoint<int> point) {
    ReadBack();
    return CSurface::GetPixel(point);
}

void CGpuSurface::Fill(std::uint32_t value) {
    m_gpuNewer = false;
    m_cpuNewer = true;
    CSurface::Fill(value);
}

void CGpuSurface::Clear() {
    m_gpuNewer = false;
    m_cpuNewer = true;
    CSurface::Clear();
}

void CGpuSurface::ReadBack() {
    if (!m_gpuNewer)
        return;
    m_gpuNewer = false;
    if (!m_state || !m_state->alive || !m_framebuffer)
        return;
    const CGlFunctions& gl = m_state->gl;
    const bool gray = GetFormat() == kFormatGray;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL_RED cannot be read back on every OpenGL ES; an 8-bit target is read as RGBA and its first channel kept.
    std::vector<std::uint8_t> rgba(std::size_t(GetWidth()) * std::size_t(GetHeight()) * 4);
    gl.ReadPixels(0, 0, GetWidth(), GetHeight(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (!HasPixels())
        return;
    std::uint8_t* pixels = Pixels();
    if (!gray) {
        std::copy(rgba.begin(), rgba.end(), pixels);
        return;
    }
    for (std::size_t i = 0; i < rgba.size() / 4; ++i)
        pixels[i] = rgba[i * 4];
}

unsigned CGpuSurface::Texture() {
    if (!m_state || !m_state->alive || GetWidth() <= 0 || GetHeight() <= 0)
        return 0;
    const CGlFunctions& gl = m_state->gl;
    const bool gray = GetFormat() == kFormatGray;
    const GLenum internal = gray ? GL_R8 : GL_RGBA8;
    const GLenum layout = gray ? GL_RED : GL_RGBA;
    if (!m_texture) {
        gl.GenTextures(1, &m_texture);
        gl.BindTexture(GL_TEXTURE_2D, m_texture);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(internal), GetWidth(), GetHeight(), 0, layout, GL_UNSIGNED_BYTE, nullptr);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        // The passes read an opaque surface's alpha byte as it is stored (a plain copy carries it), and decide
        // themselves where it counts; an 8-bit surface is read as coverage.
        if (gray)
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
        m_cpuNewer = true;
    }
    if (m_cpuNewer) {
        m_cpuNewer = false;
        gl.BindTexture(GL_TEXTURE_2D, m_texture);
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Read without counting as a change of the scene.
        if (HasPixels())
            gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GetWidth(), GetHeight(), layout, GL_UNSIGNED_BYTE, Pixels());
    }
    return m_texture;
}

unsigned CGpuSurface::Framebuffer() {
    if (!IsRenderTarget())
        return 0;
    if (m_framebuffer)
        return m_framebuffer;
    const unsigned texture = Texture();
    if (!texture)
        return 0;
    const CGlFunctions& gl = m_state->gl;
    gl.GenFramebuffers(1, &m_framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.DeleteFramebuffers(1, &m_framebuffer);
        m_framebuffer = 0;
    }
    return m_framebuffer;
}

} // namespace velmora
