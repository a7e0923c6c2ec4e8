// SDL event translation.
#include "platform/sdl2/SdlEventSource.h"

#include "platform/sdl2/SdlKeyMap.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace velmora {

// Translate copies SDL's scancodes, keycodes and mouse button numbers into events unchanged, so
// the engine constants must equal SDL's values; a mismatch stops the build.
static_assert(kScancodeReturn == SDL_SCANCODE_RETURN && kScancodeF4 == SDL_SCANCODE_F4 &&
              kScancodeF10 == SDL_SCANCODE_F10 && kScancodeKeypadEnter == SDL_SCANCODE_KP_ENTER);
static_assert(kKeycodeReturn == SDLK_RETURN && kKeycodeF4 == SDLK_F4 && kKeycodeF10 == SDLK_F10 &&
              kKeycodeKeypadEnter == SDLK_KP_ENTER);
static_assert(kMouseLeft == SDL_BUTTON_LEFT && kMouseMiddle == SDL_BUTTON_MIDDLE && kMouseRight == SDL_BUTTON_RIGHT);

namespace {

// Each SDL mask covers both the left and the right key, so either shift key alone sets kModShift;
// SDL bits with no engine flag are dropped.
std::uint32_t Modifiers(Uint16 mod) {
    std::uint32_t result = 0;
    if (mod & KMOD_SHIFT)
        result |= kModShift;
    if (mod & KMOD_CTRL)
        result |= kModCtrl;
    if (mod & KMOD_ALT)
        result |= kModAlt;
    if (mod & KMOD_GUI)
        result |= kModGui;
    if (mod & KMOD_CAPS)
        result |= kModCaps;
    if (mod & KMOD_NUM)
        result |= kModNum;
    return result;
}

// Every translated event starts here; fields a case does not set keep the values of a
// default-constructed CPlatformEvent.
CPlatformEvent Make(EventType type, Uint32 timestamp) {
    CPlatformEvent event;
    event.type = type;
    event.timestamp = timestamp;
    return event;
}

// Copies SDL's finger position and motion, normalised by SDL to the touch surface, plus its
// pressure and ids.
CPlatformEvent Finger(EventType type, const SDL_TouchFingerEvent& finger) {
    CPlatformEvent event = Make(type, finger.timestamp);
    event.touchId = finger.touchId;
    event.fingerId = finger.fingerId;
    event.fx = finger.x;
    event.fy = finger.y;
    event.fdx = finger.dx;
    event.fdy = finger.dy;
    event.pressure = finger.pressure;
    return event;
}

} // namespace

// Closes the pads still open; removed pads were already closed and erased in TranslateDevice, so
// none is closed twice.
CSdlEventSource::~CSdlEventSource() {
    for (auto& [id, controller] : m_controllers)
        SDL_GameControllerClose(controller);
    for (auto& [id, joystick] : m_joysticks)
        SDL_JoystickClose(joystick);
}

void CSdlEventSource::StartPads() {
    if (m_padsStarted)
        return;
    // Set before the attempt, so a failed start is reported once and never retried.
    m_padsStarted = true;
    // A machine without pad support still plays with keyboard and mouse.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "game pads are not available: %s\n", SDL_GetError());
}

std::optional<CPlatformEvent> CSdlEventSource::Poll() {
    // Events that Wait took from SDL's queue go first, since they arrived before anything still in
    // SDL's queue.
    if (!m_waited.empty()) {
        CPlatformEvent waited = std::move(m_waited.front());
        m_waited.pop_front();
        return waited;
    }
    SDL_Event event;
    // Drains SDL's queue until one event translates; events without a platform form are discarded
    // on the way, so one call can consume many SDL events.
    while (SDL_PollEvent(&event)) {
        if (auto translated = Translate(event))
            return translated;
    }
    return std::nullopt;
}

