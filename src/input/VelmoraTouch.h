// The engine's touch object: recognised gestures become injected keys and mouse points of the input object.
#pragma once

#include "input/MultiTouch.h"

namespace velmora {

class CInputBase;

// One finger is key 1 with the mouse point following it, two fingers key 139, three key 140; a long press clicks
// key 143 and flicks click keys 151..154. Flicks and long presses cancel the key 1 press their gesture began.
class CVelmoraTouch : public CMultiTouch {
public:
    explicit CVelmoraTouch(CInputBase& input) : m_input(input) {}

    // While a dialog is shown the gestures reach no key.
    void SetDisabled(bool disabled) { m_disabled = disabled; }
    bool IsDisabled() const { return m_disabled; }

protected:
    void OnGestureBegin(int fingers) override;
    void OnLongPress() override;
    void OnGestureMove() override;
    void OnGestureEnd(int fingers) override;
    void OnFlick(int direction, const CTimedPoint& start) override;

private:
    CInputBase& m_input;
    bool m_disabled = false;
};

} // namespace velmora
