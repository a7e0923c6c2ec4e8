// SDL keys, buttons, wheel and controller mapped to key indexes (pure functions, no display needed).
#include "platform/sdl2/SdlKeyMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

TEST(SdlKeyMap, KeysMapToVirtualKeyCodes) {
    struct Case {
        SDL_Keycode keycode;
        int scancode;
        int virtualKey;
    };
    // Letters follow the keycode, not the physical key, so SDLK_q on the A scancode still gives
    // 81. Keypad Enter shares 13 with Return, and left and right modifiers get separate codes.
    // Anything without an entry gives 0, including scancodes below 0 or past SDL_NUM_SCANCODES.
    const std::vector<Case> cases{
        {SDLK_a, SDL_SCANCODE_A, 65},
        {SDLK_z, SDL_SCANCODE_Z, 90},
        {SDLK_a, SDL_SCANCODE_Q, 65}, // AZERTY: the key labelled A is A wherever it sits
        {SDLK_q, SDL_SCANCODE_A, 81},
        {SDLK_0, SDL_SCANCODE_0, 48},
        {SDLK_9, SDL_SCANCODE_9, 57},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
        {SDLK_TAB, SDL_SCANCODE_TAB, 9},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
        {SDLK_UP, SDL_SCANCODE_UP, 38},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
        {SDLK_F1, SDL_SCANCODE_F1, 112},
        {SDLK_F5, SDL_SCANCODE_F5, 116},
        {SDLK_F12, SDL_SCANCODE_F12, 123},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0xA0},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0xA1},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0xA2},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0xA3},
        {SDLK_LALT, SDL_SCANCODE_LALT, 0xA4},
        {SDLK_RALT, SDL_SCANCODE_RALT, 0xA5},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 0x60},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, 0x69},
        {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0x6A},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0x6B},
        {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0x6D},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0x6E},
        {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0x6F},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0x21},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0x22},
        {SDLK_HOME, SDL_SCANCODE_HOME, 0x24},
        {SDLK_END, SDL_SCANCODE_END, 0x23},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, 0x2D},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 0x2E},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0xBA},
        {SDLK_COMMA, SDL_SCANCODE_COMMA, 0xBC},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 0xBD},
        {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 0xBE},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, 0xBF},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0xC0},
        {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0xDB},
        {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 0xDC},
        {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 0xDD},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0xDE},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
        {SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, 0}, // no virtual-key code in the table
        {SDLK_UNKNOWN, -5, 0},
        {SDLK_UNKNOWN, SDL_NUM_SCANCODES + 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromSdl(c.keycode, c.scancode), c.virtualKey) << "scancode " << c.scancode;
}

TEST(SdlKeyMap, MouseButtonsAndWheel) {
    // Left, right and middle give 1, 2 and 4, the X buttons 5 and 6, and any other button number
    // gives 0.
    EXPECT_EQ(VirtualKeyFromMouseButton(SDL_BUTTON_LEFT), 1);
    EXPECT_EQ(VirtualKeyFromMouseButton(SDL_BUTTON_RIGHT), 2);
    EXPECT_EQ(VirtualKeyFromMouseButton(SDL_BUTTON_MIDDLE), 4);
    EXPECT_EQ(VirtualKeyFromMouseButton(SDL_BUTTON_X1), 5);
    EXPECT_EQ(VirtualKeyFromMouseButton(SDL_BUTTON_X2), 6);
    EXPECT_EQ(VirtualKeyFromMouseButton(9), 0);

    struct Case {
        int y;
        Uint32 direction;
        int notches;
    };
    // A wheel step becomes one notch whatever its size, so 3 gives 1 and -7 gives -1. The flipped
    // direction reverses the sign, and 0 stays 0.
    for (const Case& c :
         {Case{1, SDL_MOUSEWHEEL_NORMAL, 1}, Case{3, SDL_MOUSEWHEEL_NORMAL, 1}, Case{-1, SDL_MOUSEWHEEL_NORMAL, -1},
          Case{-7, SDL_MOUSEWHEEL_NORMAL, -1}, Case{0, SDL_MOUSEWHEEL_NORMAL, 0}, Case{1, SDL_MOUSEWHEEL_FLIPPED, -1},
          Case{-2, SDL_MOUSEWHEEL_FLIPPED, 1}})
        EXPECT_EQ(WheelNotchesFromSdl(c.y, c.direction), c.notches) << c.y << " " << c.direction;
}

