// The screen: owns the renderer, the surface cache, the image loaders and the root of the layer tree; fits the
// logical screen into the window and composes each frame.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/StageLayout.h"
#include "render/ImageLoaders.h"

namespace velmora {

class CDynamicVariables;
class CSurfaceManager;
class CVelmoraLayer;
class IDisplayObject;
class IGraphicsRenderer;
class ILayer;
class ILayerHost;
class ISurface;

struct CStageSettings {
    int width = 0;  // 0: the window's client width
    int height = 0; // 0: the window's client height
    bool sideCut = false;
    std::size_t surfaceCacheSize = 0;
    // MiB of pixel memory all surfaces together may hold; 0 fits the budget to the screen.
    std::size_t surfaceMemory = 0;
    std::string sidePicture;
    bool forceSoftware = false;
    // "gl", "software", or empty to use OpenGL only where it is hardware-accelerated; and what asked for it.
    std::string renderer;
    std::string rendererSource;
    // A run without a display: there is nothing to choose, so OpenGL is tried only when asked for.
    bool headless = false;

    // ini.Width, ini.Height, ini.SideCut, ini.SurfaceCacheSize, ini.SurfaceMemory, ini.SidePicture, ini.Renderer,
    // ini.ForceSoftwareRender. The command line's -renderer (or "fsr", software) comes before both settings.
    static CStageSettings FromVariables(const CDynamicVariables& variables, bool fsrOption,
                                        const std::string& rendererOption = {});
};

enum ETransitionState : int { kTransitionNone = 0, kTransitionCrossFade = 1, kTransitionRule = 2 };

class CStage {
public:
    struct CMessageLayer {
        std::shared_ptr<IDisplayObject> layer;
        bool inTree = false;
    };

    CStage(std::shared_ptr<IGraphicsRenderer> renderer, bool software, const CStageSettings& settings,
           CImageLoaders::CFileReader reader, ILayerHost* host = nullptr);
    ~CStage();
    CStage(const CStage&) = delete;
    CStage& operator=(const CStage&) = delete;

    void Update();
    // Composes the frame and presents it, unless nothing shown has changed since the last frame (see SceneChange.h).
    void DrawFrame();
    // The next DrawFrame composes and presents even an unchanged scene (the window lost its picture).
    void Invalidate() { m_composePending = true; }
    // Composes every frame; for checking that skipped frames are the ones that would look the same.
    void SetAlwaysCompose(bool always) { m_alwaysCompose = always; }
    // The last DrawFrame found nothing to compose and no transition or full-window movie runs: the picture stands.
    bool IsStill() const { return !m_lastComposed && !m_fullScreenVideo && m_transitionState == kTransitionNone; }
    void Flip();
    void OnResize();
    void Layout();
    // Removes the node at path; outRemoved gets its full path and those of all its descendants.
    void RemoveLayer(const std::string& path, std::vector<std::string>& outRemoved);

    // Starts a transition; for a rule transition the rule surface is the mask of the transition layer.
    void BeginTransition(int state, std::shared_ptr<ISurface> rule = nullptr, int vague = 0, int step = 0);
    void SetRuleStep(int step) { m_ruleStep = step; }
    int GetTransitionState() const { return m_transitionState; }
    bool GetReRender() const { return m_reRender; }

    const std::shared_ptr<CVelmoraLayer>& GetRoot() const { return m_root; }
    CSurfaceManager& GetSurfaces() { return *m_surfaces; }
    const std::shared_ptr<CImageLoaders>& GetLoaders() const { return m_loaders; }
    const std::shared_ptr<IGraphicsRenderer>& GetRenderer() const { return m_renderer; }
    bool IsSoftware() const { return m_software; }
    std::map<std::string, CMessageLayer>& GetMessageLayers() { return m_messageLayers; }
    // The name of the message layer the message tags print into (empty: the default one).
    const std::string& GetCurrentMessageLayer() const { return m_currentMessageLayer; }
    void SetCurrentMessageLayer(std::string name) { m_currentMessageLayer = std::move(name); }
    std::map<int, std::shared_ptr<IDisplayObject>>& GetOverlays() { return m_overlays; }
    void SetTopObject(std::shared_ptr<IDisplayObject> object) { m_topObject = std::move(object); }
    // While a full-window movie plays, its picture is updated and drawn instead of everything else (the sides
    // stay); null ends that.
    void SetFullScreenVideo(std::shared_ptr<IDisplayObject> picture);
    bool IsFullScreenVideo() const { return m_fullScreenVideo != nullptr; }
    const std::shared_ptr<ILayer>& GetTransitionLayer() const { return m_transitionLayer; }
    const std::shared_ptr<ISurface>& GetTransitionSurface() const { return m_transitionSurface; }
    const std::shared_ptr<ILayer>& GetSideLayer(int index) const { return m_sideLayers[index]; }
    const std::shared_ptr<ISurface>& GetSideSurface() const { return m_sideSurface; }
    const CStageLayout& GetLayout() const { return m_layout; }
    int GetLogicalWidth() const { return m_logicalWidth; }
    int GetLogicalHeight() const { return m_logicalHeight; }

private:
    void FillSides();
    void PrepareTransitionSurface();
    void DrawFullScreenVideo();
    // What the scene is drawn from beside the layer tree: overlays, message layers, the top object, the sides,
    // the frame size.
    std::uint64_t OutsideSignature() const;
    bool NeedsCompose(std::uint64_t signature) const;

    std::shared_ptr<IGraphicsRenderer> m_renderer;
    bool m_software;
    std::shared_ptr<CImageLoaders> m_loaders;
    std::unique_ptr<CSurfaceManager> m_surfaces;
    std::shared_ptr<CVelmoraLayer> m_root;
    std::shared_ptr<ILayer> m_transitionLayer;
    std::shared_ptr<ISurface> m_transitionSurface;
    std::shared_ptr<ISurface> m_ruleSurface;
    int m_transitionState = kTransitionNone;
    bool m_reRender = false;
    int m_ruleStep = 0;
    int m_ruleVague = 0;
    int m_initialClears = 2;
    bool m_composePending = true;
    bool m_alwaysCompose = false;
    bool m_lastComposed = true;
    std::uint64_t m_composedChanges = 0;
    std::uint64_t m_composedSignature = 0;
    std::shared_ptr<IDisplayObject> m_fullScreenVideo;
    std::map<int, std::shared_ptr<IDisplayObject>> m_overlays;
    std::map<std::string, CMessageLayer> m_messageLayers;
    std::string m_currentMessageLayer;
    std::shared_ptr<IDisplayObject> m_topObject;
    int m_logicalWidth;
    int m_logicalHeight;
    bool m_sideCut;
    std::shared_ptr<ILayer> m_sideLayers[2];
    std::shared_ptr<ISurface> m_sideSurface;
    std::shared_ptr<ISurface> m_sidePicture;
    CStageLayout m_layout;
    CMatrix2D m_identity;
};

} // namespace velmora
