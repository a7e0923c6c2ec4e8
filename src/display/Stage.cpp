// The screen object: renderer choice, layout, frame composition and flip.
#include "display/Stage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "display/ImageLayer.h"
#include "display/VelmoraLayer.h"
#include "file/DynamicVariables.h"
#include "render/IGraphicsRenderer.h"
#include "render/ISurface.h"
#include "render/SceneChange.h"
#include "render/SurfaceBudget.h"
#include "render/SurfaceManager.h"

namespace velmora {

namespace {
// A setting of another type than expected keeps the default rather than stopping the start.
template <typename T, typename Getter>
T Setting(const CDynamicVariables& variables, const std::string& key, T fallback, Getter get) {
    // A missing key or a value of the wrong type both yield the fallback. For example, a text
    // ini.Width gives 0, which the stage later reads as "use the renderer's width".
    if (!variables.Has(key))
        return fallback;
    try {
        return (variables.*get)(key);
    } catch (const CTypeMismatch&) {
        return fallback;
    }
}
} // namespace

CStageSettings CStageSettings::FromVariables(const CDynamicVariables& variables, bool fsrOption,
                                             const std::string& rendererOption) {
    CStageSettings settings;
    settings.width = Setting(variables, "ini.Width", 0, &CDynamicVariables::GetInt);
    settings.height = Setting(variables, "ini.Height", 0, &CDynamicVariables::GetInt);
    settings.sideCut = Setting(variables, "ini.SideCut", false, &CDynamicVariables::GetBool);
    // Negative sizes clamp to 0 before the conversion to size_t, so they cannot wrap to a huge
    // value.
    settings.surfaceCacheSize =
        std::size_t(std::max(0, Setting(variables, "ini.SurfaceCacheSize", 0, &CDynamicVariables::GetInt)));
    settings.surfaceMemory =
        std::size_t(std::max(0, Setting(variables, "ini.SurfaceMemory", 0, &CDynamicVariables::GetInt)));
    settings.sidePicture = Setting(variables, "ini.SidePicture", std::string(), &CDynamicVariables::GetString);
    const std::string iniRenderer = Setting(variables, "ini.Renderer", std::string(), &CDynamicVariables::GetString);
    if (!rendererOption.empty()) {
        settings.renderer = rendererOption;
        settings.rendererSource = "-renderer " + rendererOption;
    } else if (fsrOption) {
        settings.renderer = "software";
        settings.rendererSource = "-fsr";
    } else if (iniRenderer == "gl" || iniRenderer == "software") {
        settings.renderer = iniRenderer;
        settings.rendererSource = "RENDERER=" + iniRenderer + " in system.ini";
    } else if (Setting(variables, "ini.ForceSoftwareRender", false, &CDynamicVariables::GetBool)) {
        settings.renderer = "software";
        settings.rendererSource = "FORCE_SOFTWARE_RENDER in system.ini";
    }
    settings.forceSoftware = settings.renderer == "software";
    return settings;
}

// A width or height of 0 in the settings takes the renderer's size for that axis.
CStage::CStage(std::shared_ptr<IGraphicsRenderer> renderer, bool software, const CStageSettings& settings,
               CImageLoaders::CFileReader reader, ILayerHost* host)
    : m_renderer(std::move(renderer)), m_software(software), m_loaders(CImageLoaders::MakeDefault(std::move(reader))),
      m_logicalWidth(settings.width != 0 ? settings.width : m_renderer->GetWidth()),
      m_logicalHeight(settings.height != 0 ? settings.height : m_renderer->GetHeight()), m_sideCut(settings.sideCut) {
    m_surfaces = std::make_unique<CSurfaceManager>(m_renderer, m_loaders, settings.surfaceCacheSize);
    // surfaceMemory is counted in MiB: 256 << 20 is 268435456 bytes. With 0, a limit fitted to the
    // logical size is used.
    CSurfaceBudget::SetLimit(settings.surfaceMemory != 0 ? settings.surfaceMemory << 20
                                                         : CSurfaceBudget::FittedTo(m_logicalWidth, m_logicalHeight));
    m_root = std::make_shared<CVelmoraLayer>(m_renderer, host);
    m_transitionLayer = std::make_shared<CImageLayer>(m_renderer);
    m_sideLayers[0] = std::make_shared<CImageLayer>(m_renderer);
    m_sideLayers[1] = std::make_shared<CImageLayer>(m_renderer);
    m_sideSurface = m_renderer->CreateSurface();
    if (!settings.sidePicture.empty()) {
        m_sidePicture = m_renderer->CreateSurface();
        // A nonzero result from Load is a failure, and the side picture is then dropped so
        // FillSides leaves the sides as created.
        if (m_sidePicture && m_loaders->Load(*m_sidePicture, settings.sidePicture))
            m_sidePicture.reset();
    }
    Layout();
    // The default message layer (name empty) is added by the text subsystem through GetMessageLayers().
}

CStage::~CStage() = default;

// Recomputes the layout from the current renderer size, then shows or hides both side layers to
// match. The side surface is rebuilt on each call while the sides are shown.
void CStage::Layout() {
    m_layout = CStageLayout::Compute(m_renderer->GetWidth(), m_renderer->GetHeight(), m_logicalWidth, m_logicalHeight,
                                     m_sideCut);
    for (const auto& side : m_sideLayers)
        if (side)
            side->SetVisible(m_layout.sidesShown);
    if (!m_layout.sidesShown || !m_sideSurface)
        return;
    // A nonzero result from Create is a failure; the side layers then keep whatever surface they
    // had.
    if (m_sideSurface->Create(m_layout.sideWidth, m_layout.sideHeight, kFormatOpaque, false))
        return;
    for (int i = 0; i < 2; ++i) {
        if (!m_sideLayers[i])
            continue;
        m_sideLayers[i]->SetSurface(m_sideSurface);
        m_sideLayers[i]->SetLeft(i == 0 ? 0 : m_layout.secondSidePosition.x);
        m_sideLayers[i]->SetTop(i == 0 ? 0 : m_layout.secondSidePosition.y);
    }
    FillSides();
}

// Tiles the side picture across the side surface: with a picture 64 wide and 64 high, column 130
// reads column 2 and row 70 reads row 6.
void CStage::FillSides() {
    if (!m_sidePicture || m_sidePicture->GetWidth() <= 0 || m_sidePicture->GetHeight() <= 0)
        return;
    const int bpp = m_sideSurface->GetBytesPerPixel();
    const int pictureWidth = m_sidePicture->GetWidth();
    m_sidePicture->Lock();
    m_sideSurface->Lock();
    for (int y = 0; y < m_sideSurface->GetHeight(); ++y) {
        const std::uint8_t* source = m_sidePicture->GetLine(y % m_sidePicture->GetHeight());
        std::uint8_t* target = m_sideSurface->GetLine(y);
        // A surface that yields no line pointer stops the fill, and the rest of the rows keep
        // their old pixels.
        if (source == nullptr || target == nullptr)
            break;
        for (int x = 0; x < m_sideSurface->GetWidth(); ++x) {
            // Pixels are copied as they are; a gray picture is widened so that no read runs past its row.
            const int from = x % pictureWidth;
            if (m_sidePicture->GetBytesPerPixel() == bpp) {
                std::memcpy(target + std::size_t(x) * bpp, source + std::size_t(from) * bpp, std::size_t(bpp));
            } else {
                // A picture with a different pixel size is read as one byte per pixel, written as
                // g,g,g,255, and cut to the target's bpp.
                const std::uint8_t g = source[from];
                const std::uint8_t pixel[4] = {g, g, g, 255};
                std::memcpy(target + std::size_t(x) * bpp, pixel, std::size_t(bpp));
            }
        }
    }
    m_sideSurface->Unlock();
    m_sidePicture->Unlock();
}

void CStage::SetFullScreenVideo(std::shared_ptr<IDisplayObject> picture) {
    m_fullScreenVideo = std::move(picture);
    // What lay under the movie is composed again when it ends.
    m_composePending = true;
}

void CStage::Update() {
    // A movie runs on through a transition started under it.
    // (A local reference: the movie may end inside its update.)
    if (const std::shared_ptr<IDisplayObject> movie = m_fullScreenVideo)
        movie->Update(m_layout.screenMatrix, 1.0f);
    // The movie above still updates during a transition, but the root, overlays, message layers
    // and top object do not.
    if (m_transitionState != kTransitionNone)
        return; // no layer receives input during a transition
    m_root->Update(m_layout.screenMatrix, 1.0f);
    for (const auto& [order, overlay] : m_overlays)
        overlay->Update(m_layout.screenMatrix, 1.0f);
    // Message layers in the root's tree are updated through m_root; only those outside it are
    // updated here.
    for (const auto& [name, message] : m_messageLayers)
        if (!message.inTree && message.layer)
            message.layer->Update(m_layout.screenMatrix, 1.0f);
    if (m_topObject)
        m_topObject->Update(m_layout.screenMatrix, 1.0f);
}

// FNV-1a-style hash over the identity of everything drawn outside the root, plus the renderer
// size. Adding, replacing or removing such an object, moving a message layer into or out of the
// tree, or resizing all change the result and force a compose.
std::uint64_t CStage::OutsideSignature() const {
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](std::uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
    const auto address = [](const void* p) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)); };
    for (const auto& [order, overlay] : m_overlays)
        mix(address(overlay.get()));
    for (const auto& [name, message] : m_messageLayers)
        mix(address(message.layer.get()) + (message.inTree ? 1 : 0));
    mix(address(m_topObject.get()));
    for (const auto& side : m_sideLayers)
        mix(address(side.get()));
    // Width goes in the high 32 bits and height in the low 32, so 1280x720 and 720x1280 mix
    // different values.
    mix(static_cast<std::uint64_t>(m_renderer->GetWidth()) << 32 | static_cast<std::uint32_t>(m_renderer->GetHeight()));
    return hash;
}

