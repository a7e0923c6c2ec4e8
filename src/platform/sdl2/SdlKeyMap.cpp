// SDL's keys, mouse buttons, wheel and game controller mapped to the engine's key indexes (Windows virtual-key codes,
// wheel keys 136/137, pad inputs 256..319). Pure functions: they need no display or device.
#include "platform/sdl2/SdlKeyMap.h"

#include <algorithm>
#include <array>

namespace velmora {
namespace {

// One row of the scancode table: an SDL scancode and the Windows virtual-key code it maps to.
struct CScancodeKey {
    SDL_Scancode scancode;
    int virtualKey;
};

// Keys without a virtual-key code are absent. Letters are handled by keycode first (layout-aware).
// clang-format off
constexpr CScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_A, 0x41}, {SDL_SCANCODE_B, 0x42}, {SDL_SCANCODE_C, 0x43}, {SDL_SCANCODE_D, 0x44},
    {SDL_SCANCODE_E, 0x45}, {SDL_SCANCODE_F, 0x46}, {SDL_SCANCODE_G, 0x47}, {SDL_SCANCODE_H, 0x48},
    {SDL_SCANCODE_I, 0x49}, {SDL_SCANCODE_J, 0x4A}, {SDL_SCANCODE_K, 0x4B}, {SDL_SCANCODE_L, 0x4C},
    {SDL_SCANCODE_M, 0x4D}, {SDL_SCANCODE_N, 0x4E}, {SDL_SCANCODE_O, 0x4F}, {SDL_SCANCODE_P, 0x50},
    {SDL_SCANCODE_Q, 0x51}, {SDL_SCANCODE_R, 0x52}, {SDL_SCANCODE_S, 0x53}, {SDL_SCANCODE_T, 0x54},
    {SDL_SCANCODE_U, 0x55}, {SDL_SCANCODE_V, 0x56}, {SDL_SCANCODE_W, 0x57}, {SDL_SCANCODE_X, 0x58},
    {SDL_SCANCODE_Y, 0x59}, {SDL_SCANCODE_Z, 0x5A}, {SDL_SCANCODE_1, 0x31}, {SDL_SCANCODE_2, 0x32},
    {SDL_SCANCODE_3, 0x33}, {SDL_SCANCODE_4, 0x34}, {SDL_SCANCODE_5, 0x35}, {SDL_SCANCODE_6, 0x36},
    {SDL_SCANCODE_7, 0x37}, {SDL_SCANCODE_8, 0x38}, {SDL_SCANCODE_9, 0x39}, {SDL_SCANCODE_0, 0x30},
    {SDL_SCANCODE_RETURN, 0x0D}, {SDL_SCANCODE_RETURN2, 0x0D}, {SDL_SCANCODE_ESCAPE, 0x1B},
    {SDL_SCANCODE_BACKSPACE, 0x08}, {SDL_SCANCODE_TAB, 0x09}, {SDL_SCANCODE_SPACE, 0x20}, {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_EQUALS, 0xBB}, {SDL_SCANCODE_LEFTBRACKET, 0xDB}, {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_BACKSLASH, 0xDC}, {SDL_SCANCODE_NONUSHASH, 0xDC}, {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_APOSTROPHE, 0xDE}, {SDL_SCANCODE_GRAVE, 0xC0}, {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_PERIOD, 0xBE}, {SDL_SCANCODE_SLASH, 0xBF}, {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    {SDL_SCANCODE_INTERNATIONAL1, 0xE2}, {SDL_SCANCODE_INTERNATIONAL3, 0xDC}, {SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_F1, 0x70}, {SDL_SCANCODE_F2, 0x71}, {SDL_SCANCODE_F3, 0x72}, {SDL_SCANCODE_F4, 0x73},
    {SDL_SCANCODE_F5, 0x74}, {SDL_SCANCODE_F6, 0x75}, {SDL_SCANCODE_F7, 0x76}, {SDL_SCANCODE_F8, 0x77},
    {SDL_SCANCODE_F9, 0x78}, {SDL_SCANCODE_F10, 0x79}, {SDL_SCANCODE_F11, 0x7A}, {SDL_SCANCODE_F12, 0x7B},
    {SDL_SCANCODE_F13, 0x7C}, {SDL_SCANCODE_F14, 0x7D}, {SDL_SCANCODE_F15, 0x7E}, {SDL_SCANCODE_F16, 0x7F},
    {SDL_SCANCODE_F17, 0x80}, {SDL_SCANCODE_F18, 0x81}, {SDL_SCANCODE_F19, 0x82}, {SDL_SCANCODE_F20, 0x83},
    {SDL_SCANCODE_F21, 0x84}, {SDL_SCANCODE_F22, 0x85}, {SDL_SCANCODE_F23, 0x86}, {SDL_SCANCODE_F24, 0x87},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C}, {SDL_SCANCODE_SCROLLLOCK, 0x91}, {SDL_SCANCODE_PAUSE, 0x13},
    {SDL_SCANCODE_INSERT, 0x2D}, {SDL_SCANCODE_HOME, 0x24}, {SDL_SCANCODE_PAGEUP, 0x21}, {SDL_SCANCODE_DELETE, 0x2E},
    {SDL_SCANCODE_END, 0x23}, {SDL_SCANCODE_PAGEDOWN, 0x22}, {SDL_SCANCODE_RIGHT, 0x27}, {SDL_SCANCODE_LEFT, 0x25},
    {SDL_SCANCODE_DOWN, 0x28}, {SDL_SCANCODE_UP, 0x26}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F}, {SDL_SCANCODE_KP_MULTIPLY, 0x6A}, {SDL_SCANCODE_KP_MINUS, 0x6D},
    {SDL_SCANCODE_KP_PLUS, 0x6B}, {SDL_SCANCODE_KP_ENTER, 0x0D}, {SDL_SCANCODE_KP_1, 0x61}, {SDL_SCANCODE_KP_2, 0x62},
    {SDL_SCANCODE_KP_3, 0x63}, {SDL_SCANCODE_KP_4, 0x64}, {SDL_SCANCODE_KP_5, 0x65}, {SDL_SCANCODE_KP_6, 0x66},
    {SDL_SCANCODE_KP_7, 0x67}, {SDL_SCANCODE_KP_8, 0x68}, {SDL_SCANCODE_KP_9, 0x69}, {SDL_SCANCODE_KP_0, 0x60},
    {SDL_SCANCODE_KP_PERIOD, 0x6E}, {SDL_SCANCODE_KP_COMMA, 0x6C}, {SDL_SCANCODE_CLEAR, 0x0C},
    {SDL_SCANCODE_APPLICATION, 0x5D}, {SDL_SCANCODE_HELP, 0x2F}, {SDL_SCANCODE_SELECT, 0x29},
    {SDL_SCANCODE_EXECUTE, 0x2B}, {SDL_SCANCODE_SLEEP, 0x5F}, {SDL_SCANCODE_LCTRL, 0xA2}, {SDL_SCANCODE_LSHIFT, 0xA0},
    {SDL_SCANCODE_LALT, 0xA4}, {SDL_SCANCODE_LGUI, 0x5B}, {SDL_SCANCODE_RCTRL, 0xA3}, {SDL_SCANCODE_RSHIFT, 0xA1},
    {SDL_SCANCODE_RALT, 0xA5}, {SDL_SCANCODE_RGUI, 0x5C}, {SDL_SCANCODE_LANG1, 0x15}, {SDL_SCANCODE_LANG2, 0x19},
};
// clang-format on

