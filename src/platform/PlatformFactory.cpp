// Backend choice.
#include "platform/PlatformFactory.h"

#include "platform/headless/HeadlessLibraryLoader.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl2/SdlPlatform.h"

#include <cstdlib>
#include <cstring>

namespace velmora {

namespace {

bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

} // namespace

bool HeadlessRequestedByEnvironment() {
    const char* value = std::getenv("VELMORA_HEADLESS");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

bool DisplayConfigured() {
    return EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY");
}

std::unique_ptr<IPlatform> CreatePlatform(const CPlatformOptions& options, std::string& outReason) {
    if (options.headless || HeadlessRequestedByEnvironment()) {
        outReason = "headless backend requested";
        return std::make_unique<CHeadlessPlatform>();
    }
    std::string error;
    // Without a display server SDL may still find a console or off-screen driver; a game window there is never
    // what the player meant, so it counts as having no display.
    if (!DisplayConfigured())
        error = "DISPLAY and WAYLAND_DISPLAY are unset";
    else if (auto platform = CSdlPlatform::Create(error)) {
        outReason.clear();
        return platform;
    }
    outReason = "no display could be opened (" + error + ")";
    if (!options.fallbackToHeadless)
        return nullptr;
    outReason += "; using the headless backend";
    return std::make_unique<CHeadlessPlatform>();
}

IDynamicLibraryLoader& ProcessLibraryLoader() {
    static CHeadlessLibraryLoader loader;
    return loader;
}

} // namespace velmora