bool CSdlEventSource::Wait(std::uint32_t milliseconds) {
    // With an open pad or joystick this returns true at once without sleeping, leaving the pacing
    // to the caller.
    if (!m_controllers.empty() || !m_joysticks.empty())
        return true;
    // An event is already waiting for Poll, so there is nothing to sleep for.
    if (!m_waited.empty())
        return false;
    // SDL takes the timeout as int; clamping keeps a large unsigned value, e.g. 0xFFFFFFFF, from
    // turning negative, which SDL reads as waiting without limit.
    constexpr std::uint32_t kLongest = 0x7FFFFFFF;
    SDL_Event event;
    // An event taken here is translated at once, which also opens or closes pads, and is kept in
    // m_waited for the next Poll; one without a platform form is dropped, as Poll would drop it.
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min(milliseconds, kLongest))) == 1) {
        if (auto translated = Translate(event))
            m_waited.push_back(std::move(*translated));
    }
    return false;
}

bool CSdlEventSource::IsController(int instance) const {
    return m_controllers.count(instance) != 0;
}

bool CSdlEventSource::Post(const CPlatformEvent& event) {
    // The user event type is registered on the first post; if SDL has no types left, m_postType
    // stays 0 and the next post tries again.
    if (m_postType == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type == static_cast<Uint32>(-1))
            return true;
        m_postType = type;
    }
    // The pushed event carries only the type, and the payload waits in m_posted; both queues keep
    // their order, so the nth mark handed to Translate pops the nth posted event.
    SDL_Event mark{};
    mark.type = m_postType;
    if (SDL_PushEvent(&mark) != 1)
        return true;
    // Stored only after SDL accepted the mark, so each stored event has a mark in SDL's queue.
    m_posted.push_back(event);
    return false;
}

// Unknown instances leave the event untouched. All four directional buttons are read from the
// pad's current state, so up pressed while right is held gives 4500, not the angle of the one
// button that changed.
void CSdlEventSource::FillDirectionalPad(CPlatformEvent& event, int instance) const {
    const auto it = m_controllers.find(instance);
    if (it == m_controllers.end())
        return;
    SDL_GameController* pad = it->second;
    event.hatChanged = true;
    event.hatAngle = HatAngleFromDirections(SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0,
                                            SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0,
                                            SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0,
                                            SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0);
}

std::optional<CPlatformEvent> CSdlEventSource::Translate(const SDL_Event& e) {
    // A mark with nothing in m_posted translates to nothing.
    if (m_postType != 0 && e.type == m_postType) {
        if (m_posted.empty())
            return std::nullopt;
        CPlatformEvent event = std::move(m_posted.front());
        m_posted.pop_front();
        return event;
    }
    // SDL also reports touches as mouse events; the touch fingers already arrive as finger events.
    if ((e.type == SDL_MOUSEMOTION && e.motion.which == SDL_TOUCH_MOUSEID) ||
        ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) && e.button.which == SDL_TOUCH_MOUSEID) ||
        (e.type == SDL_MOUSEWHEEL && e.wheel.which == SDL_TOUCH_MOUSEID))
        return std::nullopt;
    switch (e.type) {
    case SDL_QUIT:
        return Make(EventType::Quit, e.quit.timestamp);
    case SDL_WINDOWEVENT:
        return TranslateWindow(e);
    case SDL_DISPLAYEVENT:
        return Make(EventType::DisplayChanged, e.display.timestamp);
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // scancode and keycode keep SDL's raw values; virtualKey is the engine key index, taken
        // from the keycode for letters and from the scancode for the rest.
        CPlatformEvent event = Make(e.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp, e.key.timestamp);
        event.scancode = e.key.keysym.scancode;
        event.keycode = e.key.keysym.sym;
        event.modifiers = Modifiers(e.key.keysym.mod);
        event.repeat = e.key.repeat != 0;
        event.virtualKey = VirtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
        return event;
    }
    case SDL_TEXTINPUT: {
        CPlatformEvent event = Make(EventType::TextInput, e.text.timestamp);
        // The text is copied out of SDL's fixed buffer, so the event owns its copy.
        event.text = e.text.text;
        return event;
    }
    case SDL_TEXTEDITING: {
        CPlatformEvent event = Make(EventType::TextEditing, e.edit.timestamp);
        event.text = e.edit.text;
        event.editStart = e.edit.start;
        event.editLength = e.edit.length;
        return event;
    }
    case SDL_TEXTEDITING_EXT: {
        CPlatformEvent event = Make(EventType::TextEditing, e.editExt.timestamp);
        // SDL allocates this text and the receiver must free it, so it is freed here once copied;
        // each such SDL event must therefore go through Translate only once.
        if (e.editExt.text) {
            event.text = e.editExt.text;
            SDL_free(e.editExt.text);
        }
        event.editStart = e.editExt.start;
        event.editLength = e.editExt.length;
        return event;
    }
    case SDL_MOUSEMOTION: {
        CPlatformEvent event = Make(EventType::MouseMove, e.motion.timestamp);
        event.x = e.motion.x;
        event.y = e.motion.y;
        event.dx = e.motion.xrel;
        event.dy = e.motion.yrel;
        event.buttons = e.motion.state;
        return event;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        CPlatformEvent event = Make(
            e.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseButtonDown : EventType::MouseButtonUp, e.button.timestamp);
        event.button = e.button.button;
        event.clicks = e.button.clicks;
        event.x = e.button.x;
        event.y = e.button.y;
        event.virtualKey = VirtualKeyFromMouseButton(e.button.button);
        return event;
    }
    case SDL_MOUSEWHEEL: {
        CPlatformEvent event = Make(EventType::MouseWheel, e.wheel.timestamp);
        // A flipped wheel is turned back so the sign always means one physical direction: y = 1
        // with SDL_MOUSEWHEEL_FLIPPED gives wheelY = -1.
        const int sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        event.wheelX = sign * e.wheel.x;
        event.wheelY = sign * e.wheel.y;
        event.preciseX = float(sign) * e.wheel.preciseX;
        event.preciseY = float(sign) * e.wheel.preciseY;
        // The pointer position comes from SDL's mouse state at the moment of translation.
        SDL_GetMouseState(&event.x, &event.y);
        return event;
    }
    case SDL_FINGERDOWN:
        return Finger(EventType::FingerDown, e.tfinger);
    case SDL_FINGERUP:
        return Finger(EventType::FingerUp, e.tfinger);
    case SDL_FINGERMOTION:
        return Finger(EventType::FingerMove, e.tfinger);
    default:
        // Device and pad events, and any other type, go on to TranslateDevice.
        return TranslateDevice(e);
    }
}

