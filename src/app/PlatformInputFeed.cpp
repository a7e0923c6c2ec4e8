// Platform events into the input objects.
#include "app/PlatformInputFeed.h"

#include "app/EngineInput.h"

namespace velmora {

// Routes one event by type. Keys, mouse, focus, size and touch events are handled here; any other
// type, controller events among them, falls through to HandleController.
void CPlatformInputFeed::Handle(const CPlatformEvent& event, CEngineInput& input, std::uint32_t now) {
    CVelmoraInput& keys = input.Input();
    // Tests a point against the client size last given to SetClientSize. In an 800x600 client,
    // (799, 599) is inside and (800, 10) is outside, because x must stay below the width.
    const auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < input.ClientWidth() && y < input.ClientHeight();
    };
    switch (event.type) {
    case EventType::KeyDown:
    case EventType::KeyUp:
        // A virtualKey of zero or less gives no key index, so such an event changes no key state.
        if (event.virtualKey > 0)
            keys.SetKeyDown(event.virtualKey, event.type == EventType::KeyDown);
        break;
    case EventType::MouseMove:
        // The last pointer position is kept so that MouseLeave can report the pointer as outside
        // at its last known place.
        m_mouseX = event.x;
        m_mouseY = event.y;
        keys.SetMouse(event.x, event.y, inside(event.x, event.y));
        break;
    case EventType::MouseButtonDown:
    case EventType::MouseButtonUp:
        // A button event also moves the pointer, so the press lands where it happened.
        m_mouseX = event.x;
        m_mouseY = event.y;
        keys.SetMouse(event.x, event.y, inside(event.x, event.y));
        if (event.virtualKey > 0)
            keys.SetKeyDown(event.virtualKey, event.type == EventType::MouseButtonDown);
        break;
    case EventType::MouseLeave:
        // If no move or button event has come yet, this reports (-1, -1), the initial values.
        keys.SetMouse(m_mouseX, m_mouseY, false);
        break;
    case EventType::FocusGained:
        keys.SetFocus(true);
        break;
    case EventType::FocusLost:
        // The key-up events of keys held now go to another window: release them here.
        keys.SetFocus(false);
        // Each index from 0 to kVirtualKeyCount - 1 is released, whether or not it was held.
        for (int key = 0; key < kVirtualKeyCount; ++key)
            keys.SetKeyDown(key, false);
        break;
    case EventType::SizeChanged:
        input.SetClientSize(event.width, event.height);
        break;
    case EventType::FingerDown:
        input.Touch().OnFingerDown(event.fingerId, event.fx, event.fy, now);
        break;
    case EventType::FingerMove:
        input.Touch().OnFingerMove(event.fingerId, event.fx, event.fy, now);
        break;
    case EventType::FingerUp:
        input.Touch().OnFingerUp(event.fingerId, event.fx, event.fy, now);
        break;
    default:
        HandleController(event, input);
        break;
    }
}

void CPlatformInputFeed::HandleController(const CPlatformEvent& event, CEngineInput& input) {
    CVelmoraInput& keys = input.Input();
    switch (event.type) {
    case EventType::ControllerAdded:
        // Only the first controller attached becomes the pad. Later ones are ignored, and stay
        // ignored after it is removed, until another ControllerAdded arrives.
        if (!m_pad) {
            m_pad = event.device;
            keys.SetPadConnected(true);
        }
        return;
    case EventType::ControllerRemoved:
        // Only the removal of the device in use clears the pad.
        if (m_pad && *m_pad == event.device) {
            m_pad.reset();
            keys.SetPadConnected(false);
        }
        return;
    default:
        break;
    }
    // Button, axis and hat events from any device other than the adopted pad are dropped.
    if (!m_pad || *m_pad != event.device)
        return;
    switch (event.type) {
    case EventType::ControllerButtonDown:
    case EventType::ControllerButtonUp:
        keys.SetPadButton(event.button, event.type == EventType::ControllerButtonDown);
        // A hat change carried by a button event always goes to hat 0.
        if (event.hatChanged)
            keys.SetPadHat(0, event.hatAngle);
        break;
    case EventType::ControllerAxis:
        // A negative padAxis is skipped.
        if (event.padAxis >= 0)
            keys.SetPadAxis(event.padAxis, event.padAxisValue);
        break;
    case EventType::ControllerHat:
        if (event.hatChanged)
            keys.SetPadHat(event.axis, event.hatAngle);
        break;
    default:
        break;
    }
}

} // namespace velmora
