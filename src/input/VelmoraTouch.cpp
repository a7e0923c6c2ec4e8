// The engine's touch object: recognised gestures become injected keys and mouse points of the input object.
#include "input/VelmoraTouch.h"

#include "input/InputBase.h"
#include "script/KeyIndex.h"

namespace velmora {

// Each finger count presses its own key and releases the other two, so at most one of these three
// keys is held. Only one finger moves the mouse point.
void CVelmoraTouch::OnGestureBegin(int fingers) {
    if (m_disabled)
        return;
    // (-1, -1) places the mouse point outside the client area while several fingers are down.
    const TInputPoint<int> nowhere{-1, -1};
    switch (fingers) {
    case 1:
        m_input.SetKey(kKeyLeftButton, true);
        m_input.ResetKey(kKeyTwoFingers);
        m_input.ResetKey(kKeyThreeFingers);
        m_input.SetMousePoint(GetTouchPoint());
        break;
    case 2:
        m_input.ResetKey(kKeyLeftButton);
        m_input.SetKey(kKeyTwoFingers, true);
        m_input.ResetKey(kKeyThreeFingers);
        m_input.SetMousePoint(nowhere);
        break;
    case 3:
        m_input.ResetKey(kKeyLeftButton);
        m_input.ResetKey(kKeyTwoFingers);
        m_input.SetKey(kKeyThreeFingers, true);
        m_input.SetMousePoint(nowhere);
        break;
    // With zero or more than three fingers, all three keys are released.
    default:
        m_input.ResetKey(kKeyLeftButton);
        m_input.ResetKey(kKeyTwoFingers);
        m_input.ResetKey(kKeyThreeFingers);
        m_input.SetMousePoint(nowhere);
        break;
    }
}

void CVelmoraTouch::OnGestureMove() {
    if (!m_disabled)
        m_input.SetMousePoint(GetTouchPoint());
}

// Releases only the key that matches the finger count; any other count leaves the keys as they
// are.
void CVelmoraTouch::OnGestureEnd(int fingers) {
    if (m_disabled)
        return;
    if (fingers == 1)
        m_input.SetKey(kKeyLeftButton, false);
    else if (fingers == 2)
        m_input.SetKey(kKeyTwoFingers, false);
    else if (fingers == 3)
        m_input.SetKey(kKeyThreeFingers, false);
}

void CVelmoraTouch::OnLongPress() {
    if (m_disabled)
        return;
    // Resetting the left button means the press made at gesture begin is not reported when the
    // long press clicks its own key.
    m_input.ResetKey(kKeyLeftButton);
    m_input.ClickKey(kKeyLongPress);
}

void CVelmoraTouch::OnFlick(int direction, const CTimedPoint&) {
    if (m_disabled || direction < 0 || direction > 3)
        return;
    // Directions 0..3 map to consecutive keys from kKeyFlickUp; for example direction 2 clicks
    // kKeyFlickUp + 2. The start point is not used.
    m_input.ClickKey(kKeyFlickUp + direction);
    m_input.ResetKey(kKeyLeftButton);
    m_input.ResetKey(kKeyTwoFingers);
}

} // namespace velmora
