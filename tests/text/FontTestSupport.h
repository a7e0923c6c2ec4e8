// Helpers of the text tests: installed font files found through fontconfig, a font source with hand-made glyphs,
// and builders of .rft files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "text/Font.h"

namespace velmora::test {

// The file of an installed family, or empty when fontconfig has none by that exact name.
std::string InstalledFontFile(const std::string& family);

// A font source whose glyphs are given by the test: every code maps to one bitmap.
class CFakeFont : public CFont {
public:
    struct CBitmap {
        int width = 0;
        int rows = 0;
        int bytesPerPixel = 1;
        int advance = 0;
        int xOffset = 0;
        int yOffset = 0;
        std::vector<std::uint8_t> pixels;
    };

    std::string face = "fake";
    std::map<std::uint32_t, CBitmap> glyphs;
    int opens = 0;
    int glyphCalls = 0;

    void SetMetrics(int strikeoutSize, int strikeoutPosition, int underlineSize, int underlinePosition) {
        m_strikeoutSize = strikeoutSize;
        m_strikeoutPosition = strikeoutPosition;
        m_underlineSize = underlineSize;
        m_underlinePosition = underlinePosition;
    }
    [[nodiscard]] bool Open(const std::string& name, int, int size, bool, bool, bool) override {
        ++opens;
        if (name != face || size <= 0)
            return true;
        m_size = size;
        return false;
    }
    [[nodiscard]] bool GetGlyph(std::uint32_t code, CGlyph& outGlyph) override {
        ++glyphCalls;
        auto it = glyphs.find(code);
        if (it == glyphs.end())
            return true;
        const CBitmap& b = it->second;
        outGlyph = CGlyph{};
        outGlyph.pixels = b.pixels.empty() ? nullptr : b.pixels.data();
        outGlyph.width = b.width;
        outGlyph.rows = b.rows;
        outGlyph.bytesPerPixel = b.bytesPerPixel;
        outGlyph.pitch = b.width * b.bytesPerPixel;
        outGlyph.advance = b.advance;
        outGlyph.xOffset = b.xOffset;
        outGlyph.yOffset = b.yOffset;
        Normalize(outGlyph);
        return false;
    }
};

// A solid square of coverage `value`, `side` pixels, advancing by `advance`.
CFakeFont::CBitmap SolidGlyph(int side, int advance, std::uint8_t value = 255);

// Builds an .rft file: the magic, an index sized for every code of its ranges, and the given entries.
std::string BuildRft(const std::string& magic, bool utf8Ranges, const std::map<std::uint32_t, std::string>& entries);
// A PNG of a width x height image, gray or with alpha, every pixel (b, g, r, a).
std::string MakePng(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a);

} // namespace velmora::test
