// An engine assembled on a headless window of its own.
#include "app/StandaloneEngine.h"

#include "platform/headless/HeadlessPlatform.h"

#include <algorithm>

namespace velmora {

std::unique_ptr<CStandaloneEngine> CStandaloneEngine::Create(int width, int height, const CStageSettings& stage) {
    std::unique_ptr<CStandaloneEngine> engine(new CStandaloneEngine());
    engine->m_platform = std::make_unique<CHeadlessPlatform>();
    // Nothing is shown: a message box of a tag would only be noise on the standard error stream.
    engine->m_platform->HeadlessMessageBox().SetEcho(false);
    CWindowDesc desc;
    desc.clientSize = {std::max(1, width), std::max(1, height)};
    std::string error;
    engine->m_window = engine->m_platform->CreateWindow(desc, error);
    if (!engine->m_window)
        return nullptr;
    CAssemblyOptions options;
    options.stage = stage;
    engine->m_assembly = CEngineAssembly::Create(*engine->m_platform, *engine->m_window, nullptr, options);
    if (!engine->m_assembly)
        return nullptr;
    return engine;
}

// The engine goes before the window it draws in, the window before its platform.
CStandaloneEngine::~CStandaloneEngine() {
    m_assembly.reset();
    m_window.reset();
}

} // namespace velmora
