// Frame pacing.
#include "app/Fps.h"

#include <cmath>

namespace velmora {

namespace {

constexpr int kDefaultFps = 60;
constexpr std::uint64_t kStallMs = 1000; // a pause this long starts a new schedule instead of catching up

} // namespace

CFps::CFps(IClock& clock, int fps)
    : m_clock(clock), m_fps(fps > 0 ? fps : kDefaultFps), m_period(1000.0f / float(m_fps)) {}

void CFps::Reset() {
    m_carried = 0;
    m_hasLast = false;
    m_period = 1000.0f / float(m_fps);
}

void CFps::Wait() {
    const std::uint64_t now = m_clock.Milliseconds();
    m_now = now;
    m_drop = false;
    if (m_unlimited) {
        m_hasLast = false;
        return;
    }
    if (!m_hasLast) {
        m_last = now;
        m_hasLast = true;
        return;
    }
    const std::uint64_t elapsed = now - m_last;
    if (elapsed >= kStallMs) {
        m_carried = 0;
        m_last = now;
        m_period = 1000.0f / float(m_fps);
        return;
    }
    const float d = m_period + m_carried - float(elapsed);
    if (d < 0) {
        // Late: keep the schedule's origin and owe one more period; this frame only updates.
        m_carried = m_period + m_carried;
        m_drop = true;
        return;
    }
    if (d < 1) {
        m_last = now;
        m_carried = d;
        return;
    }
    const auto sleep = std::uint32_t(std::floor(d));
    m_clock.Sleep(sleep);
    const std::uint64_t woke = m_clock.Milliseconds();
    m_now = woke;
    m_last = woke;
    m_carried = d - float(woke - now);
}

} // namespace velmora
