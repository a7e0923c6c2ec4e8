// The memory surface.
#include "render/Surface.h"

#include "render/SceneChange.h"
#include "render/SurfaceBudget.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace velmora {

// Returns this surface's share of the process budget. m_reserved is zero for a surface that never
// allocated.
CSurface::~CSurface() {
    CSurfaceBudget::Release(m_reserved);
}

void CSurface::CFreePixels::operator()(std::uint8_t* pixels) const {
    std::free(pixels);
}

// The old pixels and their budget are released first, so every failure below leaves the surface
// empty. An unknown format or negative size also leaves m_format unchanged. A zero width or height
// succeeds with no pixels. The budget is reserved before calloc and given back if calloc fails.
bool CSurface::Create(int width, int height, int format, bool renderTarget) {
    NoteSceneChange();
    m_pixels.reset();
    m_capacity = 0;
    CSurfaceBudget::Release(m_reserved);
    m_reserved = 0;
    m_width = m_height = 0;
    if (BytesPerPixelOf(format) == 0 || width < 0 || height < 0)
        return true;
    m_format = format;
    m_renderTarget = renderTarget;
    if (width == 0 || height == 0)
        return false;
    if (!IsAcceptableImageSize(width, height, format))
        return true;
    const std::size_t bytes = std::size_t(BytesPerPixelOf(format)) * std::size_t(width) * std::size_t(height);
    if (CSurfaceBudget::Reserve(bytes))
        return true;
    m_pixels.reset(static_cast<std::uint8_t*>(std::calloc(bytes, 1)));
    if (!m_pixels) {
        CSurfaceBudget::Release(bytes);
        return true;
    }
    m_reserved = bytes;
    m_capacity = bytes;
    m_width = width;
    m_height = height;
    return false;
}

bool CSurface::Reshape(int width, int height) {
    // Growing beyond the held memory, or an unacceptable size, falls through to Create, which
    // clears and reallocates. A shrink, say 200x100 to 100x100, keeps the block and only changes
    // the dimensions.
    if (width == m_width && height == m_height && HasPixels())
        return false;
    const std::size_t bytes =
        std::size_t(BytesPerPixelOf(m_format)) * std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    if (width <= 0 || height <= 0 || bytes > m_capacity || !IsAcceptableImageSize(width, height, m_format))
        return Create(width, height, m_format, m_renderTarget);
    NoteSceneChange();
    // The budget holds the memory kept, which may be more than the new size needs.
    m_width = width;
    // m_reserved and m_capacity stay as they are, so a later reshape back up to the old size still
    // fits.
    m_height = height;
    return false;
}

std::uint8_t* CSurface::LineAt(int y) {
    // Lines sit back to back at GetPitch bytes each. Any row outside 0..height-1, or a surface
    // without pixels, gives null.
    if (!HasPixels() || y < 0 || y >= m_height)
        return nullptr;
    return Pixels() + std::size_t(y) * std::size_t(GetPitch());
}

std::uint8_t* CSurface::GetLine(int y) {
    NoteSceneChange();
    return LineAt(y);
}

// Gray returns the byte itself. Other formats return the 4 bytes read as a native 32-bit value.
// Coordinates outside the surface give -1.
int CSurface::GetPixel(TPoint<int> point) {
    if (point.x < 0 || point.x >= m_width)
        return -1;
    const std::uint8_t* line = LineAt(point.y);
    if (line == nullptr)
        return -1;
    if (m_format == kFormatGray)
        return line[point.x];
    std::uint32_t value;
    std::memcpy(&value, line + std::size_t(point.x) * 4, 4);
    return static_cast<int>(value);
}

void CSurface::Fill(std::uint32_t value) {
    NoteSceneChange();
    if (!HasPixels())
        return;
    if (m_format == kFormatGray) {
        std::memset(Pixels(), static_cast<int>(value & 0xFF), GetByteSize());
        return;
    }
    // The bytes go low first, so on the little-endian order they are written in, 0xFF102030 fills
    // each pixel with 30 20 10 FF, that is B, G, R, A.
    std::uint8_t bytes[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                             std::uint8_t(value >> 24)};
    std::uint8_t* p = Pixels();
    const std::size_t count = std::size_t(m_width) * std::size_t(m_height);
    for (std::size_t i = 0; i < count; ++i, p += 4)
        std::memcpy(p, bytes, 4);
}

void CSurface::Clear() {
    NoteSceneChange();
    if (HasPixels())
        std::memset(Pixels(), 0, GetByteSize());
}

} // namespace velmora