const std::array<int, SDL_NUM_SCANCODES>& ScancodeTable() {
    // Built once, on the first call, from kScancodeKeys into a table indexed by scancode; unlisted
    // scancodes stay 0, the same value VirtualKeyFromSdl gives for out-of-range ones.
    static const std::array<int, SDL_NUM_SCANCODES> table = [] {
        std::array<int, SDL_NUM_SCANCODES> built{};
        // Several scancodes may share one code, e.g. both return keys and keypad enter give 0x0D.
        for (const CScancodeKey& entry : kScancodeKeys)
            built[entry.scancode] = entry.virtualKey;
        return built;
    }();
    return table;
}

} // namespace

int VirtualKeyFromSdl(SDL_Keycode keycode, int scancode) {
    // Letters go by keycode, so the key that types a letter on the active layout gives that
    // letter: SDLK_q gives 'A' + 16 = 0x51 wherever that key sits. Other keys go by the physical
    // scancode.
    if (keycode >= SDLK_a && keycode <= SDLK_z)
        return 'A' + (keycode - SDLK_a);
    // Scancodes outside the table give 0 instead of reading past its end.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    return ScancodeTable()[scancode];
}

int VirtualKeyFromMouseButton(int sdlButton) {
    // SDL's left, right, middle, X1 and X2 buttons become 1, 2, 4, 5 and 6; other buttons give 0.
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 4;
    case SDL_BUTTON_X1:
        return 5;
    case SDL_BUTTON_X2:
        return 6;
    default:
        return 0;
    }
}

