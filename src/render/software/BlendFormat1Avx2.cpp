// The blend loops into 32-bit opaque targets compiled for AVX2: eight pixels a register. Chosen at run time only on
// processors that have AVX2 (BlendFormat1.cpp).
#include "render/software/BlendLoops.h"

#if VELMORA_BLEND_AVX2
// Standard headers first: only this file's own (internal) definitions may be compiled for AVX2.
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#pragma GCC target("avx2")

// The vector operations must be declared before the loops that call them.
#include "render/software/PixelSimdAvx2.h"

#include "render/software/BlendFormat1Kernels.h"

namespace velmora {

BlendRowFunction BlendLoopFormat1Avx2(int mode, int alphaSource, int fullOpacity) {
    return Format1Loop<__m256i>(mode, alphaSource, fullOpacity);
}

} // namespace velmora
#endif
