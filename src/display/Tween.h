// TTween: one numeric property changed over time along an easing curve, with delay, loops, yoyo turns and an
// end handler. The float form stores single-precision values, the int form truncates toward zero.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>

#include "display/Easing.h"
#include "display/ITween.h"

namespace velmora {

// What a running tween is made of apart from its setter and end handler; the save data records it.
struct CTweenFields {
    int ease = kEaseLinear;
    double amplitude = 0;
    double from = 0;
    double to = 0;
    int duration = 0;
    int delay = 0;
    std::uint32_t start = 0; // 0 = not started
    std::uint32_t end = 0;
    int loop = 0;      // further runs from `from`; -1 endless
    int yoyo = 0;      // further runs back and forth; -1 endless
    int loopDelay = 0; // pause before each further run
    std::uint8_t yoyoState = 0;
    std::uint8_t finished = 0;
};

template <typename T> class TTween : public ITween {
public:
    using CSetter = std::function<void(T)>;
    using CEndHandler = std::function<void()>;

    // Negative times are taken as 0: scripts may give any number.
    TTween(CSetter setter, double from, double to, int duration, int delay = 0, int ease = kEaseLinear)
        : m_setter(std::move(setter)) {
        m_fields.from = from;
        m_fields.to = to;
        m_fields.duration = duration < 0 ? 0 : duration;
        m_fields.delay = delay < 0 ? 0 : delay;
        m_fields.ease = ease;
    }

    bool Update(std::uint32_t now) override;
    void Stop() override { m_fields.finished = 1; }
    void Finish() override;

    void SetLoop(int count) { m_fields.loop = count < -1 ? -1 : count; }
    void SetYoyo(int count) { m_fields.yoyo = count < -1 ? -1 : count; }
    void SetLoopDelay(int milliseconds) { m_fields.loopDelay = milliseconds < 0 ? 0 : milliseconds; }
    void SetAmplitude(double amplitude) { m_fields.amplitude = amplitude; }
    void SetEndHandler(CEndHandler handler) { m_endHandler = std::move(handler); }

    const CTweenFields& GetFields() const { return m_fields; }
    // Restores a tween recorded in save data.
    void SetFields(const CTweenFields& fields) {
        m_fields = fields;
        m_started = fields.start != 0;
    }
    // Restores a tween saved by another run whose clock differs: `startOffset` is where the current run starts
    // relative to `now` (negative once it has begun); a tween saved before its first update starts afresh.
    void Resume(const CTweenFields& fields, bool started, std::int32_t startOffset, std::uint32_t now) {
        m_fields = fields;
        m_started = started;
        if (started) {
            m_fields.start = now + static_cast<std::uint32_t>(startOffset);
            m_fields.end = m_fields.start + static_cast<std::uint32_t>(m_fields.duration);
        }
    }
    bool IsStarted() const { return m_started; }
    bool IsFinished() const { return m_fields.finished != 0; }
    // The value the tween ends on: `to`, or `from` while an odd number of yoyo turns is left.
    double EndValue() const { return m_fields.yoyo % 2 != 0 ? m_fields.from : m_fields.to; }

    // The property value for a computed double: single precision, or truncated toward zero within int range.
    static T Convert(double value);

private:
    void Apply(double value) {
        if (m_setter)
            m_setter(Convert(value));
    }
    void End() {
        m_fields.finished = 1;
        if (m_endHandler) {
            // The handler may replace itself (a new tween set from it); keep it alive while it runs.
            CEndHandler handler = m_endHandler;
            handler();
        }
    }
    // Begins the next loop or yoyo run after the current one ended at `end`.
    void NextRun(std::uint32_t now);

    CSetter m_setter;
    CEndHandler m_endHandler;
    CTweenFields m_fields;
    // A clock value of 0 is a valid start on a clock that begins at 0, so "started" is kept apart from it.
    bool m_started = false;
};

template <typename T> T TTween<T>::Convert(double value) {
    if constexpr (std::is_integral_v<T>) {
        if (std::isnan(value))
            return 0;
        if (value >= static_cast<double>(std::numeric_limits<T>::max()))
            return std::numeric_limits<T>::max();
        if (value <= static_cast<double>(std::numeric_limits<T>::min()))
            return std::numeric_limits<T>::min();
    }
    return static_cast<T>(value);
}

template <typename T> bool TTween<T>::Update(std::uint32_t now) {
    if (m_fields.finished)
        return true;
    if (!m_started) {
        m_started = true;
        m_fields.start = now + static_cast<std::uint32_t>(m_fields.delay);
        m_fields.end = m_fields.start + static_cast<std::uint32_t>(m_fields.duration);
    }
    // Clock values are compared by their difference, so a run that began before the clock's zero (a tween resumed
    // from a saved game early in a run) or across the clock's wrap keeps its place.
    const auto before = [](std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) <= 0; };
    if (before(now, m_fields.start)) {
        Apply(m_fields.from);
        return false;
    }
    if (!before(now, m_fields.end) || now == m_fields.end) {
        if (m_fields.loop == 0 && m_fields.yoyo == 0) {
            Apply(m_fields.to);
            End();
            return true;
        }
        NextRun(now);
        if (before(now, m_fields.start)) {
            Apply(m_fields.from);
            return false;
        }
    }
    const double t = static_cast<double>(static_cast<std::int32_t>(now - m_fields.start));
    const double d = static_cast<double>(m_fields.duration);
    Apply(Ease(m_fields.ease, t, m_fields.from, m_fields.to - m_fields.from, d, m_fields.amplitude));
    return false;
}

template <typename T> void TTween<T>::NextRun(std::uint32_t now) {
    // A late frame's overshoot is taken off the loop delay so that repeated runs keep their rhythm.
    const std::uint32_t overshoot = now - m_fields.end;
    const std::uint32_t duration = static_cast<std::uint32_t>(m_fields.duration);
    m_fields.start = now + static_cast<std::uint32_t>(m_fields.loopDelay) - (overshoot < duration ? overshoot : 0);
    m_fields.end = m_fields.start + duration;
    if (m_fields.loop == 0) {
        if (m_fields.yoyo != -1)
            --m_fields.yoyo;
        std::swap(m_fields.from, m_fields.to);
        m_fields.yoyoState ^= 1;
    } else if (m_fields.loop != -1) {
        --m_fields.loop;
    }
}

template <typename T> void TTween<T>::Finish() {
    if (m_fields.finished)
        return;
    Apply(EndValue());
    End();
}

} // namespace velmora
