// Shared parts of the font sources: the glyph shape rules and the conversion of character codes to Unicode.
#include "text/Font.h"

#include <algorithm>
#include <unordered_map>

#include "file/CharCode.h"
#include "file/TextConvert.h"

namespace velmora {

CFont::CFont() : m_charCode(GetProcessCharCode()) {}

void CFont::Normalize(CGlyph& glyph) const {
    glyph.xOffset = std::max(glyph.xOffset, 0);
    glyph.yOffset = std::max(glyph.yOffset, 0);
    glyph.advance = std::max(glyph.advance, glyph.width + glyph.xOffset);
    glyph.cellHeight = std::max(m_size, glyph.rows + glyph.yOffset);
}

bool IsFullWidthSpaceCode(std::uint32_t code, int charCode) {
    if (charCode == kCharCodeShiftJis)
        return code == 0x8140;
    if (charCode == kCharCodeEucJp)
        return code == 0xA1A1;
    return code == 0x3000;
}

bool IsSpaceCode(std::uint32_t code, int charCode) {
    return code == 0x20 || IsFullWidthSpaceCode(code, charCode);
}

namespace {

std::uint32_t ConvertLegacyCode(std::uint32_t code, ETextEncoding encoding) {
    std::string bytes;
    if (code >= 0x100)
        bytes.push_back(static_cast<char>(code >> 8));
    bytes.push_back(static_cast<char>(code & 0xFF));
    std::string utf16;
    if (ConvertText(bytes, encoding, ETextEncoding::Utf16LE, utf16) || utf16.size() < 2)
        return 0;
    std::uint32_t unit = static_cast<unsigned char>(utf16[0]) | (static_cast<unsigned char>(utf16[1]) << 8);
    if (unit >= 0xD800 && unit < 0xDC00 && utf16.size() >= 4) {
        const std::uint32_t low = static_cast<unsigned char>(utf16[2]) | (static_cast<unsigned char>(utf16[3]) << 8);
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    return unit;
}

} // namespace

std::uint32_t CodeToUnicode(std::uint32_t code, int charCode) {
    if (charCode == kCharCodeUtf8)
        return code;
    // ASCII passes unchanged; the two-byte codes and the half-width katakana go through the code page tables.
    if (code < 0x80)
        return code;
    const ETextEncoding encoding = charCode == kCharCodeEucJp ? ETextEncoding::EucJp : ETextEncoding::ShiftJis;
    // iconv is slow to open; a glyph is asked for once per cache entry but its conversion may repeat across sizes.
    static std::unordered_map<std::uint32_t, std::uint32_t> memo[2];
    auto& table = memo[charCode == kCharCodeEucJp ? 1 : 0];
    if (auto it = table.find(code); it != table.end())
        return it->second;
    const std::uint32_t unicode = ConvertLegacyCode(code, encoding);
    table.emplace(code, unicode);
    return unicode;
}

} // namespace velmora
