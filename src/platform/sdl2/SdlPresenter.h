// Shows software frames in an SDL window through a streaming texture of an SDL renderer.
#pragma once

#include "platform/FramePresenter.h"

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

private:
    [[nodiscard]] bool EnsureTexture(int width, int height);

    SDL_Window* m_window;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
};

} // namespace velmora