std::optional<CPlatformEvent> CSdlEventSource::TranslateWindow(const SDL_Event& e) {
    const SDL_WindowEvent& w = e.window;
    // Starts as None; each handled case sets the type, and window events with no case, such as
    // shown or hidden, give nothing.
    CPlatformEvent event = Make(EventType::None, w.timestamp);
    switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE:
        event.type = EventType::CloseRequest;
        break;
    case SDL_WINDOWEVENT_MOVED:
        event.type = EventType::WindowMoved;
        event.x = w.data1;
        event.y = w.data2;
        break;
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Both carry the new size in data1 and data2 but stay distinct: SDL sends SIZE_CHANGED for
        // every size change, and RESIZED only for changes made by the system or user, always after
        // a SIZE_CHANGED.
        event.type = w.event == SDL_WINDOWEVENT_RESIZED ? EventType::WindowResized : EventType::SizeChanged;
        event.width = w.data1;
        event.height = w.data2;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        event.type = EventType::Minimized;
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        event.type = EventType::Maximized;
        break;
    case SDL_WINDOWEVENT_RESTORED:
        event.type = EventType::Restored;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        event.type = EventType::FocusGained;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        event.type = EventType::FocusLost;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        event.type = EventType::Exposed;
        break;
    case SDL_WINDOWEVENT_ENTER:
        event.type = EventType::MouseEnter;
        break;
    case SDL_WINDOWEVENT_LEAVE:
        event.type = EventType::MouseLeave;
        break;
    default:
        return std::nullopt;
    }
    return event;
}

