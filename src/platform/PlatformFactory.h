// Chooses and creates the platform backend: SDL2 with a display, headless on request or without one.
#pragma once

#include "platform/Platform.h"

#include <memory>
#include <string>

namespace velmora {

struct CPlatformOptions {
    bool headless = false;          // asked for on the command line
    bool fallbackToHeadless = true; // use the headless backend when SDL cannot open a display
};

// True when VELMORA_HEADLESS is set to 1.
bool HeadlessRequestedByEnvironment();
// True when DISPLAY or WAYLAND_DISPLAY is set (non-empty).
bool DisplayConfigured();

// The backend, or null when SDL cannot start and no fallback is allowed; outReason then says why
// (and, after a fallback, why the headless backend was chosen).
std::unique_ptr<IPlatform> CreatePlatform(const CPlatformOptions& options, std::string& outReason);

// The loader of libraries that stay loaded until the process ends (callnative), longer than any window's platform:
// the system's own dlopen, whatever backend runs the windows.
IDynamicLibraryLoader& ProcessLibraryLoader();

} // namespace velmora
