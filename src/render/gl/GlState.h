// What the GPU renderer's surfaces share with it: the OpenGL functions and whether the context still lives (a surface
// may outlive the renderer, and then has no texture left to free).
#pragma once

#include "render/gl/GlFunctions.h"

namespace velmora {

struct CGlState {
    CGlFunctions gl;
    bool alive = false;
    bool embedded = false;
};

} // namespace velmora