// Mapped game controllers report through the controller events; the joystick events of the same device are
// dropped, except hats, which the controller layer folds into buttons.
std::optional<CPlatformEvent> CSdlEventSource::TranslateDevice(const SDL_Event& e) {
    switch (e.type) {
    case SDL_JOYDEVICEADDED: {
        // For an added device, which is a device index; the instance id read from the opened
        // device keys the maps and is what later events of that device carry.
        const int index = e.jdevice.which;
        int instance = -1;
        // A device with a controller mapping is opened only as a controller, so it lands in
        // exactly one of the two maps.
        if (SDL_IsGameController(index)) {
            if (SDL_GameController* controller = SDL_GameControllerOpen(index)) {
                instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
                m_controllers[instance] = controller;
            }
        } else if (SDL_Joystick* joystick = SDL_JoystickOpen(index)) {
            instance = SDL_JoystickInstanceID(joystick);
            m_joysticks[instance] = joystick;
        }
        if (instance < 0)
            return std::nullopt;
        CPlatformEvent event = Make(EventType::ControllerAdded, e.jdevice.timestamp);
        event.device = instance;
        event.mapped = IsController(instance);
        return event;
    }
    case SDL_JOYDEVICEREMOVED: {
        // For a removed device, which is already the instance id.
        const int instance = e.jdevice.which;
        if (auto it = m_controllers.find(instance); it != m_controllers.end()) {
            SDL_GameControllerClose(it->second);
            m_controllers.erase(it);
        } else if (auto jt = m_joysticks.find(instance); jt != m_joysticks.end()) {
            SDL_JoystickClose(jt->second);
            m_joysticks.erase(jt);
        } else {
            return std::nullopt;
        }
        CPlatformEvent event = Make(EventType::ControllerRemoved, e.jdevice.timestamp);
        event.device = instance;
        return event;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        CPlatformEvent event =
            Make(e.type == SDL_CONTROLLERBUTTONDOWN ? EventType::ControllerButtonDown : EventType::ControllerButtonUp,
                 e.cbutton.timestamp);
        event.device = e.cbutton.which;
        event.button = e.cbutton.button;
        event.mapped = true;
        // Directional buttons also carry a hat angle built from the pad's whole directional state;
        // this relies on SDL numbering DPAD_UP through DPAD_RIGHT contiguously.
        if (e.cbutton.button >= SDL_CONTROLLER_BUTTON_DPAD_UP && e.cbutton.button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT)
            FillDirectionalPad(event, e.cbutton.which);
        return event;
    }
    case SDL_CONTROLLERAXISMOTION: {
        CPlatformEvent event = Make(EventType::ControllerAxis, e.caxis.timestamp);
        event.device = e.caxis.which;
        event.axis = e.caxis.axis;
        // value stays SDL's raw -32768..32767, while padAxisValue is the same reading scaled to
        // -1000..1000.
        event.value = e.caxis.value;
        event.mapped = true;
        event.padAxis = PadAxisFromControllerAxis(e.caxis.axis);
        event.padAxisValue = PadAxisValueFromSdl(e.caxis.value);
        return event;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
        // Joystick events of a mapped controller are dropped, because the same press also arrives
        // as a controller event.
        if (IsController(e.jbutton.which))
            return std::nullopt;
        CPlatformEvent event =
            Make(e.type == SDL_JOYBUTTONDOWN ? EventType::ControllerButtonDown : EventType::ControllerButtonUp,
                 e.jbutton.timestamp);
        event.device = e.jbutton.which;
        event.button = e.jbutton.button;
        return event;
    }
    case SDL_JOYAXISMOTION: {
        if (IsController(e.jaxis.which))
            return std::nullopt;
        CPlatformEvent event = Make(EventType::ControllerAxis, e.jaxis.timestamp);
        event.device = e.jaxis.which;
        event.axis = e.jaxis.axis;
        event.value = e.jaxis.value;
        // A joystick without a mapping reports its axes in the pad's own order: X, Y, Z, Rx, Ry, Rz, two sliders.
        event.padAxis = e.jaxis.axis < 8 ? e.jaxis.axis : -1;
        event.padAxisValue = PadAxisValueFromSdl(e.jaxis.value);
        return event;
    }
    case SDL_JOYHATMOTION: {
        CPlatformEvent event = Make(EventType::ControllerHat, e.jhat.timestamp);
        event.device = e.jhat.which;
        event.axis = e.jhat.hat;
        event.value = e.jhat.value;
        event.mapped = IsController(e.jhat.which);
        // A mapped controller reports its directional pad as buttons too; the hat would count it twice.
        event.hatChanged = !event.mapped;
        event.hatAngle = HatAngleFromSdlHat(e.jhat.value);
        return event;
    }
    default:
        return std::nullopt;
    }
}

} // namespace velmora
