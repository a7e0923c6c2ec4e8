// A hidden window made for OpenGL on the SDL backend, for the tests that draw with the GPU renderer.
#pragma once

#include "platform/PlatformWindow.h"
#include "platform/sdl2/SdlPlatform.h"

#include <memory>
#include <string>

namespace velmora::test {

struct CGlWindow {
    std::unique_ptr<CSdlPlatform> platform;
    std::unique_ptr<IPlatformWindow> window; // goes before the platform

    // Starts the platform and makes the window with the client size; true on failure, with the reason.
    [[nodiscard]] bool Open(int width, int height, std::string& outError);
    // The window, then the platform.
    void Close();
};

} // namespace velmora::test
