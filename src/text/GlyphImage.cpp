// Glyph images through the image loader chain: every surface format becomes B, G, R, A bytes.
#include "text/GlyphImage.h"

#include <cstring>

#include "render/ImageLoaders.h"
#include "render/Png.h"
#include "render/Surface.h"

namespace velmora {

// Returns true on failure. A failure inside the row loop leaves `out` partly filled.
bool DecodeGlyphImage(const std::uint8_t* data, std::size_t size, CDecodedImage& out) {
    if (!data || size == 0)
        return true;
    // The chain needs no file reader here: entries arrive as bytes.
    static const std::shared_ptr<CImageLoaders> loaders = CImageLoaders::MakeDefault();
    CSurface surface;
    if (loaders->Load(surface, std::span<const std::uint8_t>(data, size)) || surface.GetWidth() <= 0 ||
        surface.GetHeight() <= 0)
        return true;
    const int width = surface.GetWidth(), height = surface.GetHeight(), format = surface.GetFormat();
    out.width = width;
    out.height = height;
    // Only the alpha format sets hasAlpha. Gray and opaque images count as having no alpha.
    out.hasAlpha = format == kFormatAlpha;
    out.bgra.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* line = surface.GetLine(y);
        std::uint8_t* target = out.bgra.data() + static_cast<std::size_t>(y) * width * 4;
        if (!line)
            return true;
        // Gray rows have one byte per pixel, which is spread over B, G and R with full alpha.
        // Every other format is copied as 4 bytes per pixel.
        if (format == kFormatGray) {
            for (int x = 0; x < width; ++x) {
                std::memset(target + x * 4, line[x], 3);
                target[x * 4 + 3] = 255;
            }
        } else {
            std::memcpy(target, line, static_cast<std::size_t>(width) * 4);
            // Opaque images get alpha 255 whatever their fourth byte holds.
            if (format == kFormatOpaque) {
                for (int x = 0; x < width; ++x)
                    target[x * 4 + 3] = 255;
            }
        }
    }
    return false;
}

// Surfaces that are not 32-bit are refused before the PNG writer is called. The || keeps true as
// the failure result.
bool EncodePng(ISurface& surface, std::vector<std::uint8_t>& out) {
    return surface.GetBytesPerPixel() != 4 || CPng::Save(surface, out);
}

} // namespace velmora
