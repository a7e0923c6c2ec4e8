// Pre-rendered .rft fonts: every variant with generated files, the header, spaces, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "FontTestSupport.h"
#include "file/CharCode.h"
#include "support/ScratchDir.h"
#include "text/RenderedFont.h"
#include "text/RenderedFontFile.h"

namespace velmora {
namespace {

// Each test starts with the process character code set to Shift_JIS, and
// CRenderedFontFile::ForgetFiles runs both before and after it, so whatever that call clears
// cannot carry over from one test to the next.
class RenderedFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProcessCharCode(kCharCodeShiftJis);
        CRenderedFontFile::ForgetFiles();
    }
    void TearDown() override { CRenderedFontFile::ForgetFiles(); }
    // The face name (a path without "_size.rft") of a file written into the scratch directory.
    std::string Write(const std::string& face, int size, const std::string& bytes) {
        // For face "gray" and size 24 the file written is "gray_24.rft", and the returned path
        // stops at "gray"; the tests pass that path to Open along with the size.
        m_dir.Write(face + "_" + std::to_string(size) + ".rft", bytes);
        return (m_dir / face).string();
    }
    test::ScratchDir m_dir;
};

// EntryNumber maps a character code to its slot in the index, or -1. Traced from the cases below:
// in rft0 and rft1, 0x21..0x7E fill slots 0..93 and 0xA1..0xDF fill 94..156, so two-byte codes
// begin at 157. rft1 puts 0x8140 there, but rft0 puts 0x8141 there. 0xE040 follows the whole
// 0x8140..0x9FFC block (157 + 7869 = 8026). rft3 keeps slot 0 for code 0, moving everything up by
// one. In UTF-8 it puts 0x80 right after the 94 ASCII slots and skips the surrogates. Magic 4 is
// unknown.
TEST(RenderedFontFile, EntryNumbersFollowTheRangesOfEachMagic) {
    struct CCase {
        int magic;
        bool utf8;
        std::uint32_t code;
        std::int64_t number;
    };
    const CCase cases[] = {
        {0, false, 0x21, 0},
        {0, false, 0xA1, 94},
        {0, false, 0x8140, -1}, // rft0 starts its two-byte range at 0x8141
        {0, false, 0x8141, 94 + 63},
        {1, false, 0x8140, 94 + 63},
        {2, false, 0x82A0, 94 + 63 + (0x82A0 - 0x8140)},
        {1, false, 0xE040, 94 + 63 + (0x9FFC - 0x8140 + 1)},
        {1, false, 0xF9FC, 94 + 63 + (0x9FFC - 0x8140 + 1) + (0xEAA4 - 0xE040 + 1) + (0xF9FC - 0xF040)},
        {1, false, 0xF9FD, -1},
        {1, false, 0x20, -1},
        {1, false, 0, -1},
        {3, false, 0, 0},
        {3, false, 0x21, 1},
        {3, false, 0x8140, 1 + 94 + 63},
        {3, true, 0x21, 1},
        {3, true, 0x80, 95},
        {3, true, 0x3042, 95 + (0x3042 - 0x80)},
        {3, true, 0xD800, -1},
        {3, true, 0xE000, 95 + (0xD7FF - 0x80 + 1)},
        {4, false, 0x21, -1},
    };
    for (const CCase& c : cases) {
        // The count output is passed only because the signature needs it; no case checks it.
        std::int64_t count = 0;
        EXPECT_EQ(CRenderedFontFile::EntryNumber(c.magic, c.utf8, c.code, count), c.number)
            << "magic " << c.magic << " code " << std::hex << c.code;
    }
}

