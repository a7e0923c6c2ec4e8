// Installed-font source: fontconfig finds the file, FreeType rasterises it with the style synthesised when the
// file lacks it.
#include "text/SystemFont.h"

#include <algorithm>

#include FT_SYNTHESIS_H

#include "file/TextConvert.h"

namespace velmora {

// Returns true on failure. The same face, size and style as the open font succeeds at once, before
// any check of the arguments.
bool CSystemFont::Open(const std::string& face, int /*charSet*/, int size, bool bold, bool italic,
                       bool /*monochrome*/) {
    if (m_face && face == m_faceName && size == m_size && bold == m_bold && italic == m_italic)
        return false;
    if (size <= 0 || face.empty())
        return true;
    const std::string family = ToUtf8(face, m_charCode);
    if (family.empty())
        return true;
    CInstalledFace installed;
    // The substitute face is looked up only when the requested family is not found; failing both
    // is an error.
    if (FindInstalledFace(family, bold, italic, installed) && SubstituteFace(family, bold, italic, installed))
        return true;
    // SetCellSize returns true on failure. The new face is kept only once it has taken the size,
    // so a failure leaves the previous font in place.
    auto shared = CFreeTypeFace::AcquireSystemFile(installed.file, installed.index);
    if (!shared || shared->SetCellSize(size))
        return true;
    m_face = std::move(shared);
    m_installed = installed;
    m_faceName = face;
    m_size = size;
    m_bold = bold;
    m_italic = italic;
    // fontconfig reports the requested style for faces it would synthesise; the face's own flags tell the truth.
    const FT_Long style = m_face->Face()->style_flags;
    m_embolden = bold && (style & FT_STYLE_FLAG_BOLD) == 0;
    m_oblique = italic && (style & FT_STYLE_FLAG_ITALIC) == 0;
    m_face->LineMetrics(m_strikeoutSize, m_strikeoutPosition, m_underlineSize, m_underlinePosition);
    return false;
}

bool CSystemFont::GetGlyph(std::uint32_t code, CGlyph& outGlyph) {
    // The size is set again on every call because the face object comes through a shared pointer
    // and may have been sized for another holder.
    if (!m_face || m_face->SetCellSize(m_size))
        return true;
    FT_Face ft = m_face->Face();
    const std::uint32_t unicode = CodeToUnicode(code, m_charCode);
    const FT_UInt index = unicode ? FT_Get_Char_Index(ft, unicode) : 0;
    outGlyph = CGlyph{};
    outGlyph.bytesPerPixel = 1;
    if (index == 0) {
        // Spaces the face lacks take the average character width (twice that for the full-width space).
        if (!IsSpaceCode(code, m_charCode))
            return true;
        const int average = m_face->AverageWidth();
        outGlyph.advance = IsFullWidthSpaceCode(code, m_charCode) ? average * 2 : average;
        Normalize(outGlyph);
        return false;
    }
    // The first load skips embedded bitmaps to get an outline that oblique and embolden can shape;
    // the second accepts an embedded bitmap when that fails.
    if (FT_Load_Glyph(ft, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 &&
        FT_Load_Glyph(ft, index, FT_LOAD_NO_HINTING) != 0)
        return true;
    FT_GlyphSlot slot = ft->glyph;
    if (m_oblique)
        FT_GlyphSlot_Oblique(slot);
    if (m_embolden)
        FT_GlyphSlot_Embolden(slot);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return true;
    const bool empty = CopySlotBitmap(slot, m_bitmap);
    outGlyph.pixels = empty ? nullptr : m_bitmap.pixels.data();
    outGlyph.width = empty ? 0 : m_bitmap.width;
    outGlyph.rows = empty ? 0 : m_bitmap.rows;
    outGlyph.pitch = m_bitmap.pitch;
    // The advance is 26.6 fixed point rounded to pixels, e.g. 800 gives (800 + 32) / 64 = 13.
    // yOffset measures down from the cell top, so a baseline of 20 and a bitmap_top of 15 give 5.
    outGlyph.advance = static_cast<int>((slot->advance.x + 32) / 64);
    outGlyph.xOffset = slot->bitmap_left;
    outGlyph.yOffset = m_face->Baseline() - slot->bitmap_top;
    Normalize(outGlyph);
    return false;
}

} // namespace velmora
