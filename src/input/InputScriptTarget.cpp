// Applies scripted input straight to the input and touch objects (the headless backend's way; SDL pushes events).
#include "input/InputScriptTarget.h"

#include "input/Input.h"
#include "input/MultiTouchBase.h"

namespace velmora {

// Stores a reference to input and the touch pointer as given, so both must outlive this target;
// the client size is fixed here and only OnScriptMouseMove uses it.
CInputScriptTarget::CInputScriptTarget(CInput& input, CMultiTouchBase* touch, int clientWidth, int clientHeight)
    : m_input(input), m_touch(touch), m_clientWidth(clientWidth), m_clientHeight(clientHeight) {}

void CInputScriptTarget::OnScriptKey(int key, bool down) {
    // Pad button keys go to the pad, which is marked connected first when it is not; e.g.
    // kKeyPadButtonFirst + 3 sets button 3.
    if (key >= kKeyPadButtonFirst && key < kKeyPadButtonFirst + kPadButtonCount) {
        if (!m_input.IsPadConnected())
            m_input.SetPadConnected(true);
        m_input.SetPadButton(key - kKeyPadButtonFirst, down);
        return;
    }
    m_input.SetKeyDown(key, down);
}

void CInputScriptTarget::OnScriptMouseMove(int x, int y) {
    // Inside means 0 <= x < width and 0 <= y < height; with width 800, x = 800 or x = -1 counts as
    // outside.
    m_input.SetMouse(x, y, x >= 0 && y >= 0 && x < m_clientWidth && y < m_clientHeight);
}

void CInputScriptTarget::OnScriptWheel(int notches) {
    m_input.AddWheel(notches);
}

void CInputScriptTarget::OnScriptTouch(ETouchPhase phase, int id, int x, int y) {
    if (!m_touch)
        return;
    switch (phase) {
    case kTouchDown:
        // Touch events carry m_now from the last SetTime, so SetTime must come before a frame's
        // events are applied or they keep the previous stamp.
        m_touch->OnTouchDown(id, {x, y}, m_now);
        break;
    case kTouchMove:
        m_touch->OnTouchMove(id, {x, y}, m_now);
        break;
    case kTouchUp:
        m_touch->OnTouchUp(id, {x, y}, m_now);
        break;
    }
}

} // namespace velmora
