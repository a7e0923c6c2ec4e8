// Scripted input posted as platform events.
#include "app/PlatformScriptTarget.h"

#include "app/PlatformInputFeed.h"
#include "platform/PlatformWindow.h"
#include "script/KeyIndex.h"

namespace velmora {

// A refused event sets m_failed and leaves it set. Later events are still posted.
void CPlatformScriptTarget::Post(const CPlatformEvent& event) {
    if (m_window.PostEvent(event))
        m_failed = true;
}

void CPlatformScriptTarget::OnScriptKey(int key, bool down) {
    CPlatformEvent event;
    // Keys from kKeyPadButtonFirst up become pad buttons numbered from 0. For example,
    // kKeyPadButtonFirst + 2 posts button 2.
    if (key >= kKeyPadButtonFirst) {
        // A ControllerAdded for kScriptedPad is posted once, before the first scripted pad button.
        // The input feed adopts it only if no other pad has been taken already.
        if (!m_padAdded) {
            m_padAdded = true;
            event.type = EventType::ControllerAdded;
            event.device = CPlatformInputFeed::kScriptedPad;
            Post(event);
        }
        event.type = down ? EventType::ControllerButtonDown : EventType::ControllerButtonUp;
        event.device = CPlatformInputFeed::kScriptedPad;
        event.button = key - kKeyPadButtonFirst;
    } else if (key == kKeyLeftButton || key == kKeyRightButton || key == kKeyMiddleButton) {
        event.type = down ? EventType::MouseButtonDown : EventType::MouseButtonUp;
        event.button = key == kKeyLeftButton ? kMouseLeft : (key == kKeyRightButton ? kMouseRight : kMouseMiddle);
        // Mouse buttons press at the last scripted pointer position, which starts at the centre of
        // the client area.
        event.x = m_mouseX;
        event.y = m_mouseY;
    } else {
        event.type = down ? EventType::KeyDown : EventType::KeyUp;
        // The Alt key's own event carries the Alt modifier as well.
        if (key == kKeyAlt)
            event.modifiers = kModAlt;
    }
    // virtualKey is set for keys, mouse buttons and pad buttons alike. The input feed reads it for
    // keys and mouse buttons.
    event.virtualKey = key;
    Post(event);
}

void CPlatformScriptTarget::OnScriptMouseMove(int x, int y) {
    m_mouseX = x;
    m_mouseY = y;
    CPlatformEvent event;
    event.type = EventType::MouseMove;
    event.x = x;
    event.y = y;
    Post(event);
}

void CPlatformScriptTarget::OnScriptWheel(int notches) {
    CPlatformEvent event;
    event.type = EventType::MouseWheel;
    // Only the sign of notches is kept. A count of 3 posts a single notch up (wheelY 1); zero or
    // any negative count posts one notch down.
    event.wheelY = notches > 0 ? 1 : -1;
    event.preciseY = static_cast<float>(event.wheelY);
    event.x = m_mouseX;
    event.y = m_mouseY;
    Post(event);
}

void CPlatformScriptTarget::OnScriptTouch(ETouchPhase phase, int id, int x, int y) {
    CPlatformEvent event;
    // Any phase other than down or move is posted as FingerUp.
    event.type = phase == kTouchDown ? EventType::FingerDown
                                     : (phase == kTouchMove ? EventType::FingerMove : EventType::FingerUp);
    event.fingerId = id;
    // The middle of the pixel, so that the way back to pixels lands on it again.
    event.fx = m_clientWidth > 0 ? (static_cast<float>(x) + 0.5f) / static_cast<float>(m_clientWidth) : 0.0f;
    event.fy = m_clientHeight > 0 ? (static_cast<float>(y) + 0.5f) / static_cast<float>(m_clientHeight) : 0.0f;
    Post(event);
}

void CPlatformScriptTarget::OnScriptText(const std::string& utf8) {
    CPlatformEvent event;
    event.type = EventType::TextInput;
    event.text = utf8;
    Post(event);
}

void CPlatformScriptTarget::OnScriptCompose(const std::string& utf8, int cursor) {
    CPlatformEvent event;
    event.type = EventType::TextEditing;
    event.text = utf8;
    // The cursor position within the composition goes out as editStart.
    event.editStart = cursor;
    Post(event);
}

void CPlatformScriptTarget::OnScriptQuit() {
    CPlatformEvent event;
    event.type = EventType::Quit;
    Post(event);
}

} // namespace velmora
