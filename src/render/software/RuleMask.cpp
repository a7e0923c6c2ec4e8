// Rule-mask coverage for rule transitions.
#include "render/software/RuleMask.h"

#include <array>

namespace velmora {

std::uint8_t RuleMaskValue(int m, int step, int vague) {
    // A negative vague is taken as 0.
    const long long s = step, v = vague < 0 ? 0 : vague;
    if (m <= s - v)
        return 255;
    if (m >= s + v)
        return 0;
    // Step 100, vague 20: m 100 gives 20 * 256 / 40 = 128; vague 0 never reaches here.
    const long long value = (s + v - m) * 256 / (2 * v);
    return static_cast<std::uint8_t>(value > 255 ? 255 : value);
}

void FillRuleMask(const std::uint8_t* rule, std::uint8_t* out, std::size_t count, int step, int vague) {
    // Coverage depends only on the byte, so 256 values are computed once and looked up per rule
    // byte.
    std::array<std::uint8_t, 256> table;
    for (int m = 0; m < 256; ++m)
        table[m] = RuleMaskValue(m, step, vague);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = table[rule[i]];
}

} // namespace velmora