// Any one reason redraws the frame: a forced mode, a pending compose, initial clears, a running
// transition, a new scene change, or a changed outside signature.
bool CStage::NeedsCompose(std::uint64_t signature) const {
    return m_alwaysCompose || m_composePending || m_initialClears > 0 || m_transitionState != kTransitionNone ||
           SceneChangeCount() != m_composedChanges || signature != m_composedSignature;
}

void CStage::DrawFrame() {
    if (m_fullScreenVideo) {
        DrawFullScreenVideo();
        return;
    }
    const std::uint64_t signature = OutsideSignature();
    // m_lastComposed records whether this call drew anything at all.
    m_lastComposed = NeedsCompose(signature);
    if (!m_lastComposed)
        return;
    m_renderer->BeginFrame();
    // The first frames are cleared while the count lasts. After that the target is cleared only
    // when the root shows no children.
    if (m_initialClears > 0) {
        m_renderer->ClearTarget();
        --m_initialClears;
    } else if (m_root->GetShownChildren().empty()) {
        m_renderer->ClearTarget();
    }
    if (m_transitionState != kTransitionNone) {
        // Once set, m_reRender stays true until the edit page has been drawn into the transition
        // surface.
        if (!m_reRender)
            m_reRender = m_root->PeekEditObject()->GetDirtyFlags() != 0 || m_root->HasChangedChildren(true);
        m_root->Draw(m_layout.screenMatrix, 1.0f);
        // The edit page is drawn with the identity matrix into the frame-sized transition surface,
        // and then the target returns to the screen.
        if (m_reRender && m_transitionSurface) {
            m_reRender = false;
            m_renderer->SetRenderTarget(m_transitionSurface);
            m_renderer->SetClearPending(true);
            m_root->DrawEditPage(m_identity, 1.0f);
            m_renderer->SetRenderTarget(nullptr);
        }
        if (m_transitionLayer) {
            // Only a rule transition sets the mask; Flip removes it again.
            if (m_transitionState == kTransitionRule) {
                m_transitionLayer->SetMask(m_ruleSurface);
                m_transitionLayer->SetMaskTransition(m_ruleVague, m_ruleStep);
            }
            m_transitionLayer->Draw(m_layout.screenMatrix, 1.0f);
        }
    } else {
        m_root->Draw(m_layout.screenMatrix, 1.0f);
    }
    for (const auto& [order, overlay] : m_overlays)
        overlay->Draw(m_layout.screenMatrix, 1.0f);
    for (const auto& [name, message] : m_messageLayers)
        if (!message.inTree && message.layer)
            message.layer->Draw(m_layout.screenMatrix, 1.0f);
    if (m_topObject)
        m_topObject->Draw(m_layout.screenMatrix, 1.0f);
    // The sides are drawn last, in screen coordinates, so nothing else covers them.
    for (const auto& side : m_sideLayers)
        if (side)
            side->Draw(m_identity, 1.0f);
    m_renderer->EndFrame();
    // Drawing itself writes the frame buffer and clears flags; only what changes after this counts.
    m_composePending = false;
    m_composedChanges = SceneChangeCount();
    m_composedSignature = signature;
}

