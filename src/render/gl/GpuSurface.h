// A texture-backed surface: the pixels live in a texture for drawing and in memory for the engine's direct access.
// Writes through the memory side reach the texture before it is next drawn; a render target's drawn pixels are read
// back into memory only when the engine locks or reads it.
#pragma once

#include "render/Surface.h"
#include "render/gl/GlState.h"

#include <memory>

namespace velmora {

class CGpuSurface : public CSurface {
public:
    explicit CGpuSurface(std::shared_ptr<CGlState> state) : m_state(std::move(state)) {}
    ~CGpuSurface() override;

    [[nodiscard]] bool Create(int width, int height, int format, bool renderTarget) override;
    void Lock() override;
    std::uint8_t* GetLine(int y) override;
    int GetPixel(TPoint<int> point) override;
    void Fill(std::uint32_t value) override;
    void Clear() override;

    // The texture with the memory side's latest pixels; 0 when there is none (empty surface, no context).
    unsigned Texture();
    // The framebuffer that draws into the texture (render targets only); 0 when there is none.
    unsigned Framebuffer();
    // Drawing went into the texture: the memory side is out of date.
    void MarkDrawn() { m_gpuNewer = true; }

private:
    void FreeTexture();
    // Brings the memory side up to date with what was drawn into the texture.
    void ReadBack();

    std::shared_ptr<CGlState> m_state;
    unsigned m_texture = 0;
    unsigned m_framebuffer = 0;
    bool m_cpuNewer = true;  // memory was (or may have been) written since the last upload
    bool m_gpuNewer = false; // the texture was drawn into since the last read-back
};

} // namespace velmora
