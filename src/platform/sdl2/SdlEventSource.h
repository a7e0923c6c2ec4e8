// Reads SDL's event queue and turns its events into platform events; opens game pads as they are attached.
#pragma once

#include "platform/PlatformEvent.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Joystick;

namespace velmora {

class CSdlEventSource {
public:
    CSdlEventSource() = default;
    ~CSdlEventSource();
    CSdlEventSource(const CSdlEventSource&) = delete;
    CSdlEventSource& operator=(const CSdlEventSource&) = delete;

    // Next event that has a platform form; events without one are dropped.
    std::optional<CPlatformEvent> Poll();
    // Sleeps until SDL has an event or the time has passed. True, at once, when an open pad or joystick would make
    // SDL poll its devices every millisecond instead of sleeping.
    [[nodiscard]] bool Wait(std::uint32_t milliseconds);
    // The platform form of one SDL event, or nothing. Device events also open or close the device.
    std::optional<CPlatformEvent> Translate(const SDL_Event& event);
    // Queues a platform event behind the events SDL holds: an SDL user event marks its place in SDL's queue and
    // Translate hands the event out when the mark comes. True when SDL refuses the mark.
    [[nodiscard]] bool Post(const CPlatformEvent& event);
    // Starts SDL's game-pad subsystem once; the pads already attached then arrive as device events. Scanning the
    // devices takes a noticeable time, so the window asks for it only after its first frame is on screen.
    void StartPads();
    bool PadsStarted() const { return m_padsStarted; }

private:
    std::optional<CPlatformEvent> TranslateWindow(const SDL_Event& event);
    std::optional<CPlatformEvent> TranslateDevice(const SDL_Event& event);
    bool IsController(int instance) const;
    void FillDirectionalPad(CPlatformEvent& event, int instance) const;

    std::uint32_t m_postType = 0; // SDL's user event type of posted events, 0 until the first post
    std::deque<CPlatformEvent> m_posted;
    std::deque<CPlatformEvent> m_waited; // taken from SDL's queue while waiting, handed out before its next events
    bool m_padsStarted = false;

    std::map<int, _SDL_GameController*> m_controllers; // by joystick instance id
    std::map<int, _SDL_Joystick*> m_joysticks;         // devices without a controller mapping
};

} // namespace velmora
