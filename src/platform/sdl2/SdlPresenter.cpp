// Streaming-texture presentation.
#include "platform/sdl2/SdlPresenter.h"

#include "platform/PresentRect.h"

#include <SDL.h>

#include <cstdio>

namespace velmora {

CSdlPresenter::~CSdlPresenter() {
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
}

bool CSdlPresenter::EnsureTexture(int width, int height) {
    if (!m_renderer) {
        // Pacing is the frame pump's job, so no vsync; fall back to SDL's software renderer without a GPU.
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
        if (!m_renderer)
            m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
        if (!m_renderer) {
            std::fprintf(stderr, "cannot create an SDL renderer: %s\n", SDL_GetError());
            return true;
        }
    }
    if (m_texture && m_textureWidth == width && m_textureHeight == height)
        return false;
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    // ARGB8888 is a 32-bit value 0xAARRGGBB: in little-endian memory the bytes B, G, R, A.
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!m_texture) {
        m_textureWidth = m_textureHeight = 0;
        return true;
    }
    m_textureWidth = width;
    m_textureHeight = height;
    return false;
}

bool CSdlPresenter::Present(const CFrameView& frame, PresentScale scale) {
    if (!IsValidFrame(frame) || EnsureTexture(frame.width, frame.height))
        return true;
    if (SDL_UpdateTexture(m_texture, nullptr, frame.pixels, frame.pitch) != 0)
        return true;
    int outputWidth = 0;
    int outputHeight = 0;
    if (SDL_GetRendererOutputSize(m_renderer, &outputWidth, &outputHeight) != 0)
        return true;
    const CPresentRect rect = ComputePresentRect(frame.width, frame.height, outputWidth, outputHeight, scale);
    m_target = rect;
    const SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    if (SDL_RenderCopy(m_renderer, m_texture, nullptr, &target) != 0)
        return true;
    SDL_RenderPresent(m_renderer);
    return false;
}

bool CSdlPresenter::ReadBack(std::vector<std::uint8_t>& outPixels, int& outWidth, int& outHeight) {
    if (!m_renderer || !m_texture || SDL_GetRendererOutputSize(m_renderer, &outWidth, &outHeight) != 0 ||
        outWidth < 1 || outHeight < 1)
        return true;
    const SDL_Rect target{m_target.x, m_target.y, m_target.width, m_target.height};
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    if (SDL_RenderCopy(m_renderer, m_texture, nullptr, &target) != 0)
        return true;
    outPixels.assign(std::size_t(outWidth) * std::size_t(outHeight) * 4, 0);
    const bool failed =
        SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, outPixels.data(), outWidth * 4) != 0;
    SDL_RenderPresent(m_renderer);
    return failed;
}

} // namespace velmora
