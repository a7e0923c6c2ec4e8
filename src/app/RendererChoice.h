// Which renderer draws the game: OpenGL where the context is hardware-accelerated or it was asked for, the software
// renderer otherwise and whenever OpenGL cannot start. The choice and its reason make one line for the log.
#pragma once

#include <memory>
#include <string>

namespace velmora {

class CFallbackRenderer;
class IGraphicsRenderer;
class IPlatformWindow;
struct CStageSettings;

struct CRendererChoice {
    std::shared_ptr<IGraphicsRenderer> renderer; // null when not even the software renderer can start
    // The same object as renderer when OpenGL was chosen: it changes to software if OpenGL fails during the game.
    std::shared_ptr<CFallbackRenderer> fallback;
    bool software = true;
    std::string logLine; // "renderer: OpenGL (...)" or "renderer: software (...)"
};

// Whether the window should be made for OpenGL: unless software rendering is asked for, or the automatic choice
// could only end in software (no display, no graphics device).
bool WantsOpenGlWindow(const CStageSettings& settings);

// The log line is empty for a headless run that did not ask for OpenGL: it had nothing to choose.
CRendererChoice ChooseRenderer(IPlatformWindow& window, const CStageSettings& settings);

} // namespace velmora
