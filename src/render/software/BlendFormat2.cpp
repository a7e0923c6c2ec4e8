// Blend loops into 32-bit targets with alpha (the intermediate surfaces of layer sets): the SSE2 forms, or the AVX2
// forms when the processor has them.
#include "render/software/BlendFormat2Kernels.h"

namespace velmora {

#if VELMORA_BLEND_SSE2 && VELMORA_BLEND_AVX2
BlendRowFunction BlendLoopFormat2Avx2(int mode, int alphaSource, int fullOpacity);
#endif

BlendRowFunction BlendLoopFormat2(int mode, int alphaSource, int fullOpacity) {
#if VELMORA_BLEND_SSE2 && VELMORA_BLEND_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return BlendLoopFormat2Avx2(mode, alphaSource, fullOpacity);
#endif
    return BlendLoopFormat2Baseline(mode, alphaSource, fullOpacity);
}

BlendRowFunction BlendLoopFormat2Baseline(int mode, int alphaSource, int fullOpacity) {
#if VELMORA_BLEND_SSE2
    return Format2Loop<__m128i>(mode, alphaSource, fullOpacity);
#else
    return Format2Loop<int>(mode, alphaSource, fullOpacity);
#endif
}

} // namespace velmora
