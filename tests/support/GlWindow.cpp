// Hidden OpenGL windows for tests.
#include "support/GlWindow.h"

namespace velmora::test {

// Returns true on failure, with `outError` filled by whichever call failed. The window is hidden,
// asks for OpenGL and has the requested client size.
bool CGlWindow::Open(int width, int height, std::string& outError) {
    platform = CSdlPlatform::Create(outError);
    if (!platform)
        return true;
    CWindowDesc desc;
    desc.clientSize = {width, height};
    desc.visible = false;
    desc.openGl = true;
    window = platform->CreateWindow(desc, outError);
    return !window;
}

void CGlWindow::Close() {
    // The window is released before the platform that created it, keeping the declared order of
    // the two members.
    window.reset();
    platform.reset();
}

} // namespace velmora::test
