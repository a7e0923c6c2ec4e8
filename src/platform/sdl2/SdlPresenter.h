// Shows software frames in an SDL window through a streaming texture of an SDL renderer.
#pragma once

#include "platform/FramePresenter.h"
#include "platform/PresentRect.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace velmora {

// The renderer is made on the first frame, so a window drawn by OpenGL later never gets one.
class CSdlPresenter : public IFramePresenter {
public:
    explicit CSdlPresenter(SDL_Window* window) : m_window(window) {}
    ~CSdlPresenter() override;
    CSdlPresenter(const CSdlPresenter&) = delete;
    CSdlPresenter& operator=(const CSdlPresenter&) = delete;

    [[nodiscard]] bool Present(const CFrameView& frame, PresentScale scale) override;
    // Draws the last presented frame again and reads the window's pixels back before showing them.
    [[nodiscard]] bool ReadBack(std::vector<std::uint8_t>& outPixels, int& outWidth, int& outHeight) override;

private:
    [[nodiscard]] bool EnsureTexture(int width, int height);

    SDL_Window* m_window;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    CPresentRect m_target{}; // where the last frame went in the window
};

} // namespace velmora