// rft0 and rft1 store coverage only: each entry's PNG becomes one byte per pixel, and the font has
// no underline or strikeout metrics.
TEST_F(RenderedFontTest, CoverageFontsReadGrayEntriesAndHaveNoMetrics) {
    for (const char* magic : {"rft0", "rft1"}) {
        const std::string face = Write(std::string("gray") + magic, 24,
                                       test::BuildRft(magic, false, {{'A', test::MakePng(10, 20, 0, 0, 0, 200)}}));
        CRenderedFont font;
        // Open and GetGlyph both report success as false.
        ASSERT_FALSE(font.Open(face, 128, 24, false, false, false)) << magic;
        EXPECT_FALSE(font.IsColor());
        EXPECT_EQ(font.GetUnderlineSize(), 0);
        CFont::CGlyph glyph;
        ASSERT_FALSE(font.GetGlyph('A', glyph));
        EXPECT_EQ(glyph.bytesPerPixel, 1);
        EXPECT_EQ(glyph.width, 10);
        // With no metrics, the advance is just the image width, 10.
        EXPECT_EQ(glyph.advance, 10);
        EXPECT_EQ(glyph.rows, 20);
        EXPECT_EQ(glyph.cellHeight, 24); // raised to the font size
        EXPECT_EQ(glyph.pitch, 10);
        // The single coverage byte is the last MakePng argument, 200.
        EXPECT_EQ(glyph.pixels[0], 200);
        EXPECT_TRUE(font.GetGlyph('B', glyph)); // no entry, not a space
    }
}

// rft2 has no header entry and is always colour: four bytes per pixel, so pitch is 4 pixels × 4 =
// 16.
TEST_F(RenderedFontTest, Rft2IsColourWithoutHeader) {
    const std::string face =
        Write("colour", 24, test::BuildRft("rft2", false, {{'A', test::MakePng(4, 4, 10, 20, 30, 255)}}));
    CRenderedFont font;
    ASSERT_FALSE(font.Open(face, 128, 24, false, false, false));
    EXPECT_TRUE(font.IsColor());
    CFont::CGlyph glyph;
    ASSERT_FALSE(font.GetGlyph('A', glyph));
    EXPECT_EQ(glyph.bytesPerPixel, 4);
    EXPECT_EQ(glyph.pitch, 16);
    // Bytes 0 and 2 carry the first and third colour values given to MakePng, 10 and 30.
    EXPECT_EQ(glyph.pixels[0], 10);
    EXPECT_EQ(glyph.pixels[2], 30);
}

// In rft3, entry 0 is a text header of "[FONT]" and KEY=VALUE lines. It supplies the strikeout and
// underline metrics. COLOR_32 picks colour or coverage, and CHARSET=UTF-8 switches entry numbering
// to the UTF-8 ranges, so 0x3042 can be found.
TEST_F(RenderedFontTest, Rft3HeaderGivesMetricsColourAndCharacterSet) {
    const std::string header = "[FONT]\r\nCHARSET=UTF-8\r\nSTRIKEOUT_SIZE=2\r\nSTRIKEOUT_POSITION=11\r\n"
                               "UNDERSCORE_SIZE=3\r\nUNDERSCORE_POSITION=21\r\nCOLOR_32=1\r\n";
    const std::string face =
        Write("utf", 24, test::BuildRft("rft3", true, {{0, header}, {0x3042, test::MakePng(24, 24, 1, 2, 3, 255)}}));
    CRenderedFont font;
    // The layer's character code is set before Open, so the code passed to GetGlyph is read as
    // UTF-8.
    font.SetCharacterCode(kCharCodeUtf8);
    ASSERT_FALSE(font.Open(face, 128, 24, false, false, false));
    EXPECT_TRUE(font.IsColor());
    EXPECT_EQ(font.GetStrikeoutSize(), 2);
    EXPECT_EQ(font.GetStrikeoutPosition(), 11);
    EXPECT_EQ(font.GetUnderlineSize(), 3);
    EXPECT_EQ(font.GetUnderlinePosition(), 21);
    CFont::CGlyph glyph;
    ASSERT_FALSE(font.GetGlyph(0x3042, glyph));
    EXPECT_EQ(glyph.bytesPerPixel, 4);

    // Without "UTF-8" the Shift_JIS ranges apply.
    const std::string sjis = Write(
        "sjis", 24,
        test::BuildRft("rft3", false,
                       {{0, "[FONT]\nCHARSET=SHIFTJIS\nCOLOR_32=0\n"}, {0x82A0, test::MakePng(8, 8, 0, 0, 0, 99)}}));
    // This header uses bare LF line endings and is still read; COLOR_32=0 gives one byte per
    // pixel.
    CRenderedFont gray;
    ASSERT_FALSE(gray.Open(sjis, 128, 24, false, false, false));
    EXPECT_FALSE(gray.IsColor());
    ASSERT_FALSE(gray.GetGlyph(0x82A0, glyph));
    EXPECT_EQ(glyph.bytesPerPixel, 1);
    EXPECT_EQ(glyph.pixels[0], 99);
}

