// Child-name comparison.
#include "display/ChildOrder.h"

#include <string_view>

namespace velmora {

// The empty name and a lone "-" have no character left to reject, so both count as numeric.
bool IsNumericLayerName(const std::string& name) {
    std::string_view digits = name;
    if (!digits.empty() && digits.front() == '-')
        digits.remove_prefix(1);
    for (char ch : digits)
        if (ch < '0' || ch > '9')
            return false;
    return true;
}

namespace {
struct CNumber {
    bool negative;
    std::string_view magnitude; // without leading zeros
};

// Example: "-007" gives negative with "7". "-000" gives "" with negative cleared, the same key as
// "0" or "".
CNumber SplitNumber(const std::string& name) {
    std::string_view digits = name;
    bool negative = false;
    if (!digits.empty() && digits.front() == '-') {
        negative = true;
        digits.remove_prefix(1);
    }
    while (!digits.empty() && digits.front() == '0')
        digits.remove_prefix(1);
    if (digits.empty())
        negative = false; // -0 is 0
    return {negative, digits};
}

// -1, 0 or 1 for magnitudes written without leading zeros.
int CompareMagnitude(std::string_view x, std::string_view y) {
    // Without leading zeros a longer digit run is the larger number, so "99" < "100" by length
    // alone. Equal lengths compare byte by byte.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    const int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
} // namespace

bool CChildOrder::operator()(const std::string& left, const std::string& right) const {
    const bool leftNumeric = IsNumericLayerName(left);
    const bool rightNumeric = IsNumericLayerName(right);
    if (leftNumeric != rightNumeric)
        return leftNumeric;
    if (!leftNumeric)
        return left < right;
    const CNumber x = SplitNumber(left);
    const CNumber y = SplitNumber(right);
    // Negatives sort before zero and positives.
    if (x.negative != y.negative)
        return x.negative;
    const int c = CompareMagnitude(x.magnitude, y.magnitude);
    // Between negatives the larger magnitude is the smaller value, so -10 comes before -9.
    return x.negative ? c > 0 : c < 0;
}

} // namespace velmora
