// The rule-image transition's coverage: how much of the new picture a rule pixel shows at a given step.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

// Coverage (0..255) of a rule pixel m at step s with vague v >= 0: 255 up to s - v, 0 from s + v, and the linear
// ramp floor((s + v - m) * 256 / (2v)) between them. Vague 0 is a hard threshold: m <= s shows the new picture.
std::uint8_t RuleMaskValue(int m, int step, int vague);

// Fills `count` bytes of `out` with the coverage of the rule bytes.
void FillRuleMask(const std::uint8_t* rule, std::uint8_t* out, std::size_t count, int step, int vague);

} // namespace velmora
