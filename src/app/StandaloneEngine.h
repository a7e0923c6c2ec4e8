// An engine assembled on a headless window of its own and never started: tools that read the engine without running
// a game (the checker, the tag list) ask the same engine the game has.
#pragma once

#include "app/EngineAssembly.h"

#include <memory>

namespace velmora {

class CHeadlessPlatform;
class CVelmora;
class IPlatformWindow;

class CStandaloneEngine {
public:
    // The window is width x height (at least 1 x 1); null when the display cannot start on it.
    static std::unique_ptr<CStandaloneEngine> Create(int width, int height, const CStageSettings& stage);
    ~CStandaloneEngine();

    CEngineAssembly& Assembly() { return *m_assembly; }
    CVelmora& Engine() { return m_assembly->Engine(); }

private:
    CStandaloneEngine() = default;

    std::unique_ptr<CHeadlessPlatform> m_platform;
    std::unique_ptr<IPlatformWindow> m_window;
    std::unique_ptr<CEngineAssembly> m_assembly;
};

} // namespace velmora
