// Pre-rendered font source: the header entry gives the metrics and colour depth, each glyph is an image entry.
#include "text/RenderedFont.h"

#include "file/Ini.h"

namespace velmora {

// Returns true on failure and false on success. A request for the file already open succeeds
// without reading anything. The file name comes from face and size alone, so the ignored flags
// never change which file is used.
bool CRenderedFont::Open(const std::string& face, int /*charSet*/, int size, bool /*bold*/, bool /*italic*/,
                         bool /*monochrome*/) {
    if (size <= 0 || face.empty())
        return true;
    const std::string name = face + "_" + std::to_string(size) + ".rft";
    if (!m_fileName.empty() && name == m_fileName)
        return false;
    CRenderedFontFile file;
    int strikeoutSize = 0, strikeoutPosition = 0, underlineSize = 0, underlinePosition = 0;
    bool color32 = false;
    // Code 0 is the header entry only where a range covers it (the "rft3" tables). For other files
    // this open fails, and the else branch checks the file through the entry for 'A' instead,
    // taking the colour depth from the magic and leaving all line metrics at 0.
    if (!file.OpenEntry(name, 0, m_charCode)) {
        // Size is the header entry's byte count, and the string is trimmed to what Read actually
        // returned.
        std::string text(static_cast<std::size_t>(file.Size()), '\0');
        text.resize(file.Read(text.data(), text.size()));
        CIni header;
        header.Load(text, m_charCode);
        strikeoutSize = header.GetInt("FONT", "STRIKEOUT_SIZE", 0);
        strikeoutPosition = header.GetInt("FONT", "STRIKEOUT_POSITION", 0);
        underlineSize = header.GetInt("FONT", "UNDERSCORE_SIZE", 0);
        underlinePosition = header.GetInt("FONT", "UNDERSCORE_POSITION", 0);
        color32 = header.GetInt("FONT", "COLOR_32", 0) != 0;
    } else {
        if (file.OpenEntry(name, 'A', m_charCode))
            return true;
        color32 = file.Magic() == CRenderedFontFile::kMagicRft2;
    }
    m_fileName = name;
    m_size = size;
    m_color32 = color32;
    m_strikeoutSize = strikeoutSize;
    m_strikeoutPosition = strikeoutPosition;
    m_underlineSize = underlineSize;
    m_underlinePosition = underlinePosition;
    return false;
}

bool CRenderedFont::GetGlyph(std::uint32_t code, CGlyph& outGlyph) {
    if (m_fileName.empty())
        return true;
    outGlyph = CGlyph{};
    // On a missing entry or an undecodable image only a space succeeds, with no pixels. The
    // full-width space takes the whole size as advance and other spaces take half of it rounded
    // up, e.g. size 25 gives 13.
    if (m_file.OpenEntry(m_fileName, code, m_charCode) ||
        DecodeGlyphImage(m_file.Entry().Data(), m_file.Entry().Size(), m_image)) {
        // Spaces need no image.
        if (!IsSpaceCode(code, m_charCode))
            return true;
        outGlyph.advance = IsFullWidthSpaceCode(code, m_charCode) ? m_size : (m_size + 1) / 2;
        outGlyph.bytesPerPixel = m_color32 ? 4 : 1;
        Normalize(outGlyph);
        return false;
    }
    // Pixel pointers go into m_image or m_coverage, so they stay valid only until the next
    // GetGlyph call rewrites those buffers.
    outGlyph.width = outGlyph.advance = m_image.width;
    outGlyph.rows = outGlyph.cellHeight = m_image.height;
    if (m_color32) {
        outGlyph.bytesPerPixel = 4;
        outGlyph.pitch = m_image.width * 4;
        outGlyph.pixels = m_image.bgra.data();
    } else {
        // Coverage images are gray: the alpha channel when the image has one, else the gray level.
        m_coverage.resize(static_cast<std::size_t>(m_image.width) * m_image.height);
        for (std::size_t i = 0; i < m_coverage.size(); ++i)
            m_coverage[i] = m_image.hasAlpha ? m_image.bgra[i * 4 + 3] : m_image.bgra[i * 4 + 1];
        outGlyph.bytesPerPixel = 1;
        outGlyph.pitch = m_image.width;
        outGlyph.pixels = m_coverage.data();
    }
    Normalize(outGlyph);
    return false;
}

} // namespace velmora