// Each movie frame clears the target and draws only the movie and the sides.
void CStage::DrawFullScreenVideo() {
    // Keep a local reference: the picture's hooks may end the movie.
    const std::shared_ptr<IDisplayObject> picture = m_fullScreenVideo;
    m_renderer->BeginFrame();
    m_renderer->ClearTarget();
    picture->Draw(m_layout.screenMatrix, 1.0f);
    for (const auto& side : m_sideLayers)
        if (side)
            side->Draw(m_identity, 1.0f);
    m_renderer->EndFrame();
    // Forces a full compose on the first frame after the movie ends.
    m_composePending = true;
}

void CStage::PrepareTransitionSurface() {
    // Made on the first transition, not at start: a frame-sized surface is memory and start-up time that a game
    // without transitions never needs.
    if (m_transitionSurface)
        return;
    m_transitionSurface = m_renderer->CreateSurface();
    // The surface is handed to the transition layer only when Create reports success.
    if (m_transitionSurface && !m_transitionSurface->Create(m_logicalWidth, m_logicalHeight, kFormatOpaque, true) &&
        m_transitionLayer)
        m_transitionLayer->SetSurface(m_transitionSurface);
}

// Setting m_reRender makes the next composed frame capture the edit page into the transition
// surface.
void CStage::BeginTransition(int state, std::shared_ptr<ISurface> rule, int vague, int step) {
    PrepareTransitionSurface();
    m_transitionState = state;
    m_ruleSurface = std::move(rule);
    m_ruleVague = vague;
    m_ruleStep = step;
    m_reRender = true;
}

