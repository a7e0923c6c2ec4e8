// The engine's display service: the renderer (OpenGL or software), the screen, the tweens and the layer and screen tags
// (which the engine assembly registers), driven by the frame step and drawn by the main window's frame pump.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/LayerTags.h"
#include "display/ScreenTags.h"
#include "display/Stage.h"
#include "display/TweenManager.h"
#include "script/EngineServices.h"

namespace velmora {

class CFallbackRenderer;
class IGraphicsRenderer;
class CVelmora;
class IPlatformWindow;

class CEngineDisplay : public IDisplayService {
public:
    // Null when the renderer gets no frame buffer from the window (an empty client area). Becomes the engine's
    // display service; it must outlive the engine's use of it, and the window must outlive it.
    static std::unique_ptr<CEngineDisplay> Create(CVelmora& engine, IPlatformWindow& window,
                                                  const CStageSettings& settings);
    ~CEngineDisplay() override;
    CEngineDisplay(const CEngineDisplay&) = delete;
    CEngineDisplay& operator=(const CEngineDisplay&) = delete;

    // Composes the layer tree into the frame buffer and hands it to the output (twice when OpenGL failed at the
    // end of the frame and the software renderer takes over).
    void Draw();

    IGraphicsRenderer& Renderer() { return *m_renderer; }
    // Also after OpenGL failed during the game and the software renderer took over.
    bool IsSoftware() const { return m_software; }
    // Which renderer was chosen and why, for the log.
    const std::string& RendererLine() const { return m_rendererLine; }
    CStage& Stage() { return *m_stage; }
    CTweenManager& Tweens() { return m_tweens; }
    CLayerTags& LayerTags() { return *m_tags; }

    void AdvanceTweens(std::uint32_t now) override { m_tweens.Tick(now); }
    void Update(std::uint32_t) override { m_stage->Update(); }
    void Reset() override;
    bool IsTransitionRunning() override { return m_screen->IsTransitionRunning(); }
    void EndTransition() override { m_screen->EndTransition(); }
    void StartResetTransition(std::uint32_t milliseconds) override { m_screen->StartResetTransition(milliseconds); }
    CScreenTags& ScreenTags() { return *m_screen; }
    // Nothing on screen moves by itself: no tween, no clock-driven animation, and the last frame changed nothing.
    bool IsStill() const;
    // The avoid screen belongs to a subsystem not connected yet.
    void ShowAvoidScreen(const std::string&, bool) override {}
    void SetLayersVisible(const std::vector<std::string>& layers, bool visible) override;
    // The layer exists and its video still plays.
    bool IsVideoPlaying(const std::string& layer) override;

private:
    CEngineDisplay(CVelmora& engine, std::shared_ptr<IGraphicsRenderer> renderer, bool software,
                   const CStageSettings& settings);
    // The software renderer replaced OpenGL: the log hears of it once, and what OpenGL held is drawn anew.
    void OnSwitchToSoftware(const std::string& line, bool frameLost);

    CVelmora& m_engine;
    std::shared_ptr<IGraphicsRenderer> m_renderer;
    std::shared_ptr<CFallbackRenderer> m_fallback; // set when the game started on OpenGL
    bool m_software = true;
    std::string m_rendererLine;
    bool m_composeAgain = false;
    CTweenManager m_tweens;
    std::unique_ptr<CStage> m_stage;
    std::unique_ptr<CLayerTags> m_tags;
    std::unique_ptr<CScreenTags> m_screen;
};

} // namespace velmora
