// Lua numbers as engine integers: the integer part, clamped, with NaN as 0.
#include "lua/LuaValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmora::test {
namespace {

// Each case gives a double and its two expected results. LuaNumberToInt32 truncates toward zero
// and clamps to the int32 range, while LuaIntegerPartText clamps to the int64 range. So
// 2147483648.0 becomes 2147483647 as an int32 but stays 2147483648 as text. Infinities clamp like
// ±1e300, and NaN gives 0 in both.
TEST(LuaValues, NumbersBecomeTheirClampedIntegerPart) {
    struct CCase {
        double number;
        std::int32_t asInt32;
        const char* asText;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const CCase kCases[] = {
        {10.7, 10, "10"},
        {-3.9, -3, "-3"},
        {-0.5, 0, "0"},
        {2147483647.9, 2147483647, "2147483647"},
        {2147483648.0, 2147483647, "2147483648"},
        {-2147483649.0, -2147483647 - 1, "-2147483649"},
        {1e300, 2147483647, "9223372036854775807"},
        {-1e300, -2147483647 - 1, "-9223372036854775808"},
        {inf, 2147483647, "9223372036854775807"},
        {-inf, -2147483647 - 1, "-9223372036854775808"},
        {std::nan(""), 0, "0"},
    };
    // SCOPED_TRACE tags each failure with the number under test, since the loop alone would not
    // say which case failed.
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(LuaNumberToInt32(c.number), c.asInt32);
        EXPECT_EQ(LuaIntegerPartText(c.number), c.asText);
    }
}

} // namespace
} // namespace velmora::test
