// Choosing the renderer at start.
#include "app/RendererChoice.h"

#include "app/FallbackRenderer.h"
#include "display/Stage.h"
#include "platform/GpuDevice.h"
#include "platform/PlatformWindow.h"
#include "render/gl/GpuRenderer.h"
#include "render/software/GdiRenderer.h"

namespace velmora {

namespace {

CRendererChoice Software(IPlatformWindow& window, const std::string& why) {
    CRendererChoice choice;
    auto renderer = std::make_shared<CGdiRenderer>();
    if (!renderer->Init(&window))
        choice.renderer = std::move(renderer);
    choice.logLine = "renderer: software (" + why + ")";
    return choice;
}

} // namespace

namespace {

// Probing OpenGL loads its libraries (with a software rasteriser, tens of megabytes and a good part of the start), so
// the automatic choice probes only where a graphics device could make it worth it.
bool AutomaticWithoutGpu(const CStageSettings& settings) {
    if (settings.renderer == "gl")
        return false;
    if (settings.headless)
        return true;
    // Asked once: the window's making and the renderer's choice both need it.
    static const bool hasGpu = MayHaveGpu();
    return !hasGpu;
}

} // namespace

bool WantsOpenGlWindow(const CStageSettings& settings) {
    return settings.renderer != "software" && !AutomaticWithoutGpu(settings);
}

CRendererChoice ChooseRenderer(IPlatformWindow& window, const CStageSettings& settings) {
    if (settings.renderer == "software")
        return Software(window, "asked for by " + settings.rendererSource);
    if (AutomaticWithoutGpu(settings)) {
        if (!settings.headless)
            return Software(window, "no graphics device for hardware OpenGL");
        CRendererChoice choice = Software(window, {});
        choice.logLine.clear();
        return choice;
    }
    const bool asked = settings.renderer == "gl";
    const std::string fallback = asked ? "; OpenGL was asked for by " + settings.rendererSource : std::string();
    std::string error;
    std::unique_ptr<IGlContext> context = window.CreateGlContext(error);
    if (!context)
        return Software(window, "no OpenGL context: " + error + fallback);
    auto gpu = std::make_shared<CGpuRenderer>(std::move(context));
    if (gpu->Init(&window))
        return Software(window, "OpenGL cannot start: " + gpu->Error() + fallback);
    const std::string driver = gpu->RendererName() + ", OpenGL " + gpu->Version();
    if (!asked && IsSoftwareRasteriser(gpu->RendererName())) {
        gpu.reset(); // the context goes before the window is drawn into without it
        return Software(window, "the only OpenGL is " + driver + ", a software rasteriser");
    }
    CRendererChoice choice;
    choice.fallback = std::make_shared<CFallbackRenderer>(std::move(gpu), window);
    choice.renderer = choice.fallback;
    choice.software = false;
    choice.logLine = "renderer: OpenGL (" + driver + (asked ? "; asked for by " + settings.rendererSource : "") + ")";
    return choice;
}

} // namespace velmora
