// Decimal text to integers, as atoi reads it but without undefined overflow.
#include "variables/DecimalText.h"

#include <limits>

namespace velmora {

// Skips the same white space as isspace in the C locale: space, and tab through carriage return.
std::int32_t ParseDecimal(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    std::int64_t value = 0;
    // One past the int32 maximum, so "-2147483648" reaches INT32_MIN. Clamping inside the loop
    // keeps value from overflowing: "99999999999" stays at 2147483648 and returns 2147483647.
    constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos++] - '0');
        if (value > kLimit)
            value = kLimit;
    }
    if (negative)
        return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

} // namespace velmora
