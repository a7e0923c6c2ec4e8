// The multibyte scanner, the string hash and the text conversions.
#include "file/CharCode.h"
#include "file/StringHash.h"
#include "file/TextConvert.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Neighbouring cases pin each range edge, such as 0x80 against 0x81 and 0xFC against 0xFD for
// Shift_JIS, and 0xF4 against 0xF5 for EUC-JP. For UTF-8 the count follows the lead byte's form.
TEST(CharCode, TrailByteCountsFollowEachCode) {
    struct Case {
        unsigned char lead;
        int code;
        int trail;
    };
    const Case cases[] = {
        {0x41, kCharCodeShiftJis, 0}, {0x80, kCharCodeShiftJis, 0}, {0x81, kCharCodeShiftJis, 1},
        {0x9F, kCharCodeShiftJis, 1}, {0xA0, kCharCodeShiftJis, 0}, {0xDF, kCharCodeShiftJis, 0},
        {0xE0, kCharCodeShiftJis, 1}, {0xFC, kCharCodeShiftJis, 1}, {0xFD, kCharCodeShiftJis, 0},
        {0x8E, kCharCodeEucJp, 1},    {0xA0, kCharCodeEucJp, 0},    {0xA1, kCharCodeEucJp, 1},
        {0xF4, kCharCodeEucJp, 1},    {0xF5, kCharCodeEucJp, 0},    {0x7F, kCharCodeUtf8, 0},
        {0xC3, kCharCodeUtf8, 1},     {0xE3, kCharCodeUtf8, 2},     {0xF0, kCharCodeUtf8, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrailByteCount(c.lead, c.code), c.trail) << std::hex << int(c.lead) << " code " << c.code;
}

// Bytes 0 to 2 are "dir", 3 is a separator, 4 is 0x95 and 5 is a backslash byte. Shift_JIS
// scanning reads byte 5 as the trail of byte 4 and returns 3, while UTF-8 scanning returns 5.
TEST(CharCode, LastSeparatorSkipsTrailBytes) {
    // 0x95 0x5C ("表" in Shift_JIS) ends in a byte equal to a backslash.
    const std::string name = "dir\\\x95\\file";
    EXPECT_EQ(FindLastSingleByte(name, '\\', kCharCodeShiftJis), 3u);
    EXPECT_EQ(FindLastSingleByte(name, '\\', kCharCodeUtf8), 5u);
    // A lead byte with no trail byte after it counts as length 1, so the scan does not read past
    // the end.
    EXPECT_EQ(CharLength("\x95", 0, kCharCodeShiftJis), 1u); // a lead byte cut off at the end
}

// Each byte is sign-extended before it is mixed in, so bytes from 0x80 up add large unsigned
// values. All arithmetic wraps modulo 2^32.
TEST(StringHash, MatchesTheFormulaOverSignedBytes) {
    auto reference = [](const std::string& text) {
        std::uint32_t h = 0;
        for (char ch : text) {
            const std::int32_t c = static_cast<signed char>(ch);
            h = h ^ (static_cast<std::uint32_t>(c) + 0x9E3779B9u + h * 64u + h / 4u);
        }
        return h;
    };
    // Two of the inputs hold bytes from 0x80 up, which exercises the sign extension.
    for (const std::string text : {"", "a", "system.ini", "image\\bg01.png", "\x95\\\xFF\x80"})
        EXPECT_EQ(StringHash(text), reference(text)) << text;
    EXPECT_EQ(StringHash(""), 0u);
    // For "a", h starts at 0, so the result is 0 ^ (97 + constant + 0 + 0) = constant + 97.
    EXPECT_EQ(StringHash("a"), 0x9E3779B9u + 97u);
}

TEST(TextConvert, RoundTripsJapaneseThroughEveryCode) {
    struct Case {
        ETextEncoding encoding;
        std::string utf8;
    };
    const std::string withExtension = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E text \xE2\x91\xA0"; // 日本語 text ①
    const std::string plain = "\xE6\x97\xA5\xE6\x9C\xAC text";                                  // 日本 text
    // ① is a code page 932 extension, absent from EUC-JP and ISO-2022-JP.
    const Case cases[] = {{ETextEncoding::ShiftJis, withExtension},
                          {ETextEncoding::Utf16LE, withExtension},
                          {ETextEncoding::Utf16BE, withExtension},
                          {ETextEncoding::EucJp, plain},
                          {ETextEncoding::Iso2022Jp, plain}};
    for (const Case& c : cases) {
        std::string there;
        std::string back;
        // ConvertText returns false on success. EXPECT_NE makes sure the bytes really changed
        // before converting back.
        ASSERT_FALSE(ConvertText(c.utf8, ETextEncoding::Utf8, c.encoding, there)) << EncodingName(c.encoding);
        EXPECT_NE(there, c.utf8);
        ASSERT_FALSE(ConvertText(there, c.encoding, ETextEncoding::Utf8, back));
        EXPECT_EQ(back, c.utf8) << EncodingName(c.encoding);
    }
    EXPECT_EQ(Utf8ToSjis("\xE6\x97\xA5"), "\x93\xFA");
    EXPECT_EQ(SjisToUtf8("\x93\xFA"), "\xE6\x97\xA5");
}

// On failure ConvertText returns true and clears the output, so "stale" does not survive.
TEST(TextConvert, BadInputFailsWithoutOutput) {
    std::string out = "stale";
    EXPECT_TRUE(ConvertText("\xFF\xFF", ETextEncoding::Utf8, ETextEncoding::ShiftJis, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(ConvertText("\x82", ETextEncoding::ShiftJis, ETextEncoding::Utf8, out)); // cut-off character
    // The Shift_JIS to UTF-8 helper reports the same cut-off failure as an empty string.
    EXPECT_EQ(SjisToUtf8("\x82"), "");
}

// Pure ASCII text is reported as UTF-8. The Shift_JIS sample is tripled to give detection more
// bytes, and IsValidUtf8 rejects a truncated sequence and an overlong two-byte form.
TEST(TextConvert, DetectsUtf8AndNotShiftJis) {
    const std::string japanese =
        "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE4\xB8\x96\xE7\x95\x8C"; // こんにちは世界
    EXPECT_EQ(DetectEncoding(japanese), ETextEncoding::Utf8);
    EXPECT_EQ(DetectEncoding("[WINDOWS]\nWIDTH=800\n"), ETextEncoding::Utf8);
    const std::string sjis = Utf8ToSjis(japanese + japanese + japanese);
    ASSERT_FALSE(sjis.empty());
    EXPECT_NE(DetectEncoding(sjis), ETextEncoding::Utf8);
    EXPECT_FALSE(IsValidUtf8("\xE3\x81"));
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));
}

} // namespace
} // namespace velmora
