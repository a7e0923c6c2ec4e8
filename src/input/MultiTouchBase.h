// The gesture recogniser: follows every finger, groups fingers that land together, and recognises taps with one,
// two or three fingers, a long press and four flick directions.
#pragma once

#include "input/InputGeometry.h"

#include <cstdint>
#include <deque>
#include <map>

namespace velmora {

class CMultiTouchBase {
public:
    static constexpr std::uint32_t kGroupingTime = 500; // fingers landing closer together form one gesture
    static constexpr std::uint32_t kFlickTime = 500;    // a flick is released at most this long after touching
    static constexpr std::uint32_t kLongPressTime = 1000;
    static constexpr int kLongPressSlop = 10; // pixels a long press may wander in x or y
    static constexpr std::size_t kHistoryLimit = 99;
    static constexpr int kDefaultFlickSensitivity = 40;

    enum EFlick { kFlickUp = 0, kFlickRight = 1, kFlickDown = 2, kFlickLeft = 3 };

    class CTimedPoint {
    public:
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::uint32_t time = 0;
    };

    class CTouch {
    public:
        CTimedPoint current;
        CTimedPoint start;
        std::uint32_t downTime = 0;
        std::deque<CTimedPoint> history; // earlier current points, oldest first
    };

    CMultiTouchBase() = default;
    virtual ~CMultiTouchBase() = default;
    CMultiTouchBase(const CMultiTouchBase&) = delete;
    CMultiTouchBase& operator=(const CMultiTouchBase&) = delete;

    // The long-press check, once per frame with the current time.
    virtual void Update(std::uint32_t now);
    virtual TInputPoint<int> GetTouchPoint() const { return m_gesturePoint; }
    virtual int GetTouchCount() const { return static_cast<int>(m_touches.size()); }
    virtual std::map<std::int32_t, CTouch> GetTouches() const { return m_touches; }
    virtual void SetLongPressEnabled(bool enabled) { m_longPressEnabled = enabled; }
    // A negative limit means any number of fingers.
    virtual void SetTouchLimit(int limit) { m_touchLimit = limit; }
    // A negative sensitivity switches flicks off.
    virtual void SetFlickSensitivity(int pixels) { m_flickSensitivity = pixels; }
    virtual void OnTouchDown(std::int32_t id, TInputPoint<int> point, std::uint32_t time);
    virtual void OnTouchMove(std::int32_t id, TInputPoint<int> point, std::uint32_t time);
    virtual void CancelAll(std::uint32_t now);
    // The point of the release is not used: the last move decides.
    virtual void OnTouchUp(std::int32_t id, TInputPoint<int> point, std::uint32_t time);

    int GetGestureFingerCount() const { return m_gestureFingers; }
    bool IsLongPressFired() const { return m_longPressFired; }
    bool IsLongPressEnabled() const { return m_longPressEnabled; }
    int GetTouchLimit() const { return m_touchLimit; }
    int GetFlickSensitivity() const { return m_flickSensitivity; }

protected:
    virtual void OnGestureBegin(int /*fingers*/) {}
    virtual void OnLongPress() {}
    virtual void OnGestureMove() {}
    virtual void OnGestureEnd(int /*fingers*/) {}
    virtual void OnFlick(int /*direction*/, const CTimedPoint& /*start*/) {}

private:
    // True when the lift of this finger was a flick (and reported).
    bool TestFlick(const CTouch& touch, std::uint32_t time);

    std::map<std::int32_t, CTouch> m_touches;
    TInputPoint<int> m_gesturePoint{0, 0};
    int m_gestureFingers = 0;
    std::uint32_t m_lastDownTime = 0;
    bool m_longPressFired = false;
    int m_touchLimit = -1;
    bool m_longPressEnabled = false;
    int m_flickSensitivity = kDefaultFlickSensitivity;
};

} // namespace velmora