TEST(SdlKeyMap, ControllerButtonsAxesAndHats) {
    // Controller buttons sit at 256 plus the button index, reaching 287 at index 31. Index 32 and
    // the invalid button give 0.
    EXPECT_EQ(PadKeyFromControllerButton(SDL_CONTROLLER_BUTTON_A), 256);
    EXPECT_EQ(PadKeyFromControllerButton(SDL_CONTROLLER_BUTTON_START), 256 + 6);
    EXPECT_EQ(PadKeyFromControllerButton(SDL_CONTROLLER_BUTTON_TOUCHPAD), 256 + 20);
    EXPECT_EQ(PadKeyFromControllerButton(31), 287);
    EXPECT_EQ(PadKeyFromControllerButton(32), 0);
    EXPECT_EQ(PadKeyFromControllerButton(SDL_CONTROLLER_BUTTON_INVALID), 0);

    // Axes are renumbered as left x, left y, left trigger, right x, right y, right trigger, 0 to
    // 5. SDL itself lists both triggers after the two sticks. The invalid axis gives -1.
    EXPECT_EQ(PadAxisFromControllerAxis(SDL_CONTROLLER_AXIS_LEFTX), 0);
    EXPECT_EQ(PadAxisFromControllerAxis(SDL_CONTROLLER_AXIS_LEFTY), 1);
    EXPECT_EQ(PadAxisFromControllerAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), 2);
    EXPECT_EQ(PadAxisFromControllerAxis(SDL_CONTROLLER_AXIS_RIGHTX), 3);
    EXPECT_EQ(PadAxisFromControllerAxis(SDL_CONTROLLER_AXIS_RIGHTY), 4);
    EXPECT_EQ(PadAxisFromControllerAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 5);
    EXPECT_EQ(PadAxisFromControllerAxis(SDL_CONTROLLER_AXIS_INVALID), -1);

    struct AxisCase {
        Sint16 value;
        int scaled;
    };
    // Axis values scale to the range -1000..1000 and fractions are dropped. For example, 16350
    // comes to about 498.9 and gives 498, while 16384 gives 500.
    for (const AxisCase& c : {AxisCase{0, 0}, AxisCase{32767, 1000}, AxisCase{-32768, -1000}, AxisCase{16384, 500},
                              AxisCase{16350, 498}, AxisCase{-16384, -500}})
        EXPECT_EQ(PadAxisValueFromSdl(c.value), c.scaled) << c.value;

    struct HatCase {
        Uint8 hat;
        int angle;
    };
    // Hat positions become angles in hundredths of a degree, clockwise from up. The centred hat
    // gives -1.
    for (const HatCase& c :
         {HatCase{SDL_HAT_CENTERED, -1}, HatCase{SDL_HAT_UP, 0}, HatCase{SDL_HAT_RIGHTUP, 4500},
          HatCase{SDL_HAT_RIGHT, 9000}, HatCase{SDL_HAT_RIGHTDOWN, 13500}, HatCase{SDL_HAT_DOWN, 18000},
          HatCase{SDL_HAT_LEFTDOWN, 22500}, HatCase{SDL_HAT_LEFT, 27000}, HatCase{SDL_HAT_LEFTUP, 31500}})
        EXPECT_EQ(HatAngleFromSdlHat(c.hat), c.angle) << int(c.hat);
    EXPECT_EQ(HatAngleFromDirections(true, false, true, false), -1); // opposite directions cancel
    // The first and third flags cancel, so only the second remains, giving 9000, to the right.
    EXPECT_EQ(HatAngleFromDirections(true, true, true, false), 9000);
}

} // namespace
} // namespace velmora
