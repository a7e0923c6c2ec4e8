// The process input object: physical keyboard, mouse, wheel and game pad fed in by the window layer, read once per
// frame.
#include "input/Input.h"

namespace velmora {
namespace {

// Key offsets (from key 288) of the minus and plus direction of each axis; keep in the order of SetPadAxis.
constexpr std::array<std::array<int, 2>, kPadAxisCount> kAxisKeys{{
    {0, 2},   // X
    {1, 3},   // Y
    {4, 5},   // Z
    {6, 8},   // Rx
    {7, 9},   // Ry
    {10, 11}, // Rz
    {12, 13}, // slider 0
    {14, 15}, // slider 1
}};

// Update never steps wheel keys: AddWheel sets them to Pressed and Consume puts them back to Up.
bool IsWheelKey(int key) {
    return key == kKeyWheelUp || key == kKeyWheelDown;
}

bool IsMouseButtonKey(int key) {
    return key == kKeyLeftButton || key == kKeyRightButton;
}

// Direction 0 left, 1 up, 2 right, 3 down of a hat angle in hundredths of a degree.
int HatDirection(int angle) {
    // Each direction spans 90 degrees centred on its axis: 0 is up, 9000 right, 18000 down, 27000
    // left, so 4500 is right and 4499 up; angles outside 0..35999 give -1.
    if (angle >= 22500 && angle <= 31499)
        return 0;
    if ((angle >= 31500 && angle <= 35999) || (angle >= 0 && angle <= 4499))
        return 1;
    if (angle >= 4500 && angle <= 13499)
        return 2;
    if (angle >= 13500 && angle <= 22499)
        return 3;
    return -1;
}

} // namespace

// Injected states are applied first by the base Update, and the keys they drive are skipped below
// so physical state cannot overwrite them. m_mouseRead is cleared so the next mouse query copies
// the point again.
void CInput::Update(std::uint32_t now) {
    CInputBase::Update(now);
    m_mouseRead = false;
    // A press latched since the last update counts as down now even when its release came too, so a click that
    // starts and ends between two frames is seen as a press here and as a release in the next update.
    for (int key = 0; key < kVirtualKeyCount; ++key) {
        if (IsWheelKey(key) || IsHeldByInjection(key) || HasInjectedStates(key))
            continue;
        const bool down = IsDownIn(m_keysDown, key) || IsDownIn(m_keysPressed, key);
        SetState(key, Step(static_cast<std::uint8_t>(GetState(key)), down, PressTime(key), now, GetRepeatDelay()));
    }
    // The latches are cleared only after every key has been stepped, so each press is counted in
    // exactly one update.
    m_keysPressed.fill(false);
    // Pad inputs go through the same Step as keys but keep their own states and press times, since
    // they lie beyond the base key table.
    for (int pad = 0; pad < kPadInputCount; ++pad)
        m_padStates[pad] = Step(m_padStates[pad], IsPadInputDown(pad), m_padPressTimes[pad], now, GetRepeatDelay());
    m_padButtonsPressed.fill(false);
}

void CInput::Reset() {
    CInputBase::Reset();
    m_keysPressed.fill(false);
    m_padButtonsPressed.fill(false);
    m_padStates.fill(kStateUp);
    m_padPressTimes.fill(0);
}

// The swap is applied before the modifier check, so with swapped buttons a query for the left
// button reads the right button's flag.
bool CInput::IsDownIn(const KeyFlags& keys, int key) const {
    if (m_buttonsSwapped && IsMouseButtonKey(key))
        key = key == kKeyLeftButton ? kKeyRightButton : kKeyLeftButton;
    // The generic modifier is down while either side's key is.
    switch (key) {
    case kKeyShift:
        return keys[kKeyShift] || keys[kKeyLeftShift] || keys[kKeyRightShift];
    case kKeyControl:
        return keys[kKeyControl] || keys[kKeyLeftControl] || keys[kKeyRightControl];
    case kKeyAlt:
        return keys[kKeyAlt] || keys[kKeyLeftAlt] || keys[kKeyRightAlt];
    default:
        return keys[key];
    }
}

// Pad inputs are numbered with the buttons first, then 16 axis half-directions, then four
// directions per hat. With kAxisThreshold 500, axisKey 2 (plus X) is down at X >= 500, and hatKey
// 5 is hat 1, direction 1 (up).
bool CInput::IsPadInputDown(int padIndex) const {
    if (!m_padConnected)
        return false;
    if (padIndex < kPadButtonCount)
        return m_padButtons[padIndex] || m_padButtonsPressed[padIndex];
    const int axisKey = padIndex - kPadButtonCount;
    if (axisKey < 16) {
        for (int axis = 0; axis < kPadAxisCount; ++axis) {
            if (kAxisKeys[axis][0] == axisKey)
                return m_padAxes[axis] <= -kAxisThreshold;
            if (kAxisKeys[axis][1] == axisKey)
                return m_padAxes[axis] >= kAxisThreshold;
        }
        return false;
    }
    const int hatKey = axisKey - 16;
    const int angle = m_padHats[hatKey / 4];
    return angle != kHatCentred && HatDirection(angle) == hatKey % 4;
}

// A key outside the pad range reads as Up rather than indexing past m_padStates.
int CInput::GetPadState(int key) const {
    const int pad = key - kKeyPadButtonFirst;
    return pad >= 0 && pad < kPadInputCount ? m_padStates[pad] : static_cast<int>(kStateUp);
}

// Mouse-button keys answer only while the mouse is inside the client area; every other key in
// range answers whenever the window has focus.
bool CInput::Answers(int key) const {
    if (!m_focused || key < 0 || key >= kKeyIndexCount)
        return false;
    return !(IsMouseButtonKey(key) && !m_mouseInside);
}

// Setting the wheel key Up after a true answer makes a second query in the same frame return
// false.
bool CInput::Consume(int key, bool answer) {
    if (answer && IsWheelKey(key))
        SetState(key, kStateUp);
    return answer;
}

// Keys at or past kVirtualKeyCount are pad inputs, read from m_padStates and never consumed.
bool CInput::IsPush(int key) {
    if (!Answers(key))
        return false;
    if (key >= kVirtualKeyCount) {
        const int state = GetPadState(key);
        return state == kStatePressed || state == kStateRepeat;
    }
    return Consume(key, CInputBase::IsPush(key));
}

bool CInput::IsDown(int key) {
    if (!Answers(key))
        return false;
    if (key >= kVirtualKeyCount) {
        const int state = GetPadState(key);
        return state == kStatePressed || state == kStateHeld || state == kStateRepeat;
    }
    return Consume(key, CInputBase::IsDown(key));
}

bool CInput::IsDownEdge(int key) {
    if (!Answers(key))
        return false;
    if (key >= kVirtualKeyCount)
        return GetPadState(key) == kStatePressed;
    return Consume(key, CInputBase::IsDownEdge(key));
}

bool CInput::IsUpEdge(int key) {
    if (!Answers(key))
        return false;
    if (key >= kVirtualKeyCount)
        return GetPadState(key) == kStateReleased;
    return Consume(key, CInputBase::IsUpEdge(key));
}

// The point is copied at most once between updates. Without focus it reads (-1, -1), which the
// base class counts as outside the client area.
void CInput::ReadMouse() {
    if (m_mouseRead)
        return;
    m_mouseRead = true;
    if (m_focused) {
        m_mousePointInt = {m_mouseX, m_mouseY};
        m_mousePoint = ClientToGame(m_mousePointInt);
    } else {
        m_mousePointInt = {-1, -1};
        m_mousePoint = {-1.0f, -1.0f};
    }
}

bool CInput::IsMouseInRect(const TInputRect<float>& rect) {
    ReadMouse();
    return CInputBase::IsMouseInRect(rect);
}

bool CInput::IsMouseInClient() {
    ReadMouse();
    return m_focused && m_mouseInside;
}

TInputPoint<float> CInput::GetMousePoint() {
    ReadMouse();
    return m_mousePoint;
}

TInputPoint<int> CInput::GetMousePointInt() {
    ReadMouse();
    return m_mousePointInt;
}

// A size of zero or less counts as unknown and sets no upper bound. With a client 640 wide, x =
// 640 is outside. m_mouseRead is set so that this frame's queries return the point just set.
void CInput::SetMousePoint(TInputPoint<int> clientPoint) {
    const bool insideKnownClient = (m_clientWidth <= 0 || clientPoint.x < m_clientWidth) &&
                                   (m_clientHeight <= 0 || clientPoint.y < m_clientHeight);
    SetMouse(clientPoint.x, clientPoint.y, clientPoint.x >= 0 && clientPoint.y >= 0 && insideKnownClient);
    CInputBase::SetMousePoint(clientPoint);
    m_mouseRead = true;
}

// The latch keeps a press that is released before the next Update from being lost.
void CInput::SetKeyDown(int virtualKey, bool down) {
    if (!IsVirtualKey(virtualKey))
        return;
    m_keysDown[virtualKey] = down;
    if (down)
        m_keysPressed[virtualKey] = true;
}

void CInput::SetMouse(int x, int y, bool inside) {
    m_mouseX = x;
    m_mouseY = y;
    m_mouseInside = inside;
}

void CInput::SetClientSize(int width, int height) {
    m_clientWidth = width;
    m_clientHeight = height;
}

// Zero notches change nothing; one call sets at most one wheel key, whatever the count.
void CInput::AddWheel(int notches) {
    if (notches > 0)
        SetState(kKeyWheelUp, kStatePressed);
    else if (notches < 0)
        SetState(kKeyWheelDown, kStatePressed);
}

// Clearing every pad input on disconnect lets the next Update step held inputs to Released and
// then Up.
void CInput::SetPadConnected(bool connected) {
    m_padConnected = connected;
    if (!connected) {
        m_padButtons.fill(false);
        m_padButtonsPressed.fill(false);
        m_padAxes.fill(0);
        m_padHats.fill(kHatCentred);
    }
}

// An out-of-range button is ignored; a press also latches, as keys do.
void CInput::SetPadButton(int button, bool down) {
    if (button < 0 || button >= kPadButtonCount)
        return;
    m_padButtons[button] = down;
    if (down)
        m_padButtonsPressed[button] = true;
}

void CInput::SetPadAxis(int axis, int value) {
    if (axis >= 0 && axis < kPadAxisCount)
        m_padAxes[axis] = value;
}

void CInput::SetPadHat(int hat, int angle) {
    if (hat >= 0 && hat < kPadHatCount)
        m_padHats[hat] = angle;
}

} // namespace velmora
