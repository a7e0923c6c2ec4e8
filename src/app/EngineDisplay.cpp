// The engine's display service on the chosen renderer.
#include "app/EngineDisplay.h"

#include "app/FallbackRenderer.h"
#include "app/RendererChoice.h"
#include "display/AnimationLayer.h"
#include "display/VelmoraLayer.h"
#include "file/VelmoraPackFile.h"
#include "render/ImageLoaders.h"
#include "script/Velmora.h"

namespace velmora {

std::unique_ptr<CEngineDisplay> CEngineDisplay::Create(CVelmora& engine, IPlatformWindow& window,
                                                       const CStageSettings& settings) {
    CRendererChoice choice = ChooseRenderer(window, settings);
    if (!choice.renderer)
        return nullptr;
    auto display = std::unique_ptr<CEngineDisplay>(
        new CEngineDisplay(engine, std::move(choice.renderer), choice.software, settings));
    display->m_rendererLine = std::move(choice.logLine);
    if (choice.fallback) {
        CEngineDisplay* target = display.get();
        choice.fallback->SetSwitchHandler(
            [target](const std::string& line, bool frameLost) { target->OnSwitchToSoftware(line, frameLost); });
        display->m_fallback = std::move(choice.fallback);
    }
    return display;
}

void CEngineDisplay::Draw() {
    m_stage->DrawFrame();
    if (m_composeAgain) {
        // The screen counts the frame as composed; it is, but not on the screen that shows it now.
        m_composeAgain = false;
        m_stage->Invalidate();
        m_stage->DrawFrame();
    }
}

void CEngineDisplay::OnSwitchToSoftware(const std::string& line, bool frameLost) {
    m_software = true;
    m_engine.EngineLog().Write(1, 0, line);
    // The new frame buffer may have another size, and the transition's picture held by OpenGL is gone: the screen
    // lays itself out and draws its targets again, as after a resize that loses a device's targets.
    m_stage->OnResize();
    m_composeAgain = frameLost;
}

CEngineDisplay::CEngineDisplay(CVelmora& engine, std::shared_ptr<IGraphicsRenderer> renderer, bool software,
                               const CStageSettings& settings)
    : m_engine(engine), m_renderer(std::move(renderer)), m_software(software) {
    const auto readImage = [](const std::string& name, CMemory& outData) {
        return ReadWholeFile(name, outData, kMaxImageFileBytes);
    };
    m_stage = std::make_unique<CStage>(m_renderer, m_software, settings, readImage, &m_tweens);
    const CTagContext context = engine.TagContext();
    m_tags = std::make_unique<CLayerTags>(context, *m_stage, m_tweens);
    m_screen = std::make_unique<CScreenTags>(context, *m_stage, m_tweens);
    // Animations run on the engine clock so that a fixed clock gives the same frames every run.
    m_tags->SetAnimationClock([&engine] { return engine.Now(); });
    engine.SetDisplay(this);
}

CEngineDisplay::~CEngineDisplay() {
    // Layers may keep the renderer beyond this object.
    if (m_fallback)
        m_fallback->SetSwitchHandler(nullptr);
    if (m_engine.Display() == this)
        m_engine.SetDisplay(nullptr);
}

void CEngineDisplay::Reset() {
    m_tweens.Clear();
    m_tags->Reset();
    m_screen->Reset();
    // Both pages: a node only on the edit page would otherwise come back on the next commit.
    std::vector<std::string> names;
    for (const auto* children : {&m_stage->GetRoot()->GetShownChildren(), &m_stage->GetRoot()->GetEditChildren()})
        for (const auto& [name, node] : *children)
            names.push_back(name);
    std::vector<std::string> removed;
    for (const std::string& name : names)
        m_stage->RemoveLayer(name, removed);
}

bool CEngineDisplay::IsVideoPlaying(const std::string& layer) {
    const auto node = m_tags->FindNode(layer);
    return node && node->IsBusy();
}

void CEngineDisplay::SetLayersVisible(const std::vector<std::string>& layers, bool visible) {
    for (const std::string& path : layers)
        if (const auto node = m_tags->FindNode(path))
            node->SetVisible(visible);
}

bool CEngineDisplay::IsStill() const {
    return m_tweens.Count() == 0 && !m_screen->IsTransitionRunning() && m_stage->IsStill() &&
           CAnimationLayer::LiveCount() == 0;
}

} // namespace velmora
