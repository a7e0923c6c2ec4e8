// Draws one glyph cell: shadow, outline and text layers with underline and strikeout rows, blended bottom-up.
#pragma once

#include <cstdint>

#include "render/ISurface.h"
#include "text/Font.h"

namespace velmora {

struct CGlyphStyle {
    bool shadow = false;
    bool outline = false;
    bool underline = false;
    bool strikeout = false;
    std::uint32_t color = 0xFFFFFF; // 0xRRGGBB
    std::uint32_t shadowColor = 0;
    std::uint32_t outlineColor = 0;
    int underlinePosition = 0;
    int underlineSize = 0;
    int strikeoutPosition = 0;
    int strikeoutSize = 0;
};

// Extra cell pixels the effects need on each axis: 1 for a shadow, 2 for an outline.
inline int EffectMargin(bool shadow, bool outline) {
    return (shadow ? 1 : 0) + (outline ? 2 : 0);
}

// Lays a source pixel of colour (b, g, r) and coverage s over a B, G, R, A destination pixel:
// a = s + d (255 - s) / 256, channel = ((dst d / 256) (255 - s) / 256 + src s / 256) / (a / 255).
void BlendPixel(std::uint8_t* dst, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t s);

// Draws the glyph into the cell (cellX, cellY, cellWidth, cellHeight) of a 32-bit page whose cell pixels are clear.
void ComposeGlyph(const CFont::CGlyph& glyph, const CGlyphStyle& style, ISurface& page, int cellX, int cellY,
                  int cellWidth, int cellHeight);

} // namespace velmora
