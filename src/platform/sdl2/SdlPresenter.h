// Shows software frames in an SDL window by copying them into the window's own surface (no OpenGL involved).
#pragma once

#include "platform/FramePresenter.h"
#include "platform/PresentRect.h"

#include <memory>

struct SDL_Surface;
struct SDL_Window;

namespace velmora {

// The window surface is shared memory with the X server where it can be, so a frame costs one copy and no GPU
// driver is loaded; a window drawn by OpenGL later never asks for the surface.
class CSdlPresenter : public IFramePresenter {
public:
    explicit CSdlPresenter(SDL_Window* window) : m_window(window) {}
    CSdlPresenter(const CSdlPresenter&) = delete;
    CSdlPresenter& operator=(const CSdlPresenter&) = delete;

    [[nodiscard]] bool Present(const CFrameView& frame, PresentScale scale) override;
    // The window surface as last shown, converted to bytes B, G, R, A.
    [[nodiscard]] bool ReadBack(std::vector<std::uint8_t>& outPixels, int& outWidth, int& outHeight) override;

    // Whether a frame has reached the screen yet.
    bool HasPresented() const { return m_presented; }

private:
    // Copies or scales the frame into the target rectangle of the window surface. True on failure.
    [[nodiscard]] bool Draw(const CFrameView& frame, const CPresentRect& rect, SDL_Surface& target);
    // The frame's pixels seen as an SDL surface; kept while the frame buffer stays where it is.
    SDL_Surface* WrapFrame(const CFrameView& frame, std::uint32_t format);
    // Blackens what the frame does not cover.
    static void ClearOutside(const CPresentRect& rect, SDL_Surface& target);

    struct CSurfaceFree {
        void operator()(SDL_Surface* surface) const;
    };
    SDL_Window* m_window;
    std::unique_ptr<SDL_Surface, CSurfaceFree> m_source;
    bool m_presented = false;
    bool m_reportedFailure = false;
};

} // namespace velmora
