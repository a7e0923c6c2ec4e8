// Glyph cell drawing. Each layer is a cell-sized coverage map: the glyph at its offset plus the line rows, moved by
// the layer's shift; the outline is the text layer dilated by one pixel.
#include "text/GlyphComposer.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

using CoverageMap = std::vector<std::uint8_t>;

// A cell-sized window of a locked 32-bit page, addressed in cell coordinates. ComposeGlyph checks
// the pixel size and bounds before it builds one.
struct CCell {
    ISurface& page;
    int x;
    int y;
    int width;
    int height;
    // A cell at x = 32 puts its pixel cx = 5 at byte (32 + 5) * 4 = 148 of the page line.
    std::uint8_t* Pixel(int cx, int cy) { return page.GetLine(y + cy) + static_cast<std::size_t>(x + cx) * 4; }
};

// Fills whole rows with full coverage and skips rows outside the cell. With position 10, size 2
// and height 11, only row 10 is filled.
void AddRows(CoverageMap& map, int width, int height, int position, int size) {
    for (int row = position; row < position + size; ++row) {
        if (row < 0 || row >= height)
            continue;
        std::fill_n(map.begin() + static_cast<std::ptrdiff_t>(row) * width, width, std::uint8_t(255));
    }
}

// Lines only: their rows at the shift, across the whole cell.
CoverageMap LineMap(const CGlyphStyle& style, int width, int height, int shift) {
    // A row-major map of width * height bytes that starts with no coverage.
    CoverageMap map(static_cast<std::size_t>(width) * height, 0);
    if (style.underline)
        AddRows(map, width, height, style.underlinePosition + shift, style.underlineSize);
    if (style.strikeout)
        AddRows(map, width, height, style.strikeoutPosition + shift, style.strikeoutSize);
    return map;
}

// Glyph coverage (the alpha of a colour glyph) plus the line rows, moved by `shift` on both axes.
CoverageMap LayerMap(const CFont::CGlyph& glyph, const CGlyphStyle& style, int width, int height, int shift) {
    CoverageMap map = LineMap(style, width, height, shift);
    // A glyph with null pixels, such as a space, yields only the line rows. Lines move only
    // vertically because they span the full width.
    for (int gy = 0; gy < glyph.rows && glyph.pixels; ++gy) {
        const int cy = gy + glyph.yOffset + shift;
        if (cy < 0 || cy >= height)
            continue;
        const std::uint8_t* source = glyph.pixels + static_cast<std::size_t>(gy) * glyph.pitch;
        for (int gx = 0; gx < glyph.width; ++gx) {
            const int cx = gx + glyph.xOffset + shift;
            if (cx < 0 || cx >= width)
                continue;
            // Four-byte pixels supply their alpha byte as coverage. Otherwise each byte is the
            // coverage.
            const std::uint8_t coverage = glyph.bytesPerPixel == 4 ? source[gx * 4 + 3] : source[gx];
            std::uint8_t& target = map[static_cast<std::size_t>(cy) * width + cx];
            // The maximum joins glyph and line coverage without going past 255.
            target = std::max(target, coverage);
        }
    }
    return map;
}

// Each output pixel is the maximum over its 3x3 neighbourhood, clipped to the cell. A stroke one
// pixel wide therefore becomes three wide. Because it grows one pixel up and left, the text layer
// is drawn at shift 1 when outlined.
CoverageMap Dilate(const CoverageMap& map, int width, int height) {
    CoverageMap out(map.size(), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t best = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const int sy = y + dy;
                if (sy < 0 || sy >= height)
                    continue;
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = x + dx;
                    if (sx >= 0 && sx < width)
                        best = std::max(best, map[static_cast<std::size_t>(sy) * width + sx]);
                }
            }
            out[static_cast<std::size_t>(y) * width + x] = best;
        }
    }
    return out;
}

// The bottom layer is written as it is; later layers are blended over what lies beneath.
void DrawLayer(CCell& cell, const CoverageMap& map, std::uint32_t color, bool blend) {
    // The colour is 0xRRGGBB and the page bytes run B, G, R, A.
    const auto b = static_cast<std::uint8_t>(color & 0xFF);
    const auto g = static_cast<std::uint8_t>((color >> 8) & 0xFF);
    const auto r = static_cast<std::uint8_t>((color >> 16) & 0xFF);
    for (int y = 0; y < cell.height; ++y) {
        for (int x = 0; x < cell.width; ++x) {
            const std::uint8_t s = map[static_cast<std::size_t>(y) * cell.width + x];
            // Pixels with no coverage are left as they are, so clear cell pixels stay clear
            // wherever no layer reaches.
            if (s == 0)
                continue;
            std::uint8_t* p = cell.Pixel(x, y);
            if (blend) {
                BlendPixel(p, b, g, r, s);
            } else {
                // An unblended write puts the coverage straight into alpha. This relies on the
                // cell being clear beforehand.
                p[0] = b;
                p[1] = g;
                p[2] = r;
                p[3] = s;
            }
        }
    }
}

