// The engine assembly.
#include "app/EngineAssembly.h"

#include "app/EngineDisplay.h"
#include "app/EngineInput.h"
#include "app/PendingServices.h"
#include "app/WindowEngineHost.h"
#include "platform/Platform.h"
#include "script/TagRegistration.h"
#include "script/Velmora.h"
#include "text/FontVarOperation.h"
#include "text/MessageLayers.h"

namespace velmora {

namespace {

constexpr std::uint32_t kFixedSeed = 1;

} // namespace

std::unique_ptr<CEngineAssembly> CEngineAssembly::Create(IPlatform& platform, IPlatformWindow& window,
                                                         CMainWindow* mainWindow, const CAssemblyOptions& options) {
    std::unique_ptr<CEngineAssembly> assembly(new CEngineAssembly());
    assembly->m_engine = std::make_unique<CVelmora>();
    CVelmora& engine = *assembly->m_engine;
    if (options.fixedClock)
        engine.SeedRandom(kFixedSeed);
    assembly->m_host = std::make_unique<CWindowEngineHost>(platform, window, mainWindow);
    engine.SetHost(assembly->m_host.get());
    assembly->m_display = CEngineDisplay::Create(engine, window, options.stage);
    if (!assembly->m_display)
        return nullptr;
    CEngineDisplay& display = *assembly->m_display;
    assembly->m_messages = std::make_unique<CMessageLayers>(engine.TagContext(), display.Stage(), display.Tweens());
    engine.SetMessages(assembly->m_messages.get());
    const CWindowSize client = window.ClientSize();
    assembly->m_input = std::make_unique<CEngineInput>(engine, client.width, client.height);
    assembly->m_input->SetStage(&display.Stage());
    assembly->RegisterTags();
    return assembly;
}

CEngineAssembly::~CEngineAssembly() {
    if (!m_engine)
        return;
    // The services unhook themselves as they go; the message layers are hooked here, so they are unhooked here.
    m_engine->SetHost(nullptr);
    m_engine->SetMessages(nullptr);
    m_input.reset();
    m_messages.reset();
    m_display.reset();
    m_host.reset();
}

void CEngineAssembly::RegisterTags() {
    CVelmora& engine = *m_engine;
    const CTagContext context = engine.TagContext();
    RegisterEngineTags(engine);
    m_display->LayerTags().Register();
    m_display->ScreenTags().Register();
    RegisterFontVarOperation(context);
    m_messages->Register();
    RegisterInputTags(context, *m_input);
    RegisterPendingVarOperations(context);
}

} // namespace velmora