// Spaces need no entry. 0x20 advances half the size (12 for 24) with no width. 0x8140, the
// full-width space, lies below rft0's two-byte range, which starts at 0x8141, yet it still
// advances the full 24 with no pixels.
TEST_F(RenderedFontTest, SpacesWithoutEntriesAdvanceAndRft0FullWidthSpaceIsOutsideItsRanges) {
    const std::string face =
        Write("spaces", 24, test::BuildRft("rft0", false, {{'A', test::MakePng(2, 2, 0, 0, 0, 9)}}));
    CRenderedFont font;
    ASSERT_FALSE(font.Open(face, 128, 24, false, false, false));
    CFont::CGlyph glyph;
    ASSERT_FALSE(font.GetGlyph(0x20, glyph));
    EXPECT_EQ(glyph.advance, 12);
    EXPECT_EQ(glyph.width, 0);
    EXPECT_EQ(glyph.cellHeight, 24);
    ASSERT_FALSE(font.GetGlyph(0x8140, glyph));
    EXPECT_EQ(glyph.advance, 24);
    EXPECT_EQ(glyph.pixels, nullptr);
}

TEST_F(RenderedFontTest, FileNameCarriesTheSizeAndARetryAppendsTheExtension) {
    const std::string face =
        Write("sized", 24, test::BuildRft("rft1", false, {{'A', test::MakePng(2, 2, 0, 0, 0, 9)}}));
    CRenderedFont font;
    EXPECT_FALSE(font.Open(face, 128, 24, false, false, false));
    // Only "sized_24.rft" exists, so sizes 25 and 0 find no file and Open returns true.
    EXPECT_TRUE(font.Open(face, 128, 25, false, false, false));
    EXPECT_TRUE(font.Open(face, 128, 0, false, false, false));

    // The entry reader also finds a name given without its extension.
    CRenderedFontFile file;
    // The name has no ".rft". OpenEntry still finds the file, and FileName reports the full name
    // with the extension.
    ASSERT_FALSE(file.OpenEntry(face + "_24", 'A', kCharCodeShiftJis));
    EXPECT_EQ(file.FileName(), face + "_24.rft");
    EXPECT_EQ(file.Magic(), CRenderedFontFile::kMagicRft1);
}

// OpenEntry exposes one entry as if it were a whole file. Size is the entry's 10 bytes and reads
// stop at its end. kSeekEnd counts from the entry's end, so -4 lands at 6. Seeking past either end
// returns -1 and leaves the position alone.
TEST_F(RenderedFontTest, EntryReadsStayInsideTheEntry) {
    const std::string face = Write("bounds", 24, test::BuildRft("rft1", false, {{'A', "0123456789"}, {'B', "abcdef"}}));
    CRenderedFontFile file;
    ASSERT_FALSE(file.OpenEntry(face + "_24.rft", 'A', kCharCodeShiftJis));
    EXPECT_EQ(file.Size(), 10);
    char buffer[32] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 10u);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(file.Read(buffer, 1), 0u);
    EXPECT_EQ(file.Seek(-4, CFile::kSeekEnd), 0);
    EXPECT_EQ(file.Tell(), 6);
    EXPECT_EQ(file.Read(buffer, 8), 4u);
    EXPECT_EQ(file.Seek(1, CFile::kSeekEnd), -1);
    EXPECT_EQ(file.Seek(-1, CFile::kSeekSet), -1);
    // Plain Open is expected to fail on this reader; only OpenEntry is used to read it.
    EXPECT_TRUE(file.Open(face + "_24.rft"));
}

