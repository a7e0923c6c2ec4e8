// Window-surface presentation: a row copy for frames of the window's size, a bilinear stretch for the others.
#include "platform/sdl2/SdlPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// Frames are bytes B, G, R, A. When the window's format stores the colours the same way (with or without
// alpha), the frame is wrapped in that format so that copies and stretches need no conversion.
Uint32 FrameFormatFor(const SDL_Surface& target) {
    const Uint32 format = target.format->format;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888)
        return format;
    return SDL_PIXELFORMAT_ARGB8888;
}

} // namespace

bool CSdlPresenter::Present(const CFrameView& frame, PresentScale scale) {
    if (!IsValidFrame(frame))
        return true;
    SDL_Surface* target = SDL_GetWindowSurface(m_window);
    if (!target) {
        if (!m_reportedFailure)
            std::fprintf(stderr, "cannot draw into the window: %s\n", SDL_GetError());
        m_reportedFailure = true;
        return true;
    }
    const CPresentRect rect = ComputePresentRect(frame.width, frame.height, target->w, target->h, scale);
    if (rect.width <= 0 || rect.height <= 0 || Draw(frame, rect, *target))
        return true;
    ClearOutside(rect, *target);
    if (SDL_UpdateWindowSurface(m_window) != 0)
        return true;
    m_presented = true;
    return false;
}

void CSdlPresenter::CSurfaceFree::operator()(SDL_Surface* surface) const {
    SDL_FreeSurface(surface);
}

SDL_Surface* CSdlPresenter::WrapFrame(const CFrameView& frame, std::uint32_t format) {
    SDL_Surface* source = m_source.get();
    if (source && source->pixels == frame.pixels && source->w == frame.width && source->h == frame.height &&
        source->pitch == frame.pitch && source->format->format == format)
        return source;
    m_source.reset(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(frame.pixels), frame.width,
                                                      frame.height, 32, frame.pitch, format));
    if (m_source)
        SDL_SetSurfaceBlendMode(m_source.get(), SDL_BLENDMODE_NONE);
    return m_source.get();
}

bool CSdlPresenter::Draw(const CFrameView& frame, const CPresentRect& rect, SDL_Surface& target) {
    SDL_Surface* source = WrapFrame(frame, FrameFormatFor(target));
    if (!source)
        return true;
    SDL_Rect to{rect.x, rect.y, rect.width, rect.height};
    if (rect.width == frame.width && rect.height == frame.height)
        return SDL_BlitSurface(source, nullptr, &target, &to) != 0;
    // Full screen and resized windows scale; the linear filter needs both sides in one format.
    if (source->format->format == target.format->format && SDL_SoftStretchLinear(source, nullptr, &target, &to) == 0)
        return false;
    return SDL_BlitScaled(source, nullptr, &target, &to) != 0;
}

void CSdlPresenter::ClearOutside(const CPresentRect& rect, SDL_Surface& target) {
    const int right = std::min(rect.x + rect.width, target.w);
    const int bottom = std::min(rect.y + rect.height, target.h);
    const SDL_Rect bars[] = {
        {0, 0, target.w, rect.y},                           // above
        {0, bottom, target.w, target.h - bottom},           // below
        {0, rect.y, rect.x, bottom - rect.y},               // left
        {right, rect.y, target.w - right, bottom - rect.y}, // right
    };
    const Uint32 black = SDL_MapRGB(target.format, 0, 0, 0);
    for (const SDL_Rect& bar : bars) {
        if (bar.w > 0 && bar.h > 0)
            SDL_FillRect(&target, &bar, black);
    }
}

bool CSdlPresenter::ReadBack(std::vector<std::uint8_t>& outPixels, int& outWidth, int& outHeight) {
    if (!m_presented)
        return true;
    SDL_Surface* shown = SDL_GetWindowSurface(m_window);
    if (!shown || shown->w < 1 || shown->h < 1)
        return true;
    outWidth = shown->w;
    outHeight = shown->h;
    outPixels.assign(std::size_t(outWidth) * std::size_t(outHeight) * 4, 0);
    return SDL_ConvertPixels(outWidth, outHeight, shown->format->format, shown->pixels, shown->pitch,
                             SDL_PIXELFORMAT_ARGB8888, outPixels.data(), outWidth * 4) != 0;
}

} // namespace velmora
