// The abstract font source: selects a face at a pixel size and hands out one glyph bitmap at a time.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

class CFont {
public:
    // One rasterised glyph; `pixels` stays valid until the next GetGlyph or Open on the same source.
    struct CGlyph {
        const std::uint8_t* pixels = nullptr;
        int advance = 0;
        int cellHeight = 0;
        int xOffset = 0;
        int yOffset = 0;
        int width = 0;
        int rows = 0;
        int bytesPerPixel = 1; // 1: 8-bit coverage; 4: colour in B, G, R, A order
        int pitch = 0;
    };

    CFont();
    virtual ~CFont() = default;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // True when this source cannot serve the face.
    [[nodiscard]] virtual bool Open(const std::string& face, int charSet, int size, bool bold, bool italic,
                                    bool monochrome) = 0;
    virtual int GetCharacterCode() const { return m_charCode; }
    virtual void SetCharacterCode(int code) { m_charCode = code; }
    // True when the code has no glyph here.
    [[nodiscard]] virtual bool GetGlyph(std::uint32_t code, CGlyph& outGlyph) = 0;
    virtual int GetSize() const { return m_size; }
    virtual int GetStrikeoutSize() const { return m_strikeoutSize; }
    virtual int GetStrikeoutPosition() const { return m_strikeoutPosition; }
    virtual int GetUnderlineSize() const { return m_underlineSize; }
    virtual int GetUnderlinePosition() const { return m_underlinePosition; }

protected:
    // Brings a glyph into the shape every source promises: offsets at least 0, the advance covering the bitmap,
    // the cell at least the font size and tall enough for the bitmap.
    void Normalize(CGlyph& glyph) const;

    int m_charCode = 0;
    int m_size = 0;
    int m_strikeoutSize = 0;
    int m_strikeoutPosition = 0;
    int m_underlineSize = 0;
    int m_underlinePosition = 0;
};

// True for the codes treated as spaces: 0x20, the full-width space of the character code.
bool IsSpaceCode(std::uint32_t code, int charCode);
// True for the full-width space only.
bool IsFullWidthSpaceCode(std::uint32_t code, int charCode);
// The Unicode code point of a decoded character code (the two-byte code under Shift_JIS and EUC-JP, the UTF-16
// unit under UTF-8); 0 when it does not convert.
std::uint32_t CodeToUnicode(std::uint32_t code, int charCode);

} // namespace velmora
