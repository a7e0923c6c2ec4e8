// CVariant conversions and the numeric test.
#include "variables/Variant.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Each case pins down how AsInteger reads text. It reads up to the first non-digit and takes 0x or
// 0X as hex. A minus sign works only before decimal digits. Values beyond the unsigned 32-bit
// range come back as -1, and 2147483648 wraps to the lowest int.
TEST(Variant, StringsConvertToIntegersLikeUnsignedParsing) {
    const std::vector<std::pair<const char*, std::int32_t>> cases = {
        {"12ab", 12},       {"abc", 0},
        {"-1", -1},         {"0x1F", 31},
        {"0X10", 16},       {"4294967295", -1},
        {"4294967296", -1}, {"99999999999", -1},
        {" 5", 5},          {"", 0},
        {"+7", 7},          {"0xg", 0},
        {"-0x10", 0},       {"2147483648", -2147483647 - 1},
        {"007", 7},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CVariant(std::string(text)).AsInteger(), expected) << text;
}

TEST(Variant, NumericTestAcceptsDecimalAndHexOnly) {
    // IsNumeric is stricter than AsInteger. It needs the whole text to be either an optional minus
    // and decimal digits, or 0x/0X and at least one hex digit. It rejects plus signs, spaces,
    // fractions, signed hex and trailing text.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"0", true},   {"-12", true},   {"0x1f", true}, {"0XAB", true}, {"007", true}, {"", false},     {"-", false},
        {"0x", false}, {"0x1g", false}, {"1.5", false}, {" 1", false},  {"+1", false}, {"-0x1", false}, {"12ab", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CVariant(std::string(text)).IsNumeric(), expected) << text;
    EXPECT_TRUE(CVariant(-5).IsNumeric());
}

TEST(Variant, IntegersPrintInSignedDecimal) {
    EXPECT_EQ(CVariant(-42).AsString(), "-42");
    EXPECT_EQ(CVariant(-2147483647 - 1).AsString(), "-2147483648");
    CVariant value(std::string("12"));
    EXPECT_EQ(value.AsInteger(), 12);
    // SetInteger turns the variant from a string into an integer, so it prints as "3".
    value.SetInteger(3);
    EXPECT_FALSE(value.IsString());
    EXPECT_EQ(value.AsString(), "3");
    value.SetString("9x");
    EXPECT_TRUE(value.IsString());
    // SetString has to drop the integer set just before, otherwise AsInteger would still give 3.
    EXPECT_EQ(value.AsInteger(), 9); // the cached 3 must not survive
    // EqualsInteger needs fully numeric text: "16a" fails even though AsInteger reads it as 16.
    EXPECT_TRUE(CVariant(std::string("0x10")).EqualsInteger(16));
    EXPECT_FALSE(CVariant(std::string("16a")).EqualsInteger(16));
}

} // namespace
} // namespace velmora
