// Cursor auto-hide: hidden after the delay without movement, shown again by a movement.
#include "input/CursorAutoHide.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(CursorAutoHide, HidesOnceAfterTheDelayAndShowsOnMovement) {
    CCursorAutoHide autoHide;
    EXPECT_FALSE(autoHide.Update(100000)); // off by default
    autoHide.SetDelay(1000, 0);
    EXPECT_FALSE(autoHide.Update(999));
    EXPECT_TRUE(autoHide.Update(1000));
    EXPECT_FALSE(autoHide.Update(5000)); // already hidden
    EXPECT_TRUE(autoHide.OnMouseMoved(5000));
    EXPECT_FALSE(autoHide.OnMouseMoved(5100)); // visible already
    EXPECT_FALSE(autoHide.Update(6099));
    EXPECT_TRUE(autoHide.Update(6100));
}

TEST(CursorAutoHide, ZeroDelayTurnsItOff) {
    CCursorAutoHide autoHide;
    autoHide.SetDelay(500, 0);
    autoHide.SetDelay(0, 10);
    EXPECT_FALSE(autoHide.OnMouseMoved(20));
    EXPECT_FALSE(autoHide.Update(100000));
    EXPECT_EQ(autoHide.GetDelay(), 0);
}

} // namespace
} // namespace velmora
