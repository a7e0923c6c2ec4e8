// Installed fonts: the family set, substitution for Windows face names, and the get_font face list.
#include <gtest/gtest.h>

#include <algorithm>

#include "file/CharCode.h"
#include "file/TextConvert.h"
#include "text/InstalledFonts.h"
#include "text/SystemFont.h"

namespace velmora {
namespace {

// Every test here skips unless the installed family set holds IPAGothic, since each expected value
// depends on that family.
bool HasIpaGothic() {
    return InstalledFamilies().contains("IPAGothic");
}

// Sums the coverage bytes over width × rows, stepping each row by pitch. 255 × 40 is the ink of
// forty fully covered pixels.
int Ink(const CFont::CGlyph& glyph) {
    int ink = 0;
    for (int y = 0; y < glyph.rows; ++y)
        for (int x = 0; x < glyph.width; ++x)
            ink += glyph.pixels[y * glyph.pitch + x];
    return ink;
}

// These Windows face names, and an unknown one, are converted to Shift_JIS and opened. Each must
// resolve to a face covering Japanese that draws "あ" (Shift_JIS 0x82A0) with real ink.
TEST(SystemFont, MissingWindowsFacesAreServedByAJapaneseCapableSubstitute) {
    if (!HasIpaGothic())
        GTEST_SKIP() << "no IPA fonts installed";
    for (const char* face : {"ＭＳ ゴシック", "ＭＳ 明朝", "メイリオ", "NoSuchFaceAnywhere"}) {
        CSystemFont font;
        font.SetCharacterCode(kCharCodeShiftJis);
        ASSERT_FALSE(font.Open(Utf8ToSjis(face), 128, 24, false, false, false)) << face;
        EXPECT_TRUE(FaceHasJapanese(font.ServingFace().file, font.ServingFace().index)) << face;
        CFont::CGlyph glyph;
        ASSERT_FALSE(font.GetGlyph(0x82A0, glyph)) << face; // "あ"
        EXPECT_GT(Ink(glyph), 255 * 40) << face;
    }
}

// The Latin and Japanese names of one family resolve to the same file. At size 24 the underline is
// thicker than 0 and sits below 12, and the strikeout sits above it.
TEST(SystemFont, InstalledFamiliesAreServedByTheirOwnFiles) {
    if (!HasIpaGothic())
        GTEST_SKIP() << "no IPA fonts installed";
    CSystemFont font;
    font.SetCharacterCode(kCharCodeUtf8);
    ASSERT_FALSE(font.Open("IPAGothic", 128, 24, false, false, false));
    EXPECT_EQ(font.ServingFace().family, "IPAGothic");
    // The Japanese name of the same family is installed too.
    CSystemFont japanese;
    japanese.SetCharacterCode(kCharCodeUtf8);
    ASSERT_FALSE(japanese.Open("IPAゴシック", 128, 24, false, false, false));
    EXPECT_EQ(japanese.ServingFace().file, font.ServingFace().file);
    EXPECT_GT(font.GetUnderlineSize(), 0);
    EXPECT_GT(font.GetUnderlinePosition(), 12);
    EXPECT_LT(font.GetStrikeoutPosition(), font.GetUnderlinePosition());
}

// Passing true for bold on a family without a bold file must still thicken "漢". In integer
// arithmetic, regularInk × 11 / 10 asks for more than 10% extra ink.
TEST(SystemFont, BoldIsSynthesisedWhenTheFaceHasNoBoldFile) {
    if (!HasIpaGothic())
        GTEST_SKIP() << "no IPA fonts installed";
    CSystemFont regular, bold;
    regular.SetCharacterCode(kCharCodeUtf8);
    bold.SetCharacterCode(kCharCodeUtf8);
    ASSERT_FALSE(regular.Open("IPAGothic", 128, 24, false, false, false));
    ASSERT_FALSE(bold.Open("IPAGothic", 128, 24, true, false, false));
    CFont::CGlyph a, b;
    ASSERT_FALSE(regular.GetGlyph(0x6F22, a)); // "漢"
    const int regularInk = Ink(a);
    ASSERT_FALSE(bold.GetGlyph(0x6F22, b));
    EXPECT_GT(Ink(b), regularInk * 11 / 10);
}

TEST(SystemFont, SpacesAndMissingGlyphs) {
    if (!HasIpaGothic())
        GTEST_SKIP() << "no IPA fonts installed";
    CSystemFont font;
    font.SetCharacterCode(kCharCodeUtf8);
    ASSERT_FALSE(font.Open("IPAGothic", 128, 24, false, false, false));
    CFont::CGlyph glyph;
    ASSERT_FALSE(font.GetGlyph(0x20, glyph));
    EXPECT_GT(glyph.advance, 0);
    EXPECT_EQ(Ink(glyph), 0);
    ASSERT_FALSE(font.GetGlyph(0x3000, glyph));
    EXPECT_GE(glyph.advance, 20);
    // GetGlyph returns true when the face has no glyph for the code.
    EXPECT_TRUE(font.GetGlyph(0xE000, glyph)); // a private-use code the face does not have
    // Size 0 makes Open fail (true).
    EXPECT_TRUE(font.Open("IPAGothic", 128, 0, false, false, false));
}

// std::is_sorted on std::string compares bytes, so names are in byte order. Only faces with
// Japanese coverage are listed: DejaVu Sans is left out.
TEST(InstalledFonts, GetFontListsJapaneseOutlineFacesInByteOrder) {
    if (!HasIpaGothic())
        GTEST_SKIP() << "no IPA fonts installed";
    const auto faces = ListFontFaces(false, false, kCharCodeUtf8);
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
    EXPECT_NE(std::find(faces.begin(), faces.end(), "IPAGothic"), faces.end());
    EXPECT_NE(std::find(faces.begin(), faces.end(), "IPAゴシック"), faces.end());
    EXPECT_EQ(std::find(faces.begin(), faces.end(), "DejaVu Sans"), faces.end()); // no Japanese coverage

    // Fixed-pitch faces only: IPAGothic is, its proportional sibling is not.
    const auto mono = ListFontFaces(true, false, kCharCodeUtf8);
    EXPECT_NE(std::find(mono.begin(), mono.end(), "IPAGothic"), mono.end());
    EXPECT_EQ(std::find(mono.begin(), mono.end(), "IPAPGothic"), mono.end());

    const auto sjis = ListFontFaces(false, false, kCharCodeShiftJis);
    EXPECT_NE(std::find(sjis.begin(), sjis.end(), Utf8ToSjis("IPAゴシック")), sjis.end());

    // With the second flag set, every listed name starts with '@'.
    for (const auto& name : ListFontFaces(false, true, kCharCodeUtf8))
        EXPECT_EQ(name[0], '@');
}

} // namespace
} // namespace velmora
