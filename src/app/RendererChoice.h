// Which renderer draws the game: OpenGL where the context is hardware-accelerated or it was asked for, the software
// renderer otherwise and whenever OpenGL cannot start. The choice and its reason make one line for the log.
#pragma once

#include <memory>
#include <string>

namespace velmora {

class IGraphicsRenderer;
class IPlatformWindow;
struct CStageSettings;

struct CRendererChoice {
    std::shared_ptr<IGraphicsRenderer> renderer; // null when not even the software renderer can start
    bool software = true;
    std::string logLine; // "renderer: OpenGL (...)" or "renderer: software (...)"
};

// Whether the window should be made for OpenGL: unless software rendering is asked for, or there is no desktop.
bool WantsOpenGlWindow(const CStageSettings& settings, bool headless);

CRendererChoice ChooseRenderer(IPlatformWindow& window, const CStageSettings& settings);

} // namespace velmora
