// The system.ini reader.
#include "file/Ini.h"
#include "file/CharCode.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Each row loads `text` as Shift_JIS, then looks up `key` under `section`. A null `expected` means
// GetString must return its default.
struct IniCase {
    const char* name;
    std::string text;
    std::string section;
    std::string key;
    const char* expected; // nullptr: the key is absent
};

// Lets gtest name a failing parameter by its case name instead of printing the struct's raw bytes.
void PrintTo(const IniCase& c, std::ostream* out) {
    *out << c.name;
}

class IniCases : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniCases, ReadsValue) {
    const IniCase& c = GetParam();
    CIni ini;
    // Shift_JIS is named so that lead bytes such as 0x95 and 0x81 take the following byte as their
    // trail. The last two cases depend on that pairing.
    ini.Load(c.text, kCharCodeShiftJis);
    // "<absent>" matches no expected value in the table, so an empty value (EmptyValuePresent) is
    // still told apart from a missing key.
    if (c.expected)
        EXPECT_EQ(ini.GetString(c.section, c.key, "<absent>"), c.expected);
    else
        EXPECT_EQ(ini.GetString(c.section, c.key, "<absent>"), "<absent>");
}

// The name lambda turns each case's name into the test name, so the names must be unique
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Ini, IniCases,
    ::testing::Values(
        IniCase{"Plain", "[WINDOWS]\r\nWIDTH=1024\r\n", "WINDOWS", "WIDTH", "1024"},
        IniCase{"TrimsBlanks", "[W]\n  KEY \t=  some value \t\n", "W", "KEY", "some value"},
        IniCase{"NoFinalNewline", "[W]\nKEY=last", "W", "KEY", "last"},
        IniCase{"KeysBeforeSectionInEmptySection", "TOP=1\n[W]\nK=2\n", "", "TOP", "1"},
        IniCase{"CommentSkipped", "; WIDTH=5\n[W]\n;K=1\nK=2\n", "W", "K", "2"},
        IniCase{"CommentOnlyBetweenEntries", "[W]\nK=a;b\n", "W", "K", "a;b"},
        IniCase{"LaterPairReplaces", "[W]\nK=1\nK=2\n", "W", "K", "2"},
        IniCase{"RepeatedSectionKeepsLastOnly", "[W]\nA=1\n[X]\n[W]\nB=2\n", "W", "A", nullptr},
        IniCase{"RepeatedSectionKeepsItsPairs", "[W]\nA=1\n[X]\n[W]\nB=2\n", "W", "B", "2"},
        IniCase{"SectionsCaseSensitive", "[windows]\nWIDTH=1\n", "WINDOWS", "WIDTH", nullptr},
        IniCase{"BackslashEscapesInKey", "[W]\nA\\=B=1\n", "W", "A=B", "1"},
        IniCase{"BackslashEscapesInSection", "[W\\]X]\nK=1\n", "W]X", "K", "1"},
        IniCase{"BackslashPlainInValue", "[W]\nK=C:\\dir\\\n", "W", "K", "C:\\dir\\"},
        IniCase{"LineFeedBeforeEqualsStaysInKey", "[W]\nA\nB=1\n", "W", "A\nB", "1"},
        IniCase{"EmptyValuePresent", "[W]\nK=\n", "W", "K", ""},
        IniCase{"KeyWithoutEqualsAtEndIgnored", "[W]\nK", "W", "K", nullptr},
        // 0x95 0x5C is one Shift_JIS character whose trail byte is a backslash: it is text, not an escape.
        IniCase{"ShiftJisTrailBackslashIsText", "[W]\nK\x95\\=1\n", "W", "K\x95\\", "1"},
        IniCase{"ShiftJisTrailBracketIsText", "[W\x81]]\nK=1\n", "W\x81]", "K", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// GetInt reads a leading number: "12px" gives 12 and " -3" gives -3. An empty value (B) or a
// missing key (Z) keeps the default 7. GetBool goes through the same number, so "true" is 0 and
// false, and the empty B keeps the default true.
TEST(Ini, IntAndBoolFollowAtoiAndKeepDefaultWhenEmpty) {
    CIni ini;
    ini.Load("[W]\nA=12px\nB=\nC=true\nD=1\nE= -3\n", kCharCodeShiftJis);
    EXPECT_EQ(ini.GetInt("W", "A", 7), 12);
    EXPECT_EQ(ini.GetInt("W", "B", 7), 7);
    EXPECT_EQ(ini.GetInt("W", "Z", 7), 7);
    EXPECT_EQ(ini.GetInt("W", "E", 7), -3);
    EXPECT_FALSE(ini.GetBool("W", "C", true)); // the word true reads as 0
    EXPECT_TRUE(ini.GetBool("W", "D", false));
    EXPECT_TRUE(ini.GetBool("W", "B", true));
}

// LoadDetected chooses the encoding itself, and the test expects UTF-8 here, so each three-byte
// character stays whole inside the key.
TEST(Ini, DetectedUtf8ScansUtf8Characters) {
    // "キー" in UTF-8: E3 82 AD E3 83 BC. Scanned as Shift_JIS, 0xE3 would swallow the next byte as a trail.
    const std::string text = "[W]\n\xE3\x82\xAD\xE3\x83\xBC=\xE5\x80\xA4\n";
    CIni ini;
    ini.LoadDetected(text);
    EXPECT_EQ(ini.GetString("W", "\xE3\x82\xAD\xE3\x83\xBC"), "\xE5\x80\xA4");
}

} // namespace
} // namespace velmora
