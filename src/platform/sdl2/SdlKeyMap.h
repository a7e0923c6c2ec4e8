// SDL's keys, mouse buttons, wheel and game controller mapped to the engine's key indexes (Windows virtual-key codes,
// wheel keys 136/137, pad inputs 256..319). Pure functions: they need no display or device.
#pragma once

#include <SDL.h>

namespace velmora {

// The virtual-key code of a keyboard key, 0 when it has none. Letters follow the keyboard layout (the key labelled
// A is 65); every other key is taken by its position (scancode). Left and right modifiers give their own codes
// (0xA0..0xA5); the input object derives Shift, Ctrl and Alt (16, 17, 18) from them.
int VirtualKeyFromSdl(SDL_Keycode keycode, int scancode);

// SDL_BUTTON_LEFT, RIGHT, MIDDLE, X1, X2 to keys 1, 2, 4, 5, 6; 0 for other buttons.
int VirtualKeyFromMouseButton(int sdlButton);

// +1 for a wheel turned away from the user (key 136), -1 toward the user (key 137), 0 when no whole notch was
// reported. Any non-zero amount is one notch, so high-resolution wheels give one key per reported step.
int WheelNotchesFromSdl(int y, Uint32 direction);

// Key index 256 + button for a game-controller button, 0 when out of the 32 pad buttons.
int PadKeyFromControllerButton(int sdlButton);

// The pad axis (0 X, 1 Y, 2 Z, 3 Rx, 4 Ry, 5 Rz) an SDL game-controller axis stands for, -1 when none: the sticks
// are X/Y and Rx/Ry, the left trigger Z and the right trigger Rz.
int PadAxisFromControllerAxis(int sdlAxis);

// SDL's axis value (-32768..32767) on the -1000..1000 scale the pad thresholds use.
int PadAxisValueFromSdl(Sint16 value);

// Hundredths of a degree clockwise from up for an SDL joystick hat value, -1 when centred.
int HatAngleFromSdlHat(Uint8 hat);

// The same for the four directional-pad buttons of a game controller (opposite directions cancel).
int HatAngleFromDirections(bool up, bool right, bool down, bool left);

} // namespace velmora
