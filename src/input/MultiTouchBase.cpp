// The gesture recogniser: follows every finger, groups fingers that land together, and recognises taps with one,
// two or three fingers, a long press and four flick directions.
#include "input/MultiTouchBase.h"

#include <cstdlib>
#include <vector>

namespace velmora {

void CMultiTouchBase::OnTouchDown(std::int32_t id, TInputPoint<int> point, std::uint32_t time) {
    // The limit counts fingers of the current gesture; with limit 2 a third finger is not tracked,
    // so its moves and release are ignored too.
    if (m_touchLimit >= 0 && m_gestureFingers >= m_touchLimit)
        return;
    // operator[] reuses an existing entry, so a repeated down for the same id restarts that
    // finger.
    CTouch& touch = m_touches[id];
    touch = CTouch{};
    touch.current = {point.x, point.y, time};
    touch.start = touch.current;
    touch.downTime = time;
    // While a long press is in effect new fingers are followed but start no gesture.
    if (m_longPressFired)
        return;
    const int fingers = GetTouchCount();
    if (fingers == 1) {
        m_gestureFingers = 1;
        m_gesturePoint = point;
        OnGestureBegin(1);
    } else if (fingers >= 2 && time - m_lastDownTime < kGroupingTime) {
        m_gestureFingers = fingers;
        m_gesturePoint = {-1, -1};
        OnGestureBegin(fingers);
    }
    // Updated on each down outside a long press, so the grouping window runs from the most recent
    // finger.
    m_lastDownTime = time;
}

void CMultiTouchBase::OnTouchMove(std::int32_t id, TInputPoint<int> point, std::uint32_t time) {
    const auto it = m_touches.find(id);
    if (it == m_touches.end())
        return;
    CTouch& touch = it->second;
    touch.history.push_back(touch.current);
    // At most 99 earlier points are kept, so a flick's origin is the oldest of the last 99.
    if (touch.history.size() > kHistoryLimit)
        touch.history.pop_front();
    touch.current = {point.x, point.y, time};
    if (!m_longPressFired && m_touches.size() == 1) {
        m_gesturePoint = point;
        OnGestureMove();
    }
}

bool CMultiTouchBase::TestFlick(const CTouch& touch, std::uint32_t time) {
    if (m_longPressFired || m_flickSensitivity < 0 || m_gestureFingers != 1 || touch.history.empty() ||
        time - touch.downTime > kFlickTime)
        return false;
    const CTimedPoint& origin = touch.history.front();
    // A negative origin lies outside the client area and never flicks.
    if (origin.x < 0 || origin.y < 0)
        return false;
    // 64-bit so that extreme coordinates cannot overflow the difference.
    const long long dx = static_cast<long long>(touch.current.x) - origin.x;
    const long long dy = static_cast<long long>(touch.current.y) - origin.y;
    // Horizontal wins only when |dx| exceeds |dy|; with sensitivity 40, dx 50 and dy -10 flick
    // right, while dx -30 and dy 45 flick down.
    if (std::llabs(dy) < std::llabs(dx) && std::llabs(dx) > m_flickSensitivity) {
        OnFlick(dx < 1 ? kFlickLeft : kFlickRight, origin);
        return true;
    }
    if (std::llabs(dy) > m_flickSensitivity) {
        OnFlick(dy < 1 ? kFlickUp : kFlickDown, origin);
        return true;
    }
    return false;
}

void CMultiTouchBase::OnTouchUp(std::int32_t id, TInputPoint<int>, std::uint32_t time) {
    const auto it = m_touches.find(id);
    if (it == m_touches.end())
        return;
    // Tested before erasing because TestFlick reads the finger's entry.
    const bool flicked = TestFlick(it->second, time);
    m_touches.erase(it);
    // After a long press no end is reported; the flag clears when the last finger lifts.
    if (m_longPressFired) {
        if (m_touches.empty())
            m_longPressFired = false;
        return;
    }
    if (!m_touches.empty())
        return;
    // The gesture ends only when the last finger lifts, and a flick replaces the end report.
    if (!flicked)
        OnGestureEnd(m_gestureFingers);
    m_gestureFingers = 0;
}

void CMultiTouchBase::CancelAll(std::uint32_t now) {
    // Ids are copied first because OnTouchUp erases map entries during the loop.
    std::vector<std::int32_t> ids;
    for (const auto& [id, touch] : m_touches)
        ids.push_back(id);
    for (const std::int32_t id : ids)
        OnTouchUp(id, {-1, -1}, now);
}

void CMultiTouchBase::Update(std::uint32_t now) {
    if (m_longPressFired || !m_longPressEnabled || m_gestureFingers != 1 || m_touches.empty())
        return;
    const CTouch& touch = m_touches.begin()->second;
    // Needs strictly more than kLongPressTime since the down: a down at 0 fires at now = 1001 at
    // the earliest.
    if (now - touch.downTime <= kLongPressTime)
        return;
    // Any recorded sample more than 10 px from the start in x or y keeps the long press from
    // firing.
    for (const CTimedPoint& sample : touch.history) {
        if (std::llabs(static_cast<long long>(sample.x) - touch.start.x) > kLongPressSlop ||
            std::llabs(static_cast<long long>(sample.y) - touch.start.y) > kLongPressSlop)
            return;
    }
    OnLongPress();
    m_longPressFired = true;
    // With the gesture count reset, a later release reports neither a gesture end nor a flick.
    m_gestureFingers = 0;
}

} // namespace velmora
