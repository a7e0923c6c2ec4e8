// Whether the machine shows a graphics device that could give hardware-accelerated OpenGL.
#pragma once

namespace velmora {

// False only when the machine certainly has no such device; where that cannot be told, true.
bool MayHaveGpu();

} // namespace velmora
