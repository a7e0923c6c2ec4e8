// Default roles, role queries (decided, held, Alt+Enter) and the keyconfig and mouse tag logic.
#include "input/KeyConfig.h"
#include "input/InputTags.h"
#include "input/VelmoraInput.h"
#include "variables/DecimalText.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// The key list is returned first, followed by kKeyWheelUp and kKeyWheelDown for each wheel flag
// set, so a comparison checks keys and wheel flags together. An unknown role gives an empty list.
std::vector<int> KeysOf(const CKeyConfig& config, int role) {
    const CKeyConfig::CRole* entry = config.FindRole(role);
    if (!entry)
        return {};
    std::vector<int> keys(entry->keys.begin(), entry->keys.end());
    if (entry->wheelUp)
        keys.push_back(kKeyWheelUp);
    if (entry->wheelDown)
        keys.push_back(kKeyWheelDown);
    return keys;
}

TEST(KeyConfig, DefaultRolesHoldTheirKeys) {
    const std::vector<int> anyKey{1, 2, 13, 16, 17, 27, 32, 38, 40, 65, 139, 140, 143, 151, 152, 153, 154, 136, 137};
    // Entries are indexed by role number, and the last two roles have no keys at all.
    const std::vector<std::vector<int>> expected{
        {1, 13, 137},
        {2, 27, 139},
        {2, 27, 139},
        {32, 154},
        anyKey,
        {38, 151, 136},
        {2, 27, 139},
        {38, 151, 136},
        {40, 153, 137},
        {65, 143},
        anyKey,
        {2, 16, 17, 27, 32, 38, 40, 65, 139, 140, 143, 151, 152, 153, 154, 136},
        {16, 152},
        anyKey,
        {17, 140},
        {},
        {},
    };
    CKeyConfig config;
    config.SetDefaultRoles();
    ASSERT_EQ(config.GetRoles().size(), expected.size());
    for (int role = 0; role < static_cast<int>(expected.size()); ++role)
        EXPECT_EQ(KeysOf(config, role), expected[role]) << "role " << role;
}

class RoleQueries : public ::testing::Test {
protected:
    RoleQueries() {
        m_config.SetDefaultRoles();
        // The pointer is placed inside the client area so that mouse buttons count.
        m_input.SetMouse(10, 10, true);
    }
    void Frame() {
        m_now += 16;
        m_input.Update(m_now);
    }
    CKeyConfig m_config;
    CVelmoraInput m_input;
    std::uint32_t m_now = 0;
};

TEST_F(RoleQueries, ClickDecidesAdvanceOnPressFrameOnly) {
    m_input.SetKeyDown(kKeyLeftButton, true);
    Frame();
    EXPECT_TRUE(m_config.IsRoleDecided(m_input, kRoleAdvance));
    EXPECT_TRUE(m_config.IsRoleDecided(kRoleAdvance)); // through the process-wide input
    Frame();
    EXPECT_FALSE(m_config.IsRoleDecided(m_input, kRoleAdvance));
    // On the second frame, the click no longer decides Advance, but it still holds Show and does
    // not hold Hide.
    EXPECT_TRUE(m_config.IsRoleHeld(m_input, kRoleShow));
    EXPECT_FALSE(m_config.IsRoleHeld(m_input, kRoleHide));
}

TEST_F(RoleQueries, WheelFlagsDecideTheirRoleAndAreConsumed) {
    m_input.AddWheel(-1);
    Frame();
    // Wheel down does not decide BackLogOpen, but it does decide Advance once. The second query is
    // false because the first consumed the notch.
    EXPECT_FALSE(m_config.IsRoleDecided(m_input, kRoleBackLogOpen)); // wheel up only
    EXPECT_TRUE(m_config.IsRoleDecided(m_input, kRoleAdvance));
    EXPECT_FALSE(m_config.IsRoleDecided(m_input, kRoleAdvance));
    m_input.AddWheel(1);
    EXPECT_TRUE(m_config.IsRoleDecidedNoAltEnter(m_input, kRoleBackLogOpen));
}

TEST_F(RoleQueries, AltEnterDoesNotAdvance) {
    // Alt is already down when Enter and Space are pressed together. The plain query still decides
    // Advance, while both NoAltEnter overloads refuse it.
    m_input.SetKeyDown(kKeyLeftAlt, true);
    Frame();
    m_input.SetKeyDown(kKeyEnter, true);
    m_input.SetKeyDown(kKeySpace, true);
    Frame();
    EXPECT_TRUE(m_config.IsRoleDecided(m_input, kRoleAdvance));
    EXPECT_FALSE(m_config.IsRoleDecidedNoAltEnter(m_input, kRoleAdvance));
    EXPECT_FALSE(m_config.IsRoleDecidedNoAltEnter(kRoleAdvance));
    // A role without Enter still fires from its own keys pressed in the same frame.
    EXPECT_TRUE(m_config.IsRoleDecidedNoAltEnter(m_input, kRoleHide));
    m_input.SetKeyDown(kKeyLeftAlt, false);
    m_input.SetKeyDown(kKeyEnter, false);
    // Releasing Alt and Enter and then pressing Enter alone lets the NoAltEnter query decide
    // Advance again.
    Frame();
    m_input.SetKeyDown(kKeyEnter, true);
    Frame();
    EXPECT_TRUE(m_config.IsRoleDecidedNoAltEnter(m_input, kRoleAdvance));
}

