// The override table: one entry answers the five queries for a key until the next update.
#include "input/VelmoraInput.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Each query reads its own bit of the stored status. Down and Decide are set here, so only IsDown
// and IsDecide answer true, and the entry lasts only until the next Update.
TEST(VelmoraInput, OverrideAnswersEachQueryFromItsBitForOneFrame) {
    CVelmoraInput input;
    input.Update(0);
    const int status = CVelmoraInput::kOverrideDown | CVelmoraInput::kOverrideDecide;
    ASSERT_FALSE(input.SetOverride(kKeyEnter, status));
    // SetOverride returns false on success, and the stored value gains kOverrideMarker on top of
    // the given bits.
    EXPECT_EQ(input.GetOverride(kKeyEnter), status | CVelmoraInput::kOverrideMarker);
    EXPECT_FALSE(input.IsPush(kKeyEnter));
    EXPECT_TRUE(input.IsDown(kKeyEnter));
    EXPECT_FALSE(input.IsDownEdge(kKeyEnter));
    EXPECT_FALSE(input.IsUpEdge(kKeyEnter));
    EXPECT_TRUE(input.IsDecide(kKeyEnter));
    input.Update(16);
    EXPECT_EQ(input.GetOverride(kKeyEnter), 0);
    EXPECT_FALSE(input.IsDown(kKeyEnter));
    EXPECT_FALSE(input.IsDecide(kKeyEnter));
}

TEST(VelmoraInput, ZeroStatusOverrideSilencesAPressedKey) {
    CVelmoraInput input;
    input.SetKeyDown(kKeySpace, true);
    input.Update(0);
    ASSERT_FALSE(input.SetOverride(kKeySpace, 0)); // marker only: every answer false
    EXPECT_FALSE(input.IsDown(kKeySpace));
    EXPECT_FALSE(input.IsDecide(kKeySpace));
    // kRemoveOverride drops the entry, so the real state shows again: the key pressed before
    // Update(0) still reports its down edge in that frame.
    ASSERT_FALSE(input.SetOverride(kKeySpace, CVelmoraInput::kRemoveOverride));
    EXPECT_TRUE(input.IsDownEdge(kKeySpace));
}

TEST(VelmoraInput, OverrideOfEveryKeyAndRangeChecks) {
    CVelmoraInput input;
    input.Update(0);
    // kAllKeys sets every key at once, and the extra bit beyond those kept is dropped.
    ASSERT_FALSE(input.SetOverride(CVelmoraInput::kAllKeys, CVelmoraInput::kOverridePush | 0x40));
    EXPECT_EQ(input.GetOverride(0), CVelmoraInput::kOverridePush | CVelmoraInput::kOverrideMarker); // six bits kept
    EXPECT_TRUE(input.IsPush(319));
    EXPECT_TRUE(input.IsPush(kKeyPadButtonFirst));
    // Key 319 is set by kAllKeys, while 320 and -2 are refused with true, and a query on 320
    // answers false.
    EXPECT_TRUE(input.SetOverride(320, 1));
    EXPECT_TRUE(input.SetOverride(-2, 1));
    EXPECT_FALSE(input.IsPush(320));
}

} // namespace
} // namespace velmora
