// The font renderer: font selection over the source list, character decoding, and glyph rendering through the
// glyph cache.
#include "text/FontRenderer.h"

#include <algorithm>

#include "file/CharCode.h"
#include "render/Surface.h"
#include "text/FreeTypeFont.h"
#include "text/GlyphCache.h"
#include "text/GlyphComposer.h"
#include "text/RenderedFont.h"
#include "text/SystemFont.h"

namespace velmora {

// Returns null when no surface is made or Create reports failure; Create, like the other calls
// here, returns true on failure.
std::shared_ptr<ISurface> CFontRenderer::MakeSurface(IGraphicsRenderer* graphics, int width, int height) {
    std::shared_ptr<ISurface> surface = graphics ? graphics->CreateSurface() : std::make_shared<CSurface>();
    // A new surface is clear already; clearing it again would touch the whole page before any glyph needs it.
    if (!surface || surface->Create(width, height, kFormatAlpha, false))
        return nullptr;
    return surface;
}

// Callers go on using the old page through their own pointers, so replacing m_page does not free a
// page that glyphs still refer to.
bool CFontRenderer::CAtlas::NewPage() {
    auto page = MakeSurface(m_graphics.get(), m_width, m_height);
    if (!page)
        return true;
    CGlyphCache::Instance().CountPage(*page);
    m_page = std::move(page);
    m_x = m_y = m_rowHeight = 0;
    return false;
}

// Places cells left to right with a one-pixel gap. Example: on a 512 page with m_x 490, a 30-wide
// cell does not fit, so the row moves down by rowHeight + 1 and the cell goes at x 0.
bool CFontRenderer::CAtlas::Allocate(int width, int height, std::shared_ptr<ISurface>& outPage, int& outX, int& outY) {
    // A cell larger than a whole page could never fit, so it fails here instead of opening page
    // after page.
    if (width <= 0 || height <= 0 || width > m_width || height > m_height)
        return true;
    if (!m_page && NewPage())
        return true;
    if (m_x + width > m_width) {
        m_y += m_rowHeight + 1;
        m_x = 0;
        m_rowHeight = 0;
    }
    // The old page lives on in the glyphs that use it.
    if (m_y + height > m_height && NewPage())
        return true;
    outPage = m_page;
    outX = m_x;
    outY = m_y;
    // The tallest cell in a row sets how far the next row starts below it.
    m_rowHeight = std::max(m_rowHeight, height);
    m_x += width + 1;
    return false;
}

CFontRenderer::CFontRenderer(std::vector<std::shared_ptr<CFont>> fonts, std::shared_ptr<IGraphicsRenderer> graphics)
    : m_fonts(std::move(fonts)), m_graphics(std::move(graphics)), m_charCode(GetProcessCharCode()) {}

std::vector<std::shared_ptr<CFont>> CFontRenderer::MakeDefaultFonts() {
    return {std::make_shared<CFreeTypeFont>(), std::make_shared<CRenderedFont>(), std::make_shared<CSystemFont>()};
}

// Sizes above 255 wrap when stored as 8 bits. Underline and strikeout are only kept in the flags,
// where RenderGlyph picks them up, and are not passed to Open.
bool CFontRenderer::SetFont(const std::string& face, int size, bool bold, bool italic, bool underline, bool strikeout) {
    m_face = face;
    m_size = static_cast<std::uint8_t>(size);
    SetFlag(kFlagBold, bold);
    SetFlag(kFlagItalic, italic);
    SetFlag(kFlagUnderline, underline);
    SetFlag(kFlagStrikeout, strikeout);
    // Cleared first so that when every source fails, RenderGlyph finds no current font and returns
    // empty surfaces.
    m_current.reset();
    for (const auto& font : m_fonts) {
        // Open returns false on success, and the first source to succeed wins, so the order of
        // m_fonts is the order of preference.
        if (font && !font->Open(face, 128, m_size, bold, italic, false)) {
            m_current = font;
            return false;
        }
    }
    return true;
}

// Under a double-byte code, a lead byte with a trail byte packs both bytes: 0x82 0xA0 gives
// 0x82A0.
std::uint16_t CFontRenderer::DecodeChar(std::string_view text) const {
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (m_charCode != kCharCodeUtf8) {
        if (TrailByteCount(lead, m_charCode) > 0 && text.size() >= 2)
            return static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(text[1]));
        return lead;
    }
    const int trail = TrailByteCount(lead, m_charCode);
    // A bad lead byte, or too few bytes for its trail, gives the byte itself when it is ASCII and
    // U+FFFD when it is not.
    if (trail <= 0 || static_cast<std::size_t>(trail) >= text.size())
        return lead < 0x80 ? lead : 0xFFFD;
    // Removes the length marker bits from the lead byte. For "é" (C3 A9) this is C3 & 1F = 3, then
    // 3 << 6 | 0x29 = 0xE9.
    std::uint32_t point = lead & (0x3F >> trail);
    for (int i = 1; i <= trail; ++i) {
        const auto next = static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80)
            return 0xFFFD;
        point = point << 6 | (next & 0x3F);
    }
    // Beyond the basic plane the first UTF-16 unit is the high surrogate.
    if (point >= 0x10000)
        return static_cast<std::uint16_t>(0xD800 + ((point - 0x10000) >> 10));
    return static_cast<std::uint16_t>(point);
}

