// Turns the main window's platform events into the input objects' device state: keys, mouse, focus, touch
// fingers and the first game controller.
#pragma once

#include "platform/PlatformEvent.h"

#include <cstdint>
#include <optional>

namespace velmora {

class CEngineInput;

class CPlatformInputFeed {
public:
    // Scripted input posts its pad as this device.
    static constexpr int kScriptedPad = -1;

    // now: the engine clock, the time base of the touch recogniser. Wheel events are not read here: the main window
    // reports whole notches separately.
    void Handle(const CPlatformEvent& event, CEngineInput& input, std::uint32_t now);

private:
    void HandleController(const CPlatformEvent& event, CEngineInput& input);

    std::optional<int> m_pad; // the device read as the game pad: the first one attached
    int m_mouseX = -1;
    int m_mouseY = -1;
};

} // namespace velmora
