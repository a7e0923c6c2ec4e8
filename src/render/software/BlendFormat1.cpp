// Blend loops into 32-bit opaque targets (the frame buffer and the transition surface): the SSE2 forms, or the AVX2
// forms when the processor has them. Only the plain copy writes the destination alpha byte.
#include "render/software/BlendFormat1Kernels.h"

namespace velmora {

#if VELMORA_BLEND_SSE2 && VELMORA_BLEND_AVX2
BlendRowFunction BlendLoopFormat1Avx2(int mode, int alphaSource, int fullOpacity);
#endif

BlendRowFunction BlendLoopFormat1(int mode, int alphaSource, int fullOpacity) {
#if VELMORA_BLEND_SSE2 && VELMORA_BLEND_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return BlendLoopFormat1Avx2(mode, alphaSource, fullOpacity);
#endif
    return BlendLoopFormat1Baseline(mode, alphaSource, fullOpacity);
}

BlendRowFunction BlendLoopFormat1Baseline(int mode, int alphaSource, int fullOpacity) {
#if VELMORA_BLEND_SSE2
    return Format1Loop<__m128i>(mode, alphaSource, fullOpacity);
#else
    return Format1ScalarLoop(mode, alphaSource, fullOpacity);
#endif
}

} // namespace velmora