void CFontRenderer::SetCharacterCode(int code) {
    m_charCode = code;
    for (const auto& font : m_fonts) {
        if (font)
            font->SetCharacterCode(code);
    }
}

CFontRenderer::CClippedSurface CFontRenderer::RenderGlyph(std::uint16_t code, std::uint32_t color,
                                                          std::uint32_t shadowColor, std::uint32_t outlineColor) {
    if (code == 0 || !m_current)
        return {};
    CGlyphCache& cache = CGlyphCache::Instance();
    // Flags take the top byte, the size the next byte and the code the low 16 bits. Two glyphs
    // share a cache entry only when the face, all three colours, the style and the size match.
    const CGlyphKey key{m_face, color, shadowColor, outlineColor,
                        std::uint32_t(m_flags) << 24 | std::uint32_t(m_size) << 16 | code};
    if (const CClippedSurface* hit = cache.Find(key))
        return *hit;

    CFont::CGlyph glyph;
    // GetGlyph returns true on failure, which here ends in an empty result.
    if (m_current->GetGlyph(code, glyph))
        return {};
    CGlyphStyle style;
    style.shadow = (m_flags & kFlagShadow) != 0;
    style.outline = (m_flags & kFlagOutline) != 0;
    style.underline = (m_flags & kFlagUnderline) != 0;
    style.strikeout = (m_flags & kFlagStrikeout) != 0;
    style.color = color;
    style.shadowColor = shadowColor;
    style.outlineColor = outlineColor;
    // The size feeds the clamp below. With cellHeight 24 and size 2, a reported position of 26
    // becomes row 22, and a negative one becomes 0.
    style.underlineSize = m_current->GetUnderlineSize();
    // Faces put the underline below the descent, outside the cell; it is drawn on the cell's last rows instead.
    style.underlinePosition =
        std::max(0, std::min(m_current->GetUnderlinePosition(), glyph.cellHeight - style.underlineSize));
    style.strikeoutSize = m_current->GetStrikeoutSize();
    style.strikeoutPosition = m_current->GetStrikeoutPosition();
    // The cell grows by the margin in both directions, so the shadow and outline stay inside it.
    const int margin = EffectMargin(style.shadow, style.outline);
    const int width = glyph.advance + margin;
    const int height = glyph.cellHeight + margin;
    if (width <= 0 || height <= 0)
        return {};

    std::shared_ptr<ISurface> surface;
    int x = 0, y = 0;
    bool cached = true;
    // Besides the place, Allocate reports in `cached` whether the result may be added to the
    // cache.
    if (cache.Allocate(m_graphics, m_size, width, height, surface, x, y, cached))
        return {};
    // A space with no lines still gets a cell, but nothing is drawn into it.
    const bool blank = IsSpaceCode(code, m_charCode) && !style.underline && !style.strikeout;
    if (!blank)
        ComposeGlyph(glyph, style, *surface, x, y, width, height);
    CClippedSurface result(surface, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                           static_cast<float>(height));
    if (cached)
        cache.Insert(key, result);
    return result;
}

} // namespace velmora
