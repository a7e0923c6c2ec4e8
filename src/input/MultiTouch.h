// The gesture recogniser fed with the window's finger events in normalised coordinates (0..1 of the client area).
#pragma once

#include "input/MultiTouchBase.h"

#include <cstdint>

namespace velmora {

class CMultiTouch : public CMultiTouchBase {
public:
    // Whether a touch device exists; the engine publishes it as s.windowstouch.
    virtual bool IsAvailable() const { return m_available; }
    void SetAvailable(bool available) { m_available = available; }
    void SetClientSize(int width, int height);

    // Finger ids of the backend may be 64-bit; they are folded into the recogniser's 32-bit ids.
    void OnFingerDown(std::int64_t fingerId, float x, float y, std::uint32_t time);
    void OnFingerMove(std::int64_t fingerId, float x, float y, std::uint32_t time);
    void OnFingerUp(std::int64_t fingerId, float x, float y, std::uint32_t time);

    TInputPoint<int> ToClient(float x, float y) const;
    static std::int32_t FoldId(std::int64_t fingerId);

private:
    bool m_available = false;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
};

} // namespace velmora
