// Helpers of the text tests.
#include "FontTestSupport.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <memory>

#include "render/Surface.h"
#include "text/GlyphImage.h"
#include "text/RenderedFontFile.h"

namespace velmora::test {

// Returns the file of an installed font whose family matches `family` exactly, or an empty string.
// FcFontMatch offers a best match even for an unknown family, so the matched family is compared
// before the file is taken.
std::string InstalledFontFile(const std::string& family) {
    FcInit();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // The configuration and default substitutions fill in the pattern before matching, as
    // fontconfig requires.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string file;
    if (match) {
        FcChar8* matched = nullptr;
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch &&
            family == reinterpret_cast<const char*>(matched) &&
            FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<const char*>(path);
        // The strings from FcPatternGetString belong to `match`, so the path was copied into
        // `file` before `match` is destroyed.
        FcPatternDestroy(match);
    }
    return file;
}

// Builds a side × side bitmap of one-byte pixels, all equal to `value`, with the given advance. A
// side of 0 leaves no ink, as the space tests use.
CFakeFont::CBitmap SolidGlyph(int side, int advance, std::uint8_t value) {
    CFakeFont::CBitmap bitmap;
    bitmap.width = bitmap.rows = side;
    bitmap.advance = advance;
    bitmap.pixels.assign(static_cast<std::size_t>(side) * side, value);
    return bitmap;
}

namespace {

// Writes `value` little-endian into four bytes that must already exist from `at` onward.
void Put32(std::string& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

// Lays out the 4-byte magic, then a table of 8-byte entries each holding an offset and a size,
// then each entry's data in ascending code order. The digit in the magic's fourth character
// selects the table numbering.
std::string BuildRft(const std::string& magic, bool utf8Ranges, const std::map<std::uint32_t, std::string>& entries) {
    const int number = magic.size() == 4 ? magic[3] - '0' : 0;
    std::int64_t count = 0;
    (void)CRenderedFontFile::EntryNumber(number, utf8Ranges, 0x21, count);
    std::string out = magic;
    // For example, a count of 2 gives a 20-byte header, so the first entry's data starts at offset
    // 20.
    out.resize(4 + static_cast<std::size_t>(count) * 8, '\0');
    for (const auto& [code, data] : entries) {
        std::int64_t ignored = 0;
        const std::int64_t entry = CRenderedFontFile::EntryNumber(number, utf8Ranges, code, ignored);
        // Codes that the numbering does not map are skipped, and their table entries stay zero.
        if (entry < 0)
            continue;
        // The offset is the string's length just before this entry's data is appended.
        Put32(out, 4 + static_cast<std::size_t>(entry) * 8, static_cast<std::uint32_t>(out.size()));
        Put32(out, 8 + static_cast<std::size_t>(entry) * 8, static_cast<std::uint32_t>(data.size()));
        out += data;
    }
    return out;
}

// Returns an empty string when surface creation or encoding fails, since both calls return true on
// failure. Otherwise every pixel is written in B, G, R, A order.
std::string MakePng(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
    CSurface surface;
    if (surface.Create(width, height, kFormatAlpha, false))
        return {};
    for (int y = 0; y < height; ++y) {
        std::uint8_t* line = surface.GetLine(y);
        for (int x = 0; x < width; ++x) {
            line[x * 4] = b;
            line[x * 4 + 1] = g;
            line[x * 4 + 2] = r;
            line[x * 4 + 3] = a;
        }
    }
    std::vector<std::uint8_t> png;
    if (EncodePng(surface, png))
        return {};
    return std::string(png.begin(), png.end());
}

} // namespace velmora::test
