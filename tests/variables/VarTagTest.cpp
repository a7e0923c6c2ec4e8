// The var tag's operations, each case a parameter set and the variables it must leave.
#include "variables/VarTag.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "file/TextConvert.h"
#include "support/ScratchDir.h"
#include "variables/VarTagOps.h"
#include "variables/VelmoraVariables.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test {

namespace {

// Bundles the two stores with the callbacks RunVarTag needs. Reports go to m_reports, the random
// source returns m_nextRandom, and only "present.png" counts as an existing file. Operations
// handed to a subsystem are recorded as "subsystem <name>".
class VarTagFixture {
public:
    // m_context is declared last, so m_variables, m_settings and the members the lambdas reach
    // through this are all constructed before it.
    VarTagFixture()
        : m_context{m_variables,
                    m_settings,
                    [this](const char* message) { m_reports.push_back(message); },
                    [this] { return m_nextRandom; },
                    [](const std::string& file) { return file == "present.png"; },
                    [this](const std::string& operation) { m_reports.push_back("subsystem " + operation); }} {
        // The character code is set to UTF-8 so that multibyte sources in the cases are read as
        // UTF-8, and the quote makes 'text' a literal in evaluated parameters.
        SetProcessCharCode(kCharCodeUtf8);
        m_variables.AddQuoteChar('\'');
    }

    void Run(const CVarParams& params) { RunVarTag(params, m_context); }

