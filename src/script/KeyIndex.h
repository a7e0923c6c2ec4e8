// Key indexes of the input table (virtual keys, wheel, touch gestures, game pad), the five key states, and the roles
// of the key configuration: what the engine core asks of the input service and the input objects keep.
#pragma once

#include <cstdint>

namespace velmora {

constexpr int kKeyIndexCount = 320;
constexpr int kVirtualKeyCount = 256;

constexpr int kKeyLeftButton = 1;
constexpr int kKeyRightButton = 2;
constexpr int kKeyMiddleButton = 4;
constexpr int kKeyEnter = 13;
constexpr int kKeyShift = 16;
constexpr int kKeyControl = 17;
constexpr int kKeyAlt = 18;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyA = 65;
constexpr int kKeyF5 = 116;
constexpr int kKeyLeftShift = 0xA0;
constexpr int kKeyRightShift = 0xA1;
constexpr int kKeyLeftControl = 0xA2;
constexpr int kKeyRightControl = 0xA3;
constexpr int kKeyLeftAlt = 0xA4;
constexpr int kKeyRightAlt = 0xA5;

constexpr int kKeyWheelUp = 136;
constexpr int kKeyWheelDown = 137;
constexpr int kKeyTwoFingers = 139;
constexpr int kKeyThreeFingers = 140;
constexpr int kKeyLongPress = 143;
constexpr int kKeyFlickUp = 151; // then right, down, left: keep in the order of the flick directions
constexpr int kKeyFlickRight = 152;
constexpr int kKeyFlickDown = 153;
constexpr int kKeyFlickLeft = 154;

constexpr int kPadInputCount = 64;
constexpr int kPadButtonCount = 32;
constexpr int kPadAxisCount = 8; // X, Y, Z, Rx, Ry, Rz, slider 0, slider 1
constexpr int kPadHatCount = 4;
constexpr int kKeyPadButtonFirst = 256;
constexpr int kKeyPadAxisFirst = 288;
constexpr int kKeyPadHatFirst = 304; // four per hat: left, up, right, down

// The per-frame state of one key index.
enum EKeyState : std::uint8_t {
    kStateUp = 0,
    kStatePressed = 1, // down edge this frame
    kStateHeld = 2,
    kStateRepeat = 3,   // held longer than the repeat delay
    kStateReleased = 4, // up edge this frame
};

// The roles of the key configuration the engine asks for; keep in step with the default roles of input/KeyConfig.cpp.
enum EKeyRole : int {
    kRoleAdvance = 0,
    kRoleMenuOpen = 1,
    kRoleMenuLeave = 2,
    kRoleHide = 3,
    kRoleShow = 4,
    kRoleBackLogOpen = 5,
    kRoleBackLogClose = 6,
    kRoleBackLogOlder = 7,
    kRoleBackLogNewer = 8,
    kRoleAutoModeStart = 9,
    kRoleAutoModeStopByClick = 10,
    kRoleAutoModeStop = 11,
    kRoleCommandSkipStart = 12,
    kRoleCommandSkipStop = 13,
    kRoleControlSkip = 14,
    kRoleAvoidShow = 15,
    kRoleAvoidHide = 16,
};

} // namespace velmora
