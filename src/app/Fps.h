// Frame pacer: a steady frame rate in which late frames are updated but not drawn until the schedule is met.
#pragma once

#include "platform/Clock.h"

#include <cstdint>

namespace velmora {

// Sleeps in whole milliseconds and carries the fraction to the next frame; it never spins. (Linux timers
// already resolve well below a millisecond, so there is no system timer resolution to raise here.)
class CFps {
public:
    explicit CFps(IClock& clock, int fps = 60);

    // Waits for the next frame's time and decides whether that frame is drawn.
    void Wait();
    // Forgets the schedule: the next frame starts a new one.
    void Reset();

    bool Dropped() const { return m_drop; }     // skip drawing this frame
    std::uint64_t Now() const { return m_now; } // the time of this frame
    void SetUnlimited(bool unlimited) { m_unlimited = unlimited; }
    bool Unlimited() const { return m_unlimited; }
    int FramesPerSecond() const { return m_fps; }
    float Period() const { return m_period; }
    float Carried() const { return m_carried; }

private:
    IClock& m_clock;
    int m_fps;
    float m_period;
    std::uint64_t m_now = 0;
    std::uint64_t m_last = 0;
    bool m_hasLast = false; // a separate flag, so a clock that starts at 0 is no special case
    float m_carried = 0;
    bool m_drop = false;
    bool m_unlimited = false;
};

} // namespace velmora
