// Pixel operations on a whole surface in memory (lyedit): colour effects with single-precision products and the
// drawing of another image onto it through the software blend loops.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmora {

class ISurface;

enum class EPixelEdit { kNegative, kGray, kSepia, kAdd, kMultiply, kBlend };

// The mode words "negative", "gray", "sepia", "add", "multiply", "blend"; true for any other word.
[[nodiscard]] bool ParsePixelEditMode(std::string_view word, EPixelEdit& outMode);

struct TPixelEdit {
    EPixelEdit mode = EPixelEdit::kNegative;
    std::uint32_t color = 0;     // 0xAARRGGBB for add and multiply
    ISurface* overlay = nullptr; // blend: the image drawn onto the surface
    int left = 0;                // blend: where the overlay's top-left corner goes
    int top = 0;
};

// Per pixel (bytes B, G, R, A): negative inverts B, G, R; gray and sepia weigh R, G, B in single precision; add
// saturates each of the four bytes with the colour's; multiply scales B, G, R by the colour's bytes / 256. Blend
// draws the overlay clipped to the surface: a copy for an opaque overlay, an alpha blend for one with alpha.
// Surfaces that are not 4 bytes a pixel, or whose pixels are not in memory, are left as they are.
void EditPixels(ISurface& surface, const TPixelEdit& edit);

} // namespace velmora