// The index starts after the 4-byte magic, and each entry takes 8 bytes: a little-endian 32-bit
// offset, then a size. So entry 2's offset is at bytes 20..23 and its size at 24..27. Each loop
// pass writes byte i of both values, least significant first.
void PatchEntry(std::string& bytes, std::int64_t entry, std::uint32_t offset, std::uint32_t size) {
    for (int i = 0; i < 4; ++i) {
        bytes[4 + entry * 8 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
        bytes[8 + entry * 8 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    }
}

// The font is considered open only if entry "A" can be read, so a damaged "A" makes Open fail.
// Damage to "B" lets Open succeed and shows up only when glyph "B" is requested.
TEST_F(RenderedFontTest, DamagedFilesFailCleanly) {
    const std::string good = test::BuildRft(
        "rft1", false, {{'A', test::MakePng(3, 3, 0, 0, 0, 255)}, {'B', test::MakePng(3, 3, 0, 0, 0, 255)}});
    std::int64_t count = 0;
    const std::int64_t entryA = CRenderedFontFile::EntryNumber(1, false, 'A', count);
    const std::int64_t entryB = CRenderedFontFile::EntryNumber(1, false, 'B', count);
    struct CCase {
        const char* name;
        std::string bytes;
        bool opens;  // the font opens (entry "A" readable)
        bool glyphB; // "B" yields a glyph
    };
    std::vector<CCase> cases;
    cases.push_back({"empty", "", false, false});
    cases.push_back({"magic only", "rft1", false, false});
    cases.push_back({"bad magic", "rftX" + good.substr(4), false, false});
    cases.push_back({"unknown version", "rft9" + good.substr(4), false, false});
    // The cut falls right after A's offset field, so A's size field is missing.
    cases.push_back({"truncated index", good.substr(0, 4 + static_cast<std::size_t>(entryA) * 8 + 4), false, false});
    {
        std::string bytes = good;
        PatchEntry(bytes, entryA, static_cast<std::uint32_t>(bytes.size()), 10);
        cases.push_back({"offset past end", bytes, false, true});
    }
    {
        std::string bytes = good;
        // 0xFFFFFFF0 + 0x20 overflows 32 bits to 0x10, so a check of offset plus size done in 32
        // bits would pass.
        PatchEntry(bytes, entryA, 0xFFFFFFF0u, 0x20);
        cases.push_back({"offset plus size wraps", bytes, false, true});
    }
    {
        std::string bytes = good;
        PatchEntry(bytes, entryB, 4, 0xFFFFFFFFu);
        cases.push_back({"size past end", bytes, true, false});
    }
    {
        std::string bytes = good;
        PatchEntry(bytes, entryB, 4, 16); // points into the index: not an image
        cases.push_back({"entry is not an image", bytes, true, false});
    }
    {
        std::string bytes = good;
        bytes.resize(bytes.size() - 10); // cuts "B"'s image short
        cases.push_back({"truncated data", bytes, true, false});
    }
    // Each case gets its own face name ("damaged0", "damaged1", …), so no file overwrites another.
    int n = 0;
    for (const CCase& c : cases) {
        const std::string face = Write("damaged" + std::to_string(n++), 24, c.bytes);
        CRenderedFont font;
        // Open returns false on success, so its negation is compared with opens.
        EXPECT_EQ(!font.Open(face, 128, 24, false, false, false), c.opens) << c.name;
        if (!c.opens)
            continue;
        CFont::CGlyph glyph;
        // glyphB is checked only for cases whose font opened.
        EXPECT_EQ(!font.GetGlyph('B', glyph), c.glyphB) << c.name;
    }
}

// A header entry that is not "[FONT]" text still lets the font open and serve glyphs. The metrics
// stay 0 and the font is not colour. The explicit length 8 keeps the two NULs in the bytes.
TEST_F(RenderedFontTest, Rft3HeaderGarbageLeavesZeroMetrics) {
    const std::string face =
        Write("garbage", 24,
              test::BuildRft("rft3", false,
                             {{0, std::string("\xFF\xFE[[[=\0\0", 8)}, {'A', test::MakePng(2, 2, 0, 0, 0, 255)}}));
    CRenderedFont font;
    ASSERT_FALSE(font.Open(face, 128, 24, false, false, false));
    EXPECT_EQ(font.GetUnderlinePosition(), 0);
    EXPECT_FALSE(font.IsColor());
    CFont::CGlyph glyph;
    EXPECT_FALSE(font.GetGlyph('A', glyph));
}

} // namespace
} // namespace velmora
