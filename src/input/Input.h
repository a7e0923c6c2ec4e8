// The process input object: physical keyboard, mouse, wheel and game pad fed in by the window layer, read once per
// frame.
#pragma once

#include "input/InputBase.h"

#include <array>
#include <cstdint>

namespace velmora {

// The window layer reports device events through the Set/Add operations below as they arrive; Update turns the
// devices' current state into key states once per frame. Nothing here depends on a particular backend.
class CInput : public CInputBase {
public:
    static constexpr int kAxisThreshold = 500; // on the -1000..1000 axis range
    static constexpr int kHatCentred = -1;

    void Update(std::uint32_t now) override;
    void Reset() override;

    // Without focus every key answers false; keys 1 and 2 also while the mouse is outside the client area.
    bool IsPush(int key) override;
    bool IsDown(int key) override;
    bool IsDownEdge(int key) override;
    bool IsUpEdge(int key) override;

    bool IsMouseInRect(const TInputRect<float>& rect) override;
    bool IsMouseInClient() override;
    TInputPoint<float> GetMousePoint() override;
    TInputPoint<int> GetMousePointInt() override;
    // Also moves the device's cursor, so the point stays until the mouse really moves.
    void SetMousePoint(TInputPoint<int> clientPoint) override;

    // Device state, as reported by the window layer.
    void SetKeyDown(int virtualKey, bool down);
    void SetMouse(int x, int y, bool inside);
    void SetClientSize(int width, int height);
    // Any non-zero number of notches is one wheel key, however fine the wheel's resolution.
    void AddWheel(int notches);
    void SetFocus(bool focused) { m_focused = focused; }
    bool HasFocus() const { return m_focused; }
    // When the system swaps the buttons, key 1 reads the physical right button and key 2 the left.
    void SetButtonsSwapped(bool swapped) { m_buttonsSwapped = swapped; }
    void SetPadConnected(bool connected);
    bool IsPadConnected() const { return m_padConnected; }
    void SetPadButton(int button, bool down);
    void SetPadAxis(int axis, int value); // axis 0..7 = X, Y, Z, Rx, Ry, Rz, slider 0, slider 1; value -1000..1000
    void SetPadHat(int hat, int angle);   // hundredths of a degree clockwise from up, or kHatCentred

    int GetPadState(int key) const;

private:
    using KeyFlags = std::array<bool, kVirtualKeyCount>;
    // Whether the key is set in the table; generic modifiers read both sides, mouse buttons follow the swap.
    bool IsDownIn(const KeyFlags& keys, int key) const;
    bool IsPadInputDown(int padIndex) const;
    bool Answers(int key) const;
    // A wheel key that answered is consumed, so one notch answers once.
    bool Consume(int key, bool answer);
    void ReadMouse();

    KeyFlags m_keysDown{};
    KeyFlags m_keysPressed{}; // went down since the last update, even if already up again
    bool m_focused = true;
    bool m_buttonsSwapped = false;
    int m_mouseX = -1;
    int m_mouseY = -1;
    bool m_mouseInside = false;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    bool m_mouseRead = false;

    bool m_padConnected = false;
    std::array<bool, kPadButtonCount> m_padButtons{};
    std::array<bool, kPadButtonCount> m_padButtonsPressed{}; // as m_keysPressed
    std::array<int, kPadAxisCount> m_padAxes{};
    std::array<int, kPadHatCount> m_padHats{kHatCentred, kHatCentred, kHatCentred, kHatCentred};
    std::array<std::uint8_t, kPadInputCount> m_padStates{};
    std::array<std::uint32_t, kPadInputCount> m_padPressTimes{};
};

} // namespace velmora
