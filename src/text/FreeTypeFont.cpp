// FreeType font source: faces shared by file name, cell-height sizing, unhinted rendering.
#include "text/FreeTypeFont.h"

#include "file/CharCode.h"

namespace velmora {

// Returns true on failure and then leaves the previous face, name, size and line metrics
// untouched, because the members are assigned only after the new face has been sized. The char
// set, bold, italic and monochrome arguments play no part. Reopening with the same name and size
// does nothing and succeeds.
bool CFreeTypeFont::Open(const std::string& face, int /*charSet*/, int size, bool /*bold*/, bool /*italic*/,
                         bool /*monochrome*/) {
    if (m_face && face == m_faceName && size == m_size)
        return false;
    if (size <= 0)
        return true;
    // The held face is reused when only the size changes; any other name goes through
    // AcquireGameFile.
    std::shared_ptr<CFreeTypeFace> shared =
        face == m_faceName && m_face ? m_face : CFreeTypeFace::AcquireGameFile(face);
    // The face is shared, so this call changes the cell size for every font that uses the same
    // file.
    if (!shared || shared->SetCellSize(size))
        return true;
    m_face = std::move(shared);
    m_faceName = face;
    m_size = size;
    // The strikeout and underline fields are taken at the size just set, so they match this font's
    // size.
    m_face->LineMetrics(m_strikeoutSize, m_strikeoutPosition, m_underlineSize, m_underlinePosition);
    return false;
}

bool CFreeTypeFont::GetGlyph(std::uint32_t code, CGlyph& outGlyph) {
    // Another font on the same shared face may have changed its size since Open, so the size is
    // set again before each glyph.
    if (!m_face || m_face->SetCellSize(m_size))
        return true;
    FT_Face ft = m_face->Face();
    const std::uint32_t unicode = CodeToUnicode(code, m_charCode);
    if (unicode == 0)
        return true;
    const FT_UInt index = FT_Get_Char_Index(ft, unicode);
    outGlyph = CGlyph{};
    outGlyph.bytesPerPixel = 1;
    if (index == 0) {
        // A face without a space glyph still spaces text (and must not draw its missing-glyph box).
        if (!IsSpaceCode(code, m_charCode))
            return true;
        // Half-width spaces round up: a size of 15 gives (15 + 1) / 2 = 8, and a full-width space
        // gives 15.
        outGlyph.advance = IsFullWidthSpaceCode(code, m_charCode) ? m_size : (m_size + 1) / 2;
        Normalize(outGlyph);
        return false;
    }
    if (FT_Load_Glyph(ft, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0)
        return true;
    FT_GlyphSlot slot = ft->glyph;
    // CopySlotBitmap returns true when the slot has no pixels. m_bitmap is reused on every call,
    // so outGlyph.pixels stays valid only until the next GetGlyph on this font.
    const bool empty = CopySlotBitmap(slot, m_bitmap);
    outGlyph.pixels = empty ? nullptr : m_bitmap.pixels.data();
    outGlyph.width = empty ? 0 : m_bitmap.width;
    outGlyph.rows = empty ? 0 : m_bitmap.rows;
    outGlyph.pitch = m_bitmap.pitch;
    // The advance is in 26.6 fixed point and the division truncates: 671 / 64 gives 10.
    outGlyph.advance = static_cast<int>(slot->advance.x / 64);
    outGlyph.xOffset = slot->bitmap_left;
    // bitmap_top counts upward from the baseline to the top row, so with a baseline of 12 and a
    // bitmap_top of 9 the glyph starts on cell row 3.
    outGlyph.yOffset = m_face->Baseline() - slot->bitmap_top;
    Normalize(outGlyph);
    return false;
}

} // namespace velmora
