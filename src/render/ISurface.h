// A pixel surface: 8-bit gray, 32-bit opaque or 32-bit with alpha (bytes B, G, R, A in memory, rows top-down).
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/Geometry.h"

namespace velmora {

enum ESurfaceFormat : int { kFormatGray = 0, kFormatOpaque = 1, kFormatAlpha = 2 };

// Images whose pixel buffer would exceed this are refused before anything is allocated.
inline constexpr std::size_t kMaxSurfaceBytes = std::size_t(256) << 20;

class ISurface {
public:
    virtual ~ISurface() = default;
    // (Re)allocates with every pixel zero (clear black); true on failure (unknown format, too large, device
    // failure). Old pixels are freed.
    [[nodiscard]] virtual bool Create(int width, int height, int format, bool renderTarget) = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetFormat() const = 0;
    virtual bool IsRenderTarget() const = 0;
    virtual int GetTextureWidth() const = 0;
    virtual int GetTextureHeight() const = 0;
    virtual int GetBytesPerPixel() const = 0;
    virtual int GetPitch() const = 0;
    virtual std::size_t GetByteSize() const = 0;
    // Bracket every direct pixel access; nesting is not supported.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Start of row y; null when there are no pixels or y is outside the surface.
    virtual std::uint8_t* GetLine(int y) = 0;
    // Pixel value, -1 when there are no pixels or the point is outside.
    virtual int GetPixel(TPoint<int> point) = 0;
    virtual void Fill(std::uint32_t value) = 0;
    virtual void Clear() = 0;
    virtual void Economize() = 0;
    virtual void Reserved() = 0;
};

// Bytes per pixel of a format code; 0 for an unknown format.
inline int BytesPerPixelOf(int format) {
    return format == kFormatGray ? 1 : (format == kFormatOpaque || format == kFormatAlpha) ? 4 : 0;
}

// True when a width x height surface of the format is acceptable (positive sizes, within the byte budget).
inline bool IsAcceptableImageSize(long long width, long long height, int format) {
    const int bpp = BytesPerPixelOf(format);
    if (width <= 0 || height <= 0 || bpp == 0)
        return false;
    if (width > (1 << 30) || height > (1 << 30))
        return false;
    return static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * bpp <= kMaxSurfaceBytes;
}

} // namespace velmora
