// Scripted input for a windowed run: each event is posted into the window's event queue as the platform event a
// real device would give, so it travels the same way as the player's input.
#pragma once

#include "input/ScriptedInput.h"

namespace velmora {

class IPlatformWindow;

class CPlatformScriptTarget : public IScriptedInputTarget {
public:
    // clientWidth x clientHeight: the client area that finger points are normalised to. Buttons pressed before the
    // first move are pressed in its centre.
    CPlatformScriptTarget(IPlatformWindow& window, int clientWidth, int clientHeight)
        : m_window(window), m_clientWidth(clientWidth), m_clientHeight(clientHeight), m_mouseX(clientWidth / 2),
          m_mouseY(clientHeight / 2) {}

    // True after the window refused an event (the backend cannot queue events).
    bool Failed() const { return m_failed; }

    void OnScriptKey(int key, bool down) override;
    void OnScriptMouseMove(int x, int y) override;
    void OnScriptWheel(int notches) override;
    void OnScriptTouch(ETouchPhase phase, int id, int x, int y) override;
    void OnScriptQuit() override;
    void OnScriptText(const std::string& utf8) override;
    void OnScriptCompose(const std::string& utf8, int cursor) override;

private:
    void Post(const struct CPlatformEvent& event);

    IPlatformWindow& m_window;
    int m_clientWidth;
    int m_clientHeight;
    bool m_padAdded = false;
    int m_mouseX;
    int m_mouseY;
    bool m_failed = false;
};

} // namespace velmora
