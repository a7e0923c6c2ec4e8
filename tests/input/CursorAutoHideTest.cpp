// Cursor auto-hide: hidden after the delay without movement, shown again by a movement.
#include "input/CursorAutoHide.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(CursorAutoHide, HidesOnceAfterTheDelayAndShowsOnMovement) {
    CCursorAutoHide autoHide;
    // The default delay is zero, so Update never hides the cursor, even at a large time.
    EXPECT_FALSE(autoHide.Update(100000)); // off by default
    // The second argument is the time the countdown starts from. The hide time is that start plus
    // the delay: here 0 + 1000.
    autoHide.SetDelay(1000, 0);
    EXPECT_FALSE(autoHide.Update(999));
    // Update returns true only on the call that hides the cursor, which is the first call at or
    // after the hide time.
    EXPECT_TRUE(autoHide.Update(1000));
    EXPECT_FALSE(autoHide.Update(5000)); // already hidden
    EXPECT_TRUE(autoHide.OnMouseMoved(5000));
    // Movement while the cursor is visible returns false but still restarts the countdown. The
    // next hide is therefore due at 5100 + 1000 = 6100, not at 6000.
    EXPECT_FALSE(autoHide.OnMouseMoved(5100)); // visible already
    EXPECT_FALSE(autoHide.Update(6099));
    EXPECT_TRUE(autoHide.Update(6100));
}

TEST(CursorAutoHide, TellsHowLongUntilItHides) {
    CCursorAutoHide autoHide;
    EXPECT_FALSE(autoHide.TimeUntilHide(100).has_value()); // off
    autoHide.SetDelay(1000, 100);
    const struct {
        std::uint32_t now;
        std::uint32_t left;
    } cases[] = {{100, 1000}, {600, 500}, {1099, 1}, {1100, 0}, {5000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        ASSERT_TRUE(autoHide.TimeUntilHide(c.now).has_value());
        EXPECT_EQ(*autoHide.TimeUntilHide(c.now), c.left);
    }
    EXPECT_TRUE(autoHide.Update(1100));
    EXPECT_FALSE(autoHide.TimeUntilHide(1200).has_value()); // hidden: nothing more is due
    (void)autoHide.OnMouseMoved(1300);
    // A movement at 1300 shows the cursor and sets a new hide time at 2300, so a full 1000 is
    // left.
    EXPECT_EQ(autoHide.TimeUntilHide(1300), std::optional<std::uint32_t>(1000));
}

TEST(CursorAutoHide, ZeroDelayTurnsItOff) {
    CCursorAutoHide autoHide;
    autoHide.SetDelay(500, 0);
    // A zero delay switches hiding off. Because the cursor was never hidden, a movement has
    // nothing to show and returns false.
    autoHide.SetDelay(0, 10);
    EXPECT_FALSE(autoHide.OnMouseMoved(20));
    EXPECT_FALSE(autoHide.Update(100000));
    EXPECT_EQ(autoHide.GetDelay(), 0);
}

} // namespace
} // namespace velmora