    CVelmoraVariables m_variables;
    CDynamicVariables m_settings;
    std::vector<std::string> m_reports;
    // This is the value the random callback returns; tests set it before each Run.
    std::int32_t m_nextRandom = 0;
    CVarTagContext m_context;
};

// One table row holds the tag's parameters, the variables with the string forms they must have
// afterwards, and the exact reports expected.
struct CVarCase {
    const char* title;
    CVarParams params;
    std::vector<std::pair<std::string, std::string>> expected; // variable and string form
    // Defaults to empty, so a row listing no reports also asserts that none were made.
    std::vector<std::string> reports = {};
};

class VarTagOperation : public ::testing::TestWithParam<CVarCase> {};

// Every row starts from arr with size 3 and no arr.1, which is why implode yields "x,,z": the hole
// becomes an empty field. Only the listed variables are checked.
TEST_P(VarTagOperation, WritesTheExpectedVariables) {
    VarTagFixture fixture;
    fixture.m_variables.SetString("arr.size", "3");
    fixture.m_variables.SetString("arr.0", "x");
    fixture.m_variables.SetString("arr.2", "z");
    fixture.Run(GetParam().params);
    for (const auto& [name, value] : GetParam().expected) {
        const CVariant* variable = fixture.m_variables.Find(name);
        ASSERT_NE(variable, nullptr) << name;
        EXPECT_EQ(variable->AsString(), value) << name;
    }
    // Reports are compared exactly, including their order.
    EXPECT_EQ(fixture.m_reports, GetParam().reports);
}

// A 20-byte key gives a digest, while the 19-byte "hmac short key" case leaves an empty result.
const std::string kHighKey(20, 'k');

// Among these rows, find returns the index of the first match, 0 for an empty needle and -1 for
// none. explode honours a backslash escape, keeps a trailing empty field, and yields one empty
// field for an empty source. In url_decode, + becomes a space and a malformed escape still
// consumes the characters after %, yielding the value of its leading hex digits or zero.
INSTANTIATE_TEST_SUITE_P(
    Table, VarTagOperation,
    ::testing::Values(
        CVarCase{"data wins over system",
                 {{"name", "a"}, {"data", "1"}, {"system", "length"}, {"source", "xyz"}},
                 {{"a", "1"}}},
        CVarCase{"length", {{"name", "a"}, {"system", "length"}, {"source", "xyz"}}, {{"a", "3"}}},
        CVarCase{"find", {{"name", "a"}, {"system", "find"}, {"source", "abcabc"}, {"string", "ca"}}, {{"a", "2"}}},
        CVarCase{"find empty", {{"name", "a"}, {"system", "find"}, {"source", "abc"}, {"string", ""}}, {{"a", "0"}}},
        CVarCase{"find none", {{"name", "a"}, {"system", "find"}, {"source", "abc"}, {"string", "d"}}, {{"a", "-1"}}},
        CVarCase{"substr",
                 {{"name", "a"}, {"system", "substr"}, {"source", "abcdef"}, {"position", "1"}, {"length", "3"}},
                 {{"a", "bcd"}}},
        CVarCase{"substr at the end",
                 {{"name", "a"}, {"system", "substr"}, {"source", "abc"}, {"position", "3"}, {"length", "0"}},
                 {{"a", ""}}},
        CVarCase{"substr negative",
                 {{"name", "a"}, {"system", "substr"}, {"source", "abc"}, {"position", "-1"}, {"length", "1"}},
                 {},
                 {"positionパラメータまたはlengthパラメータに負の値が設定されています。"}},
        CVarCase{"substr too long",
                 {{"name", "a"}, {"system", "substr"}, {"source", "abc"}, {"position", "2"}, {"length", "2"}},
                 {},
                 {"positionパラメータとlengthパラメータの合計が、sourceパラメータの長さを超えています。"}},
        CVarCase{"implode with a hole", {{"name", "a"}, {"system", "implode"}, {"source", "arr"}}, {{"a", "x,,z"}}},
        CVarCase{"implode of nothing", {{"name", "a"}, {"system", "implode"}, {"source", "none"}}, {{"a", ""}}},
        CVarCase{"explode",
                 {{"name", "e"}, {"system", "explode"}, {"source", "a,b,,c"}},
                 {{"e.size", "4"}, {"e.0", "a"}, {"e.1", "b"}, {"e.2", ""}, {"e.3", "c"}}},
        CVarCase{"explode escaped delimiter",
                 {{"name", "e"}, {"system", "explode"}, {"source", "a\\,b,c,"}},
                 {{"e.size", "3"}, {"e.0", "a,b"}, {"e.1", "c"}, {"e.2", ""}}},
        CVarCase{"explode two-byte delimiter",
                 {{"name", "e"}, {"system", "explode"}, {"source", "a::b:c"}, {"delimiter", "::"}},
                 {{"e.size", "2"}, {"e.0", "a"}, {"e.1", "b:c"}}},
        CVarCase{
            "explode empty", {{"name", "e"}, {"system", "explode"}, {"source", ""}}, {{"e.size", "1"}, {"e.0", ""}}},
        CVarCase{"array", {{"name", "list"}, {"system", "array"}}, {{"list.size", "0"}}},
        CVarCase{"url_encode",
                 {{"name", "a"}, {"system", "url_encode"}, {"source", "a b/c~\xE3\x81\x82"}},
                 {{"a", "a%20b%2Fc~%E3%81%82"}}},
        CVarCase{"url_decode",
                 {{"name", "a"}, {"system", "url_decode"}, {"source", "a+b%41%4G%GGz%4"}},
                 {{"a", std::string("a bA\x04") + std::string(1, '\0') + "z\x04"}}},
        CVarCase{"base64", {{"name", "a"}, {"system", "base64_encode"}, {"source", "hello"}}, {{"a", "aGVsbG8="}}},
        CVarCase{"hmac short key",
                 {{"name", "a"}, {"system", "hmac_sha1_base64"}, {"message", "m"}, {"key", std::string(19, 'k')}},
                 {{"a", ""}}},
        CVarCase{"hmac",
                 {{"name", "a"},
                  {"system", "hmac_sha1_base64"},
                  {"message", "The quick brown fox jumps over the lazy dog"},
                  {"key", kHighKey}},
                 {{"a", "0KaI3wszOamg1pscsAgjGOFApxU="}}},
        CVarCase{"hmac long key",
                 {{"name", "a"}, {"system", "hmac_sha1_base64"}, {"message", "m"}, {"key", std::string(70, 'k')}},
                 {{"a", "HQlZOMHXikzb0pbgesIMGzaIyXI="}}},
        CVarCase{"character references",
                 {{"name", "a"}, {"system", "character_reference_to_utf8"}, {"source", "&#65;&#x41;&#x3042;&#66 x&#"}},
                 {{"a", "AA\xE3\x81\x82"
                        "Bx&#"}}},
        CVarCase{"to_utf8", {{"name", "a"}, {"system", "to_utf8"}, {"source", "\x82\xA0"}}, {{"a", "\xE3\x81\x82"}}},
        CVarCase{"to_sjis", {{"name", "a"}, {"system", "to_sjis"}, {"source", "\xE3\x81\x82"}}, {{"a", "\x82\xA0"}}},
        CVarCase{"convert_encoding",
                 {{"name", "a"},
                  {"system", "convert_encoding"},
                  {"from", "utf8"},
                  {"to", "euc"},
                  {"source", "\xE3\x81\x82"}},
                 {{"a", "\xA4\xA2"}}},
        CVarCase{"convert_encoding without to",
                 {{"name", "a"}, {"system", "convert_encoding"}, {"source", "x"}},
                 {},
                 {"変換先文字コード(to)の指定がありません。"}},
        CVarCase{"convert_encoding without source",
                 {{"name", "a"}, {"system", "convert_encoding"}, {"to", "x"}},
                 {},
                 {"変換元(source)の指定がありません。"}},
        CVarCase{"convert_encoding bad to",
                 {{"name", "a"}, {"system", "convert_encoding"}, {"to", "x"}, {"source", "y"}},
                 {},
                 {"変換先文字コード(to)の指定が不正です。"}},
        CVarCase{"os", {{"name", "a"}, {"system", "os"}}, {{"a", "linux"}}},
        CVarCase{"file_exists", {{"name", "a"}, {"system", "file_exists"}, {"file", "present.png"}}, {{"a", "1"}}},
        CVarCase{"file_exist", {{"name", "a"}, {"system", "file_exist"}, {"file", "absent.png"}}, {{"a", "0"}}},
        // Names the tag does not have itself go to the engine, which hands them to the subsystem that has them.
        CVarCase{"unknown system", {{"name", "a"}, {"system", "nothing"}}, {}, {"subsystem nothing"}},
        CVarCase{
            "subsystem operation", {{"name", "a"}, {"system", "get_layer_info"}}, {}, {"subsystem get_layer_info"}}),
    [](const auto& info) {
        // gtest names allow only letters, digits and underscores, so every other character of the
        // title becomes '_'. Titles must stay unique after this mapping.
        std::string name = info.param.title;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// Neither a system the tag forwards nor a tag without system creates the target variable.
TEST(VarTag, UnknownOrMissingSystemChangesNothing) {
    VarTagFixture fixture;
    fixture.Run({{"name", "a"}, {"system", "nothing"}});
    fixture.Run({{"name", "a"}});
    EXPECT_EQ(fixture.m_variables.Find("a"), nullptr);
}

// With both bounds the result is min + r % (max - min + 1). For example, r=65535 gives 1 + 65535 %
// 6 = 1 + 3 = 4. Equal bounds always give the bound, and no bounds store r itself. A single bound,
// or min above max, stores nothing.
TEST(VarTag, RandomStaysInsideItsRangeAndNeedsBothBounds) {
    VarTagFixture fixture;
    for (std::int32_t r : {0, 5, 6, 65535}) {
        fixture.m_nextRandom = r;
        fixture.Run({{"name", "d"}, {"system", "random"}, {"min", "1"}, {"max", "6"}});
        EXPECT_EQ(fixture.m_variables.GetInteger("d"), 1 + r % 6);
        fixture.Run({{"name", "same"}, {"system", "random"}, {"min", "4"}, {"max", "4"}});
        EXPECT_EQ(fixture.m_variables.GetInteger("same"), 4);
        fixture.Run({{"name", "raw"}, {"system", "random"}});
        EXPECT_EQ(fixture.m_variables.GetInteger("raw"), r);
    }
    fixture.Run({{"name", "one"}, {"system", "random"}, {"min", "1"}});
    fixture.Run({{"name", "backwards"}, {"system", "random"}, {"min", "6"}, {"max", "1"}});
    EXPECT_EQ(fixture.m_variables.Find("one"), nullptr);
    EXPECT_EQ(fixture.m_variables.Find("backwards"), nullptr);
}

// With local=1 only a pushed scope is searched: before PushScope, g is not found even though it
// exists. After the push, l is found locally, g is not, and g is found again once local is
// dropped.
TEST(VarTag, VarExistLooksIntoTheInnermostScopeOnlyWhenLocal) {
    VarTagFixture fixture;
    fixture.m_variables.SetInteger("g", 1);
    fixture.Run({{"name", "r"}, {"system", "var_exist"}, {"target", "g"}, {"local", "1"}});
    EXPECT_EQ(fixture.m_variables.GetInteger("r"), 0);
    fixture.m_variables.PushScope();
    fixture.m_variables.InnermostScope()->SetInteger("l", 1);
    fixture.Run({{"name", "r1"}, {"system", "var_exist"}, {"target", "l"}, {"local", "1"}});
    fixture.Run({{"name", "r2"}, {"system", "var_exist"}, {"target", "g"}, {"local", "1"}});
    fixture.Run({{"name", "r3"}, {"system", "var_exist"}, {"target", "g"}});
    EXPECT_EQ(fixture.m_variables.GetInteger("r1"), 1);
    EXPECT_EQ(fixture.m_variables.GetInteger("r2"), 0);
    EXPECT_EQ(fixture.m_variables.GetInteger("r3"), 1);
}

// With a name, delete removes that name's dotted members and leaves unrelated variables. Without a
// name, everything goes except s.keep; g.gone shows that not every dotted prefix survives.
TEST(VarTag, DeleteWithoutNameKeepsOnlySystemVariables) {
    VarTagFixture fixture;
    fixture.m_variables.SetInteger("s.keep", 1);
    fixture.m_variables.SetInteger("g.gone", 1);
    fixture.m_variables.SetInteger("rec.a", 1);
    fixture.m_variables.SetInteger("rec.b", 1);
    fixture.m_variables.SetInteger("other", 1);
    fixture.Run({{"name", "rec"}, {"system", "delete"}});
    EXPECT_EQ(fixture.m_variables.Find("rec.a"), nullptr);
    EXPECT_NE(fixture.m_variables.Find("other"), nullptr);
    fixture.Run({{"system", "delete"}});
    EXPECT_EQ(fixture.m_variables.Size(), 1u);
    EXPECT_NE(fixture.m_variables.Find("s.keep"), nullptr);
}

// screen_width and screen_height read ini.Width and ini.Height. get_exe_parameter copies each map
// entry to p.<key> and, as the last check shows, writes no p.size.
TEST(VarTag, SettingsOperationsReadTheStore) {
    VarTagFixture fixture;
    fixture.m_settings.SetInt("ini.Width", 1280);
    fixture.m_settings.SetInt("ini.Height", 720);
    fixture.m_settings.SetStringMap("ApplicationArguments", {{"0", "game"}, {"frames", "10"}});
    fixture.Run({{"name", "w"}, {"system", "screen_width"}});
    fixture.Run({{"name", "h"}, {"system", "screen_height"}});
    fixture.Run({{"name", "p"}, {"system", "get_exe_parameter"}});
    EXPECT_EQ(fixture.m_variables.GetInteger("w"), 1280);
    EXPECT_EQ(fixture.m_variables.GetInteger("h"), 720);
    EXPECT_EQ(fixture.m_variables.GetString("p.0"), "game");
    EXPECT_EQ(fixture.m_variables.GetString("p.frames"), "10");
    EXPECT_EQ(fixture.m_variables.Find("p.size"), nullptr);
}

// The clock keeps moving, so only ranges are checked: unixtime must fall within five seconds after
// the time read before the call.
TEST(VarTag, DateAndUnixtimeDescribeNow) {
    VarTagFixture fixture;
    const std::time_t before = std::time(nullptr);
    fixture.Run({{"name", "t"}, {"system", "unixtime"}});
    fixture.Run({{"name", "d"}, {"system", "date"}});
    EXPECT_GE(fixture.m_variables.GetInteger("t"), static_cast<std::int32_t>(before));
    EXPECT_LE(fixture.m_variables.GetInteger("t"), static_cast<std::int32_t>(before) + 5);
    EXPECT_GE(fixture.m_variables.GetInteger("d.year"), 2024);
    EXPECT_GE(fixture.m_variables.GetInteger("d.month"), 1);
    EXPECT_LE(fixture.m_variables.GetInteger("d.month"), 12);
    EXPECT_NE(fixture.m_variables.Find("d.second"), nullptr);
}

struct CFormatCase {
    const char* format;
    const char* expected;
};

class FileTimeFormat : public ::testing::TestWithParam<CFormatCase> {};

// yyyy gives 2024 and yy gives 24. Doubled letters are zero-padded while single ones are not.
// Non-ASCII text around the fields is kept as it is.
TEST_P(FileTimeFormat, ReplacesLongFormsOrElseShortForms) {
    EXPECT_EQ(FormatFileTime(GetParam().format, 2024, 3, 5, 7, 8, 9, kCharCodeUtf8), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, FileTimeFormat,
                         ::testing::Values(CFormatCase{"yyyy/MM/dd hh:mm:ss", "2024/03/05 07:08:09"},
                                           CFormatCase{"yy-M-d", "24-3-5"}, CFormatCase{"h:m:s", "7:8:9"},
                                           CFormatCase{"\xE5\xB9\xB4yyyy", "\xE5\xB9\xB4"
                                                                           "2024"}));

// tm_mon counts from zero, so 2 is March, and mktime reads the fields as local time. The expected
// 12:00:00 therefore means file_update_time formats in local time too. The file is looked up in
// SaveDataPath, a missing file yields the noexist value, and an empty format gives the long
// default form.
TEST(VarTag, FileUpdateTimeReadsTheSaveFolderAndFallsBackToNoexist) {
    ScratchDir dir;
    const auto file = dir.Write("save1.dat", "x");
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 12;
    const std::time_t stamp = std::mktime(&when);
    // utimbuf holds access and modification times; both are set to the same stamp.
    utimbuf times{stamp, stamp};
    ASSERT_EQ(utime(file.c_str(), &times), 0);

    VarTagFixture fixture;
    fixture.m_settings.SetString("SaveDataPath", dir.Path().string());
    fixture.Run({{"name", "a"}, {"system", "file_update_time"}, {"file", "save1.dat"}, {"format", "yy-M-d"}});
    fixture.Run({{"name", "b"}, {"system", "file_update_time"}, {"file", "none.dat"}, {"noexist", "-"}});
    fixture.Run({{"name", "c"}, {"system", "file_update_time"}, {"file", "save1.dat"}, {"format", ""}});
    EXPECT_EQ(fixture.m_variables.GetString("a"), "24-3-5");
    EXPECT_EQ(fixture.m_variables.GetString("b"), "-");
    EXPECT_EQ(fixture.m_variables.GetString("c"), "2024/03/05 12:00:00");
}

// The second flag adds the 0x prefix and the third selects upper case. An empty file gives "0",
// with no zero padding. A missing path or a directory gives empty.
TEST(VarTag, FileCrcIsUnpaddedHexadecimalInTheRequestedForm) {
    ScratchDir dir;
    const auto empty = dir.Write("empty.bin", "");
    const auto text = dir.Write("text.bin", "123456789"); // the CRC-32 check value CBF43926
    EXPECT_EQ(FileCrcText(empty.string(), false, false), "0");
    EXPECT_EQ(FileCrcText(text.string(), false, false), "cbf43926");
    EXPECT_EQ(FileCrcText(text.string(), true, true), "0xCBF43926");
    EXPECT_EQ(FileCrcText(text.string(), true, false), "0xcbf43926");
    EXPECT_EQ(FileCrcText((dir / "missing.bin").string(), false, false), "");
    EXPECT_EQ(FileCrcText(dir.Path().string(), false, false), "");
}

TEST(VarTag, ExplodeKeepsMultibyteCharactersWhole) {
    // 0x5C is the second byte of this Shift_JIS character and must not be taken for the escape.
    const std::vector<std::string> fields = ExplodeFields("\x95\x5C,b", ",", "\\", kCharCodeShiftJis);
    EXPECT_EQ(fields, (std::vector<std::string>{"\x95\x5C", "b"}));
    // An escape with nothing after it is dropped instead of being kept as text.
    EXPECT_EQ(ExplodeFields("a\\", ",", "\\", kCharCodeUtf8), std::vector<std::string>{"a"});
    // An empty delimiter leaves the whole source as one field.
    EXPECT_EQ(ExplodeFields("a,b", "", "", kCharCodeUtf8), std::vector<std::string>{"a,b"});
}

// Converts UTF-8 test text into another code. A false return from ConvertText is what the test
// expects on success, so any true return is reported with the encoding's name.
std::string Encoded(const std::string& utf8, ETextEncoding encoding) {
    std::string out;
    EXPECT_FALSE(ConvertText(utf8, ETextEncoding::Utf8, encoding, out)) << EncodingName(encoding);
    return out;
}

TEST(VarTag, ConvertEncodingWithoutFromFindsTheSourceCodeOfShortAndLongText) {
    const std::string sentence = "日本語の文章を別の文字コードに変換します。";
    // Past the 8192 bytes that are looked at, cut inside a character in all three multibyte codes.
    std::string longText = "a";
    // Repeats the sentence until the text passes 12000 bytes, well beyond the 8192 bytes that are
    // examined.
    while (longText.size() < 12000)
        longText += sentence;
    struct CCase {
        const char* title;
        std::string source;
        std::string utf8;
    };
    const CCase cases[] = {
        // A few bytes are too few for the detector, but each of these is valid in one code only.
        {"Shift_JIS a", "\x82\xA0", "あ"},
        {"Shift_JIS nihongo", "\x93\xFA\x96\x7B\x8C\xEA", "日本語"},
        {"Shift_JIS half-width katakana", "\xB1", "ｱ"},
        {"EUC-JP nihongo", "\xC6\xFC\xCB\xDC\xB8\xEC", "日本語"},
        {"UTF-8 a", "あ", "あ"},
        {"UTF-8 nihongo", "日本語", "日本語"},
        {"ISO-2022-JP a", "\x1B$B$\"\x1B(B", "あ"},
        // Valid as EUC-JP and as Shift_JIS half-width katakana: EUC-JP is the likelier reading.
        {"EUC-JP a", "\xA4\xA2", "あ"},
        // Valid as UTF-8, EUC-JP and Shift_JIS.
        {"UTF-8 e acute", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"ASCII", "Hello \\ ~ world", "Hello \\ ~ world"},
        {"empty", "", ""},
        {"Shift_JIS sentence", Encoded(sentence, ETextEncoding::ShiftJis), sentence},
        {"EUC-JP sentence", Encoded(sentence, ETextEncoding::EucJp), sentence},
        {"ISO-2022-JP sentence", Encoded(sentence, ETextEncoding::Iso2022Jp), sentence},
        {"UTF-8 sentence", sentence, sentence},
        {"long Shift_JIS", Encoded(longText, ETextEncoding::ShiftJis), longText},
        {"long EUC-JP", Encoded(longText, ETextEncoding::EucJp), longText},
        {"long UTF-8", longText, longText},
    };
    // A fresh fixture for each case keeps variables and reports from carrying over, so the
    // empty-reports check covers that case alone.
    for (const CCase& c : cases) {
        VarTagFixture fixture;
        fixture.Run({{"name", "a"}, {"system", "convert_encoding"}, {"to", "utf8"}, {"source", c.source}});
        ASSERT_NE(fixture.m_variables.Find("a"), nullptr) << c.title;
        EXPECT_EQ(fixture.m_variables.Find("a")->AsString(), c.utf8) << c.title;
        EXPECT_TRUE(fixture.m_reports.empty()) << c.title;
    }
}

} // namespace

} // namespace velmora::test
