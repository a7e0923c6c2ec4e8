// Font files of the game rasterised with FreeType: a real IPA font read through the file layer.
#include <gtest/gtest.h>

#include <filesystem>

#include "FontTestSupport.h"
#include "file/CharCode.h"
#include "file/PackFixture.h"
#include "support/ScratchDir.h"
#include "text/FreeTypeFace.h"
#include "text/FreeTypeFont.h"

namespace velmora {
namespace {

// Tests rasterisation of an installed IPAGothic font through CFreeTypeFont. It covers glyph
// metrics against their cells, Shift_JIS against UTF-8 reading of codes, size changes, sharing one
// face between fonts, reading the font from a scrambled archive, a file cut short after opening,
// and inputs that must be refused. Open and GetGlyph return false on success, so ASSERT_FALSE
// marks a call that must work. The fixture skips a test when fontconfig has no IPAGothic, and it
// sets the process code page to Shift_JIS so codes such as 0x82A0 name Japanese characters. The
// standalone refusal test runs its font-dependent half only when the font is found.
class FreeTypeFontTest : public ::testing::Test {
protected:
    // GTEST_SKIP in SetUp stops the test body from running, so m_file is never empty inside a test
    // body.
    void SetUp() override {
        m_file = test::InstalledFontFile("IPAGothic");
        if (m_file.empty())
            GTEST_SKIP() << "IPAGothic is not installed";
        // This is set after the skip check. Every code passed to GetGlyph is then read as
        // Shift_JIS, unless a font is switched with SetCharacterCode.
        SetProcessCharCode(kCharCodeShiftJis);
    }
    std::string m_file;
};

// Counts pixels whose coverage is above 128, one byte per pixel. Rows are addressed by pitch
// rather than width, so any padding at the end of a row is never counted.
int InkCount(const CFont::CGlyph& glyph) {
    int ink = 0;
    for (int y = 0; y < glyph.rows; ++y)
        for (int x = 0; x < glyph.width; ++x)
            ink += glyph.pixels[y * glyph.pitch + x] > 128;
    return ink;
}

// The advance and cell-height checks require each bitmap, moved by its offsets, to fit inside the
// cell it advances over. At size 24, a full-width kana advances about 24 pixels.
TEST_F(FreeTypeFontTest, RendersJapaneseAndLatinGlyphsWithinTheirCells) {
    CFreeTypeFont font;
    ASSERT_FALSE(font.Open(m_file, 128, 24, false, false, false));
    EXPECT_EQ(font.GetSize(), 24);

    CFont::CGlyph glyph;
    ASSERT_FALSE(font.GetGlyph(0x82A0, glyph)); // "あ" in Shift_JIS
    EXPECT_EQ(glyph.bytesPerPixel, 1);
    EXPECT_GT(InkCount(glyph), 40);
    EXPECT_GE(glyph.advance, 22);
    EXPECT_LE(glyph.advance, 26);
    EXPECT_GE(glyph.advance, glyph.width + glyph.xOffset);
    EXPECT_GE(glyph.cellHeight, 24);
    EXPECT_GE(glyph.cellHeight, glyph.rows + glyph.yOffset);

    ASSERT_FALSE(font.GetGlyph('A', glyph));
    EXPECT_GT(InkCount(glyph), 10);
    EXPECT_LT(glyph.advance, 20); // IPAGothic's Latin letters are half width

    // "g" reaches below the baseline, "A" does not.
    CFont::CGlyph descender;
    ASSERT_FALSE(font.GetGlyph('g', descender));
    // rows + yOffset is the glyph's bottom edge counted down from the top of the cell, so the
    // larger value is the glyph that reaches lower.
    EXPECT_GT(descender.rows + descender.yOffset, glyph.rows + glyph.yOffset);
}

// The byte 0xB1 is a half-width katakana under Shift_JIS and U+00B1 under UTF-8. The two bitmaps
// differ only if SetCharacterCode on the font overrides the process code page.
TEST_F(FreeTypeFontTest, HalfWidthKatakanaIsConvertedFromShiftJis) {
    CFreeTypeFont font;
    ASSERT_FALSE(font.Open(m_file, 128, 24, false, false, false));
    CFont::CGlyph katakana;
    ASSERT_FALSE(font.GetGlyph(0xB1, katakana)); // half-width "ｱ"
    // The bytes are copied before the next GetGlyph, so the comparison does not depend on the
    // first glyph's buffer outliving the second call.
    std::vector<std::uint8_t> first(katakana.pixels, katakana.pixels + katakana.rows * katakana.pitch);
    font.SetCharacterCode(kCharCodeUtf8);
    CFont::CGlyph latin;
    ASSERT_FALSE(font.GetGlyph(0xB1, latin)); // "±" as a UTF-16 unit
    std::vector<std::uint8_t> second(latin.pixels, latin.pixels + latin.rows * latin.pitch);
    EXPECT_NE(first, second);
}

// Opening the same font again at another size replaces the size. 48 is three times 16, so the rows
// of the same kana must more than double.
TEST_F(FreeTypeFontTest, SizesAreCellHeights) {
    CFreeTypeFont font;
    CFont::CGlyph small, large;
    ASSERT_FALSE(font.Open(m_file, 128, 16, false, false, false));
    ASSERT_FALSE(font.GetGlyph(0x82A0, small));
    ASSERT_FALSE(font.Open(m_file, 128, 48, false, false, false));
    ASSERT_FALSE(font.GetGlyph(0x82A0, large));
    EXPECT_GT(large.rows, small.rows * 2);
    EXPECT_GE(large.cellHeight, 48);
    EXPECT_GT(font.GetUnderlineSize(), 0);
    // The underline lies below the strikeout line and stays within the 48-pixel cell.
    EXPECT_GT(font.GetUnderlinePosition(), font.GetStrikeoutPosition());
    EXPECT_LE(font.GetUnderlinePosition(), 48);
}

TEST_F(FreeTypeFontTest, FacesAreSharedByNameAndReleasedWithTheirLastUser) {
    auto a = std::make_unique<CFreeTypeFont>();
    auto b = std::make_unique<CFreeTypeFont>();
    ASSERT_FALSE(a->Open(m_file, 128, 24, false, false, false));
    ASSERT_FALSE(b->Open(m_file, 128, 32, false, false, false));
    // AcquireGameFile hands back the face already held for that path. The temporary shared_ptr
    // dies at the end of the statement, so a count of 2 means both fonts hold the one face.
    std::weak_ptr<CFreeTypeFace> shared = CFreeTypeFace::AcquireGameFile(m_file);
    EXPECT_EQ(shared.use_count(), 2);

    // Two users at different sizes of one face each get their own size.
    CFont::CGlyph atA, atB;
    ASSERT_FALSE(a->GetGlyph(0x82A0, atA));
    const int rowsA = atA.rows;
    // Asking b and then a again checks that each font applies its own size to the shared face
    // before rendering, rather than keeping the size that was set last.
    ASSERT_FALSE(b->GetGlyph(0x82A0, atB));
    ASSERT_FALSE(a->GetGlyph(0x82A0, atA));
    EXPECT_EQ(atA.rows, rowsA);
    EXPECT_GT(atB.rows, rowsA);

    a.reset();
    b.reset();
    // Expiry shows that nothing else, any cache included, keeps the face alive once both fonts are
    // gone.
    EXPECT_TRUE(shared.expired());
}

TEST_F(FreeTypeFontTest, SpacesAdvanceWithoutInk) {
    CFreeTypeFont font;
    ASSERT_FALSE(font.Open(m_file, 128, 24, false, false, false));
    CFont::CGlyph space, wide;
    ASSERT_FALSE(font.GetGlyph(0x20, space));
    // 0x8140 is the full-width space in Shift_JIS. Like the ASCII space, it must advance while
    // drawing no ink.
    ASSERT_FALSE(font.GetGlyph(0x8140, wide));
    EXPECT_EQ(InkCount(space), 0);
    EXPECT_GT(space.advance, 0);
    EXPECT_GT(wide.advance, space.advance);
}

// A face is read from its file as FreeType asks, so the file's reader must seek and read like the file itself.
class FreeTypeFaceInArchive : public test::PackFixture {};

// The packed copy is scrambled. Identical pixels for kana, kanji and Latin codes spread through
// the file show that the archive reader serves FreeType's seeks and reads exactly as the loose
// file does.
TEST_F(FreeTypeFaceInArchive, DrawsAsTheLooseFile) {
    const std::string loose = test::InstalledFontFile("IPAGothic");
    if (loose.empty())
        GTEST_SKIP() << "IPAGothic is not installed";
    SetProcessCharCode(kCharCodeShiftJis);
    WriteArchive("game.pfs",
                 {{"font.ttf", test::ScratchDir::Read(loose)}}); // version 8: the entries' bytes are scrambled
    // From here on, the bare name font.ttf is looked up inside game.pfs.
    CPackFile::SetMainArchivePath("game.pfs");
    CFreeTypeFont packed, plain;
    ASSERT_FALSE(packed.Open("font.ttf", 128, 24, false, false, false));
    ASSERT_FALSE(plain.Open(loose, 128, 24, false, false, false));
    for (int code : {0x82A0, 0x889F, 0x9FA0, int('A'), int('g')}) { // あ 亜 and a kanji far into the file
        SCOPED_TRACE(code);
        CFont::CGlyph a, b;
        ASSERT_FALSE(packed.GetGlyph(code, a));
        ASSERT_FALSE(plain.GetGlyph(code, b));
        EXPECT_EQ(a.advance, b.advance);
        // Sizes are asserted rather than expected, so the byte comparison below never reads past
        // the end of a smaller bitmap.
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.rows, b.rows);
        EXPECT_EQ(std::vector<std::uint8_t>(a.pixels, a.pixels + a.rows * a.pitch),
                  std::vector<std::uint8_t>(b.pixels, b.pixels + b.rows * b.pitch));
    }
}

// The face reads its file lazily. After truncating the copy to 4096 bytes, glyphs that were never
// loaded must either fail or come out without ink, and nothing may crash.
TEST_F(FreeTypeFontTest, FaceReadsItsFileOnDemandAndSurvivesItBeingCutShort) {
    test::ScratchDir dir;
    const std::string copy = dir.Write("font.ttf", test::ScratchDir::Read(m_file)).string();
    CFreeTypeFont font;
    ASSERT_FALSE(font.Open(copy, 128, 24, false, false, false));
    std::filesystem::resize_file(copy, 4096);
    int drawn = 0;
    for (int code = 0x889F; code < 0x88FC; ++code) { // glyphs not asked for before the cut
        CFont::CGlyph glyph;
        // A code counts as drawn only when GetGlyph succeeds and the glyph has ink. On failure the
        // short circuit skips reading the glyph.
        drawn += !font.GetGlyph(code, glyph) && InkCount(glyph) > 0;
    }
    EXPECT_EQ(drawn, 0);
}

TEST(FreeTypeFont, RefusesMissingCorruptAndEmptyFilesAndSizeZero) {
    // The explicit length keeps the embedded zero bytes, which a C-string constructor would cut
    // off at the first zero.
    static const char kGarbage[] = "\0\1\0\0garbage that is not a font";
    test::ScratchDir dir;
    const std::string corrupt = dir.Write("broken.ttf", std::string(kGarbage, sizeof kGarbage - 1)).string();
    const std::string empty = dir.Write("empty.ttf", "").string();
    CFreeTypeFont font;
    EXPECT_TRUE(font.Open((dir / "missing.ttf").string(), 128, 24, false, false, false));
    EXPECT_TRUE(font.Open(corrupt, 128, 24, false, false, false));
    EXPECT_TRUE(font.Open(empty, 128, 24, false, false, false));
    // A name that is not an existing file path is refused as well.
    EXPECT_TRUE(font.Open("ＭＳ ゴシック", 128, 24, false, false, false));
    CFont::CGlyph glyph;
    // After the failed opens the font has no face, so GetGlyph fails.
    EXPECT_TRUE(font.GetGlyph('A', glyph));

    const std::string file = test::InstalledFontFile("IPAGothic");
    if (file.empty())
        return;
    // Size 0 is refused, while 255 opens and yields a cell at least 255 pixels high.
    EXPECT_TRUE(font.Open(file, 128, 0, false, false, false));
    ASSERT_FALSE(font.Open(file, 128, 255, false, false, false));
    ASSERT_FALSE(font.GetGlyph('W', glyph));
    EXPECT_GE(glyph.cellHeight, 255);
}

} // namespace
} // namespace velmora
