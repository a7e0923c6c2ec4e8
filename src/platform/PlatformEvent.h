// Events delivered by a platform window: one plain struct whose type says which fields are meaningful.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

enum class EventType {
    None,
    Quit,          // the process was asked to end (signal, session end); not cancellable
    CloseRequest,  // the window's close button
    WindowMoved,   // x, y: new outer position
    WindowResized, // width, height: client size changed by the user or the window manager
    SizeChanged,   // width, height: client size changed for any reason, including our own requests
    Minimized,
    Maximized,
    Restored,
    FocusGained,
    FocusLost,
    Exposed,
    DisplayChanged,
    KeyDown,
    KeyUp,
    TextInput,
    TextEditing,
    MouseMove,
    MouseButtonDown,
    MouseButtonUp,
    MouseWheel,
    FingerDown,
    FingerUp,
    FingerMove,
    ControllerButtonDown,
    ControllerButtonUp,
    ControllerAxis,
    ControllerHat,
    ControllerAdded,
    ControllerRemoved,
    MouseEnter, // the mouse came into the client area
    MouseLeave, // the mouse left the client area
};

// Modifier keys held during a key event; a set of bits.
enum KeyModifier : std::uint32_t {
    kModShift = 1u << 0,
    kModCtrl = 1u << 1,
    kModAlt = 1u << 2,
    kModGui = 1u << 3,
    kModCaps = 1u << 4,
    kModNum = 1u << 5,
};

// Key codes are SDL's raw values (USB HID usage scancodes, SDL keycodes); the input layer maps them.
// The few the window itself reacts to are named here; the SDL backend checks them against SDL's headers.
inline constexpr int kScancodeReturn = 40;
inline constexpr int kScancodeF4 = 61;
inline constexpr int kScancodeF10 = 67;
inline constexpr int kScancodeKeypadEnter = 88;
inline constexpr std::int32_t kKeycodeReturn = '\r';
inline constexpr std::int32_t kKeycodeF4 = 61 | (1 << 30);
inline constexpr std::int32_t kKeycodeF10 = 67 | (1 << 30);
inline constexpr std::int32_t kKeycodeKeypadEnter = 88 | (1 << 30);

// Mouse buttons in SDL's numbering.
enum MouseButton : int { kMouseLeft = 1, kMouseMiddle = 2, kMouseRight = 3, kMouseX1 = 4, kMouseX2 = 5 };

struct CPlatformEvent {
    EventType type = EventType::None;
    std::uint64_t timestamp = 0; // milliseconds of the platform clock

    // WindowMoved: x, y. WindowResized, SizeChanged: width, height.
    // Mouse events: x, y in client pixels; MouseMove also dx, dy and the held buttons as a bit set (1 << (button - 1)).
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int dx = 0;
    int dy = 0;

    // KeyDown, KeyUp.
    int scancode = 0;
    std::int32_t keycode = 0;
    std::uint32_t modifiers = 0; // KeyModifier bits
    bool repeat = false;

    // MouseButtonDown/Up: button (MouseButton) and clicks. ControllerButton*: button.
    int button = 0;
    int clicks = 0;
    std::uint32_t buttons = 0;

    // MouseWheel: whole steps and the precise amount, positive up and to the right.
    int wheelX = 0;
    int wheelY = 0;
    float preciseX = 0;
    float preciseY = 0;

    // Finger*: normalised position and motion in 0..1 of the window, pressure.
    std::int64_t touchId = 0;
    std::int64_t fingerId = 0;
    float fx = 0;
    float fy = 0;
    float fdx = 0;
    float fdy = 0;
    float pressure = 0;

    // Controller*: the device's instance id; ControllerAxis: axis and value (-32768..32767);
    // ControllerHat: the hat index in axis and its value (SDL's hat bits: 1 up, 2 right, 4 down, 8 left).
    // mapped: buttons and axes use SDL's game-controller layout; otherwise the raw joystick numbering.
    int device = 0;
    int axis = 0;
    int value = 0;
    bool mapped = false;

    // TextInput, TextEditing: UTF-8 text; TextEditing also the cursor start and selection length.
    std::string text;
    int editStart = 0;
    int editLength = 0;

    // The input layer's forms, filled in by the backend. KeyDown, KeyUp, MouseButtonDown/Up: the virtual-key code
    // (0 when the key has none). ControllerAxis: the pad axis (0 X, 1 Y, 2 Z, 3 Rx, 4 Ry, 5 Rz; -1 none) and its value
    // on -1000..1000. ControllerHat, and the directional-pad buttons of a mapped controller: hatChanged with the
    // hat's angle in hundredths of a degree clockwise from up (-1 centred).
    int virtualKey = 0;
    int padAxis = -1;
    int padAxisValue = 0;
    bool hatChanged = false;
    int hatAngle = -1;

    bool Alt() const { return (modifiers & kModAlt) != 0; }
};

} // namespace velmora
