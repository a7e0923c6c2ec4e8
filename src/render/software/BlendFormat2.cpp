// Blend loops into 32-bit targets with alpha (the intermediate surfaces of layer sets): the SSE2 forms, or the AVX2
// (with fused multiply-add) or AVX-512 forms when the processor has them.
#include "render/software/BlendFormat2Kernels.h"

namespace velmora {

#if VELMORA_BLEND_SSE2 && VELMORA_BLEND_AVX2
BlendRowFunction BlendLoopFormat2Avx2(int mode, int alphaSource, int fullOpacity);

namespace {

bool HasAvx2() {
    // Worked out once, on the first call, and cached; the AVX2 form is compiled for both AVX2 and
    // fused multiply-add, so a processor with only one of them gets the narrower form.
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return avx2;
}

} // namespace
#endif

#if VELMORA_BLEND_SSE2 && VELMORA_BLEND_AVX512
BlendRowFunction BlendLoopFormat2Avx512(int mode, int alphaSource, int fullOpacity);

namespace {

bool HasAvx512() {
    // All four subsets are needed, since the AVX-512 form is compiled for exactly these four.
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                               __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    return avx512;
}

} // namespace
#endif

// Tries the widest form first: AVX-512, then AVX2, then the baseline form. An unknown mode gives a
// null function whichever form is picked.
BlendRowFunction BlendLoopFormat2(int mode, int alphaSource, int fullOpacity) {
#if VELMORA_BLEND_SSE2 && VELMORA_BLEND_AVX512
    if (HasAvx512())
        return BlendLoopFormat2Avx512(mode, alphaSource, fullOpacity);
#endif
#if VELMORA_BLEND_SSE2 && VELMORA_BLEND_AVX2
    if (HasAvx2())
        return BlendLoopFormat2Avx2(mode, alphaSource, fullOpacity);
#endif
    return BlendLoopFormat2Baseline(mode, alphaSource, fullOpacity);
}

// Every form this processor can run, widest first, with the baseline form always last, so the list
// is never empty.
std::vector<BlendRowFunction> BlendLoopFormat2Forms(int mode, int alphaSource, int fullOpacity) {
    std::vector<BlendRowFunction> forms;
#if VELMORA_BLEND_SSE2 && VELMORA_BLEND_AVX512
    if (HasAvx512())
        forms.push_back(BlendLoopFormat2Avx512(mode, alphaSource, fullOpacity));
#endif
#if VELMORA_BLEND_SSE2 && VELMORA_BLEND_AVX2
    if (HasAvx2())
        forms.push_back(BlendLoopFormat2Avx2(mode, alphaSource, fullOpacity));
#endif
    forms.push_back(BlendLoopFormat2Baseline(mode, alphaSource, fullOpacity));
    return forms;
}

BlendRowFunction BlendLoopFormat2Baseline(int mode, int alphaSource, int fullOpacity) {
#if VELMORA_BLEND_SSE2
    // Four pixels per 128-bit block. Without SSE2, every pixel goes through the scalar loop
    // instead.
    return Format2Loop<__m128i>(mode, alphaSource, fullOpacity);
#else
    return Format2Loop<int>(mode, alphaSource, fullOpacity);
#endif
}

} // namespace velmora
