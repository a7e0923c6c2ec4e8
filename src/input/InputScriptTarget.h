// Applies scripted input straight to the input and touch objects (the headless backend's way; SDL pushes events).
#pragma once

#include "input/ScriptedInput.h"

#include <cstdint>

namespace velmora {

class CInput;
class CMultiTouchBase;

class CInputScriptTarget : public IScriptedInputTarget {
public:
    // touch may be null: touch events are then dropped. The client size decides whether a moved mouse is inside.
    CInputScriptTarget(CInput& input, CMultiTouchBase* touch, int clientWidth, int clientHeight);

    // The time stamp given to touch events of the frame being applied.
    void SetTime(std::uint32_t now) { m_now = now; }
    bool IsQuitRequested() const { return m_quit; }

    void OnScriptKey(int key, bool down) override;
    void OnScriptMouseMove(int x, int y) override;
    void OnScriptWheel(int notches) override;
    void OnScriptTouch(ETouchPhase phase, int id, int x, int y) override;
    void OnScriptQuit() override { m_quit = true; }

private:
    CInput& m_input;
    CMultiTouchBase* m_touch;
    int m_clientWidth;
    int m_clientHeight;
    std::uint32_t m_now = 0;
    bool m_quit = false;
};

} // namespace velmora