TEST_F(RoleQueries, UnknownRoleAndEmptyRoleNeverFire) {
    for (const int key : {kKeyLeftButton, kKeyEnter, kKeySpace})
        m_input.SetKeyDown(key, true);
    Frame();
    // A role with no keys and an unknown role number both answer false to decided and held
    // queries.
    EXPECT_FALSE(m_config.IsRoleDecided(m_input, kRoleAvoidShow));
    EXPECT_FALSE(m_config.IsRoleDecided(m_input, 99));
    EXPECT_FALSE(m_config.IsRoleHeld(m_input, 99));
}

TEST(KeyConfigTag, RedefinesARoleWithWheelFlags) {
    CKeyConfig config;
    config.SetDefaultRoles();
    std::string error;
    // ApplyKeyConfigTag returns false on success. Spaces around numbers are ignored, and each tag
    // replaces the role's keys and wheel flags as a whole, which is why the later "136" clears the
    // wheel-down flag.
    ASSERT_FALSE(ApplyKeyConfigTag(config, "0", " 13, 136 ,32,137", error));
    EXPECT_EQ(KeysOf(config, 0), (std::vector<int>{13, 32, 136, 137}));
    ASSERT_FALSE(ApplyKeyConfigTag(config, "0", "136", error));
    EXPECT_EQ(KeysOf(config, 0), (std::vector<int>{136})); // the old wheel-down flag is gone
    // A missing key list and an empty one both leave the role empty. No error text is written on
    // success.
    ASSERT_FALSE(ApplyKeyConfigTag(config, "5", std::nullopt, error));
    EXPECT_TRUE(KeysOf(config, 5).empty());
    ASSERT_FALSE(ApplyKeyConfigTag(config, "9", "", error));
    EXPECT_TRUE(KeysOf(config, 9).empty());
    EXPECT_TRUE(error.empty());
}

TEST(KeyConfigTag, MissingRoleIsReportedAndChangesNothing) {
    CKeyConfig config;
    config.SetDefaultRoles();
    const auto before = config.GetRoles();
    std::string error;
    // A missing role returns true with a fixed error message and leaves every role unchanged.
    EXPECT_TRUE(ApplyKeyConfigTag(config, std::nullopt, "1", error));
    EXPECT_EQ(error, "roleパラメータが必要です。");
    EXPECT_EQ(config.GetRoles(), before);
}

TEST(KeyConfigTag, NumbersReadLikeAtoi) {
    struct Case {
        const char* text;
        int value;
    };
    // Leading spaces are skipped, one sign is accepted and reading stops at the first non-digit.
    // Text with no digits gives 0, and values out of range clamp to the int limits.
    for (const Case& c : {Case{"12", 12}, Case{"  -7", -7}, Case{"+3x", 3}, Case{"abc", 0}, Case{"", 0},
                          Case{"99999999999", 2147483647}, Case{"-99999999999", -2147483647 - 1}})
        EXPECT_EQ(ParseDecimal(c.text), c.value) << c.text;
    // Empty items between or after commas are dropped.
    EXPECT_EQ(ParseKeyList("1,,2,"), (std::vector<int>{1, 2}));
}

TEST(MouseTag, WarpPointIsGamePointThroughInverseScaleAndOffset) {
    CInputBase input;
    input.SetScale(0.5f);
    input.SetOffset(80.0f, 10.0f);
    // The client point is game ÷ scale + offset: 100 ÷ 0.5 + 80 = 280 and 50 ÷ 0.5 + 10 = 110.
    // Flags not given stay empty.
    const CMouseTagAction action = ReadMouseTag(input, "100", "50", std::nullopt, std::nullopt);
    EXPECT_TRUE(action.move);
    EXPECT_EQ(action.clientPoint, (TInputPoint<int>{280, 110}));
    EXPECT_FALSE(action.hide.has_value());
    EXPECT_FALSE(action.autoHideDelay.has_value());
    // The point maps back to the requested game point.
    const TInputPoint<float> back = input.ClientToGame(action.clientPoint);
    EXPECT_FLOAT_EQ(back.x, 100.0f);
    EXPECT_FLOAT_EQ(back.y, 50.0f);
}

TEST(MouseTag, MoveNeedsBothCoordinatesAndFlagsReadOnlyWhenPresent) {
    CInputBase input;
    // A move needs both coordinates. The hide and delay flags are read whenever they are given:
    // "0" gives false, while an empty hide value gives true.
    const CMouseTagAction onlyLeft = ReadMouseTag(input, "100", std::nullopt, "0", "1500");
    EXPECT_FALSE(onlyLeft.move);
    EXPECT_EQ(onlyLeft.hide, false);
    EXPECT_EQ(onlyLeft.autoHideDelay, 1500);
    EXPECT_EQ(ReadMouseTag(input, std::nullopt, std::nullopt, "", std::nullopt).hide, true);
    EXPECT_EQ(ReadMouseTag(input, std::nullopt, std::nullopt, "1", "0").autoHideDelay, 0);
    // With a scale of 0, no move is produced, even when both coordinates are given.
    input.SetScale(0.0f);
    EXPECT_FALSE(ReadMouseTag(input, "1", "1", std::nullopt, std::nullopt).move);
}

} // namespace
} // namespace velmora