// Reduces any wheel amount to a single notch of its sign after undoing a flip: y = 3 flipped gives
// -1, and 0 gives 0.
int WheelNotchesFromSdl(int y, Uint32 direction) {
    if (direction == SDL_MOUSEWHEEL_FLIPPED)
        y = -y;
    return y > 0 ? 1 : (y < 0 ? -1 : 0);
}

int PadKeyFromControllerButton(int sdlButton) {
    // Buttons 0..31 become keys 256..287, e.g. SDL button 0 gives 256; anything else gives 0.
    return sdlButton >= 0 && sdlButton < 32 ? 256 + sdlButton : 0;
}

int PadAxisFromControllerAxis(int sdlAxis) {
    // The triggers sit between the sticks: left X, left Y, left trigger, right X, right Y and
    // right trigger become 0..5; other axes give -1.
    switch (sdlAxis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
        return 0;
    case SDL_CONTROLLER_AXIS_LEFTY:
        return 1;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        return 2;
    case SDL_CONTROLLER_AXIS_RIGHTX:
        return 3;
    case SDL_CONTROLLER_AXIS_RIGHTY:
        return 4;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        return 5;
    default:
        return -1;
    }
}

int PadAxisValueFromSdl(Sint16 value) {
    // Multiplying before dividing keeps precision and still fits in an int: 16384 gives 16384000 /
    // 32767 = 500, and -32768 gives -1000 because the exact -1000.03 truncates toward zero.
    const int scaled = static_cast<int>(value) * 1000 / 32767;
    return std::clamp(scaled, -1000, 1000);
}

int HatAngleFromSdlHat(Uint8 hat) {
    // Each hat bit is read on its own, so SDL_HAT_RIGHTUP, which sets both bits, counts as up and
    // right and gives angle 4500.
    return HatAngleFromDirections((hat & SDL_HAT_UP) != 0, (hat & SDL_HAT_RIGHT) != 0, (hat & SDL_HAT_DOWN) != 0,
                                  (hat & SDL_HAT_LEFT) != 0);
}

int HatAngleFromDirections(bool up, bool right, bool down, bool left) {
    // Opposite directions cancel, so up and down together give vertical 0; down counts +1, so the
    // rows run up, middle, down.
    const int vertical = (down ? 1 : 0) - (up ? 1 : 0);
    const int horizontal = (right ? 1 : 0) - (left ? 1 : 0);
    // Indexed by [vertical + 1][horizontal + 1]: up row, middle row, down row.
    static constexpr int kAngles[3][3] = {{31500, 0, 4500}, {27000, -1, 9000}, {22500, 18000, 13500}};
    // Angles are hundredths of a degree clockwise from up, in steps of 4500, and -1 when centred:
    // down with left gives kAngles[2][0] = 22500.
    return kAngles[vertical + 1][horizontal + 1];
}

} // namespace velmora
