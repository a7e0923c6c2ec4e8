// Where a full-window movie's picture lies in the client area: as wide as the client when the picture is at least
// as wide in proportion (bars above and below), else as high (bars left and right); sizes truncated.
#pragma once

#include "render/Geometry.h"

namespace velmora {

// An empty rectangle when a size is not positive.
TRect<int> LetterboxRect(int nativeWidth, int nativeHeight, int clientWidth, int clientHeight);

} // namespace velmora