// A colour glyph keeps its own pixels; the line rows take the text colour.
void DrawColorText(CCell& cell, const CFont::CGlyph& glyph, const CGlyphStyle& style, int shift, bool blend) {
    for (int gy = 0; gy < glyph.rows && glyph.pixels; ++gy) {
        const int cy = gy + glyph.yOffset + shift;
        if (cy < 0 || cy >= cell.height)
            continue;
        const std::uint8_t* source = glyph.pixels + static_cast<std::size_t>(gy) * glyph.pitch;
        for (int gx = 0; gx < glyph.width; ++gx) {
            const int cx = gx + glyph.xOffset + shift;
            if (cx < 0 || cx >= cell.width)
                continue;
            const std::uint8_t* s = source + gx * 4;
            std::uint8_t* p = cell.Pixel(cx, cy);
            if (!blend) {
                // Without a layer beneath, all four bytes are copied, including fully transparent
                // pixels.
                std::copy_n(s, 4, p);
            } else if (s[3] != 0) {
                BlendPixel(p, s[0], s[1], s[2], s[3]);
            }
        }
    }
    // Underline and strikeout rows are always blended over the colour glyph in the text colour.
    DrawLayer(cell, LineMap(style, cell.width, cell.height, shift), style.color, true);
}

} // namespace

// Full coverage replaces the pixel: with s = 255, a = 255 and a source channel of 200 gives 200 *
// 255 / 256 = 199. With s = 128 over d = 255, a = 128 + 126 = 254. Dividing the mixed value by a /
// 255 turns the premultiplied sum back into a straight colour.
void BlendPixel(std::uint8_t* dst, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t s) {
    const int d = dst[3];
    const int a = s + d * (255 - s) / 256;
    // When both source and destination have no alpha there is nothing to mix, and dividing by a
    // zero scale is avoided.
    if (a == 0)
        return;
    const float scale = static_cast<float>(a) / 255.0f;
    const std::uint8_t source[3] = {b, g, r};
    for (int c = 0; c < 3; ++c) {
        const int mixed = (dst[c] * d / 256) * (255 - s) / 256 + source[c] * s / 256;
        dst[c] = static_cast<std::uint8_t>(std::min(255, static_cast<int>(static_cast<float>(mixed) / scale)));
    }
    dst[3] = static_cast<std::uint8_t>(std::min(a, 255));
}

// Cells that are empty, fall outside the page, or lie on a page that is not 4 bytes per pixel are
// ignored without a report.
void ComposeGlyph(const CFont::CGlyph& glyph, const CGlyphStyle& style, ISurface& page, int cellX, int cellY,
                  int cellWidth, int cellHeight) {
    if (cellWidth <= 0 || cellHeight <= 0 || page.GetBytesPerPixel() != 4 || cellX < 0 || cellY < 0 ||
        cellX + cellWidth > page.GetWidth() || cellY + cellHeight > page.GetHeight())
        return;
    page.Lock();
    // The guard unlocks the page on every return after Lock, including the early return just
    // below.
    struct CUnlock {
        ISurface& surface;
        ~CUnlock() { surface.Unlock(); }
    } unlock{page};
    // The first and last rows of the cell must be addressable before any pixel is written.
    if (!page.GetLine(cellY) || !page.GetLine(cellY + cellHeight - 1))
        return;
    CCell cell{page, cellX, cellY, cellWidth, cellHeight};
    bool drawn = false;
    if (style.shadow) {
        // An outlined glyph's text sits at shift 1 and its outline reaches shift 2, so the shadow
        // moves to 3. This matches EffectMargin's 1 + 2. Without an outline the shadow sits 1
        // pixel off.
        const int shift = style.outline ? 3 : 1;
        DrawLayer(cell, LayerMap(glyph, style, cellWidth, cellHeight, shift), style.shadowColor, false);
        drawn = true;
    }
    const int textShift = style.outline ? 1 : 0;
    if (style.outline) {
        const CoverageMap text = LayerMap(glyph, style, cellWidth, cellHeight, textShift);
        // With no shadow, `drawn` is still false, so the outline is written without blending as
        // the bottom layer.
        DrawLayer(cell, Dilate(text, cellWidth, cellHeight), style.outlineColor, drawn);
        drawn = true;
    }
    // Colour glyphs keep their own pixels. Coverage glyphs are filled with the text colour.
    if (glyph.bytesPerPixel == 4)
        DrawColorText(cell, glyph, style, textShift, drawn);
    else
        DrawLayer(cell, LayerMap(glyph, style, cellWidth, cellHeight, textShift), style.color, drawn);
}

} // namespace velmora