// A rule mask is removed before the state returns to none, and Commit then makes the edit pages
// the shown ones.
void CStage::Flip() {
    if (m_transitionState == kTransitionRule && m_transitionLayer) {
        m_transitionLayer->SetMask(nullptr);
        m_transitionLayer->SetMaskTransition(-1, 0);
    }
    m_transitionState = kTransitionNone;
    m_reRender = true;
    m_root->Commit();
}

// Every resize recomposes and redoes the layout, including the side surfaces.
void CStage::OnResize() {
    m_composePending = true;
    // A GPU device loses its render targets on reset; the software frame buffer keeps its size and pixels.
    if (!m_software && m_transitionState != kTransitionNone)
        m_reRender = true;
    Layout();
}

// A missing path leaves outRemoved untouched. Otherwise it gets the path followed by its
// descendants, collected with the prefix path + "." before the child is removed: "a" yields "a",
// then names such as "a.b" and "a.b.c".
void CStage::RemoveLayer(const std::string& path, std::vector<std::string>& outRemoved) {
    if (!m_root->GetChild(path))
        return;
    outRemoved.push_back(path);
    CCollectedLayers descendants;
    m_root->CollectLayers(path, descendants, path + ".");
    for (const auto& [name, node] : descendants)
        outRemoved.push_back(name);
    m_root->SetChild(path, nullptr);
}

} // namespace velmora
