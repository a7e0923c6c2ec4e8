// Coverage of rule pixels during a rule transition.
#include "render/software/RuleMask.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

struct RuleCase {
    int m, step, vague, want;
};

class RuleMask : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleMask, GivesCoverage) {
    const RuleCase& c = GetParam();
    EXPECT_EQ(RuleMaskValue(c.m, c.step, c.vague), c.want) << "m=" << c.m << " s=" << c.step << " v=" << c.vague;
}

INSTANTIATE_TEST_SUITE_P(Cases, RuleMask,
                         ::testing::Values(
                             // vague 0: a hard threshold wipe
                             RuleCase{100, 100, 0, 255}, RuleCase{101, 100, 0, 0}, RuleCase{0, 0, 0, 255},
                             RuleCase{255, 254, 0, 0},
                             // the ramp: (s + v - m) * 256 / (2v)
                             RuleCase{90, 100, 10, 255}, RuleCase{91, 100, 10, 243}, RuleCase{100, 100, 10, 128},
                             RuleCase{109, 100, 10, 12}, RuleCase{110, 100, 10, 0},
                             // the run from -v to 255 + v starts fully old and ends fully new
                             RuleCase{0, -10, 10, 0}, RuleCase{255, 265, 10, 255}, RuleCase{0, -64, 64, 0},
                             RuleCase{255, 319, 64, 255}));

TEST(RuleMask, FillMapsEveryByte) {
    std::vector<std::uint8_t> rule(256), out(256);
    for (int i = 0; i < 256; ++i)
        rule[i] = std::uint8_t(i);
    FillRuleMask(rule.data(), out.data(), rule.size(), 128, 16);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(out[i], RuleMaskValue(i, 128, 16)) << i;
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[255], 0);
}

} // namespace
} // namespace velmora
