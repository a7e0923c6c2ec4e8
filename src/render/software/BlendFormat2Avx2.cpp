// The blend loops into 32-bit targets with alpha compiled for AVX2: eight pixels a register. Chosen at run time only
// on processors that have AVX2 (BlendFormat2.cpp).
#include "render/software/BlendLoops.h"

#if VELMORA_BLEND_AVX2
// Standard headers first: only this file's own (internal) definitions may be compiled for AVX2.
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#pragma GCC target("avx2")

#include "render/software/PixelSimdAvx2.h"

#include "render/software/OverShortcut.h"

namespace velmora {
namespace {

inline __m256 DivideBy255(__m256 v) {
    return _mm256_div_ps(v, _mm256_set1_ps(255.0f));
}
inline __m256 DivideBy255Bytes(__m256i bytes) {
    return DivideBy255(_mm256_cvtepi32_ps(bytes));
}

// x divided by na / 255 in single-precision lanes, the same operations as the scalar DivideByAlpha; saturated at
// 255 by the final pack like the scalar clamp.
inline __m256i DivideLanes(__m256i x, __m256i na) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i r[2];
    for (int part = 0; part < 2; ++part) {
        const __m256i x32 = part ? _mm256_unpackhi_epi16(x, zero) : _mm256_unpacklo_epi16(x, zero);
        const __m256i na32 = part ? _mm256_unpackhi_epi16(na, zero) : _mm256_unpacklo_epi16(na, zero);
        const __m256 alpha = DivideBy255(_mm256_cvtepi32_ps(na32));
        r[part] = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(x32), alpha));
    }
    return _mm256_packs_epi32(r[0], r[1]);
}

// Eight pixels, one in each single-precision lane: per pixel the operations of the scalar "over" form in the same
// order (the quotients by 255 computed here rather than looked up: the same correctly rounded values).
inline void NormalAlphaFullBlock(std::uint8_t* dp, const std::uint8_t* sp, __m256i*) {
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dp));
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp));
    const __m256i saBytes = _mm256_srli_epi32(sv, 24), daBytes = _mm256_srli_epi32(dv, 24);
    const EOverRun known = KnownOverRun(daBytes, saBytes);
    if (known != EOverRun::compute) {
        if (known == EOverRun::storeSource)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), sv);
        return;
    }
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256 sa = _mm256_cvtepi32_ps(saBytes), da = _mm256_cvtepi32_ps(daBytes);
    const __m256 k = DivideBy255Bytes(_mm256_sub_epi32(byteMask, saBytes));
    const __m256 na = _mm256_add_ps(_mm256_mul_ps(da, k), sa);
    const __m256 sourceWeight = DivideBy255Bytes(saBytes);
    const __m256 targetWeight = _mm256_mul_ps(DivideBy255Bytes(daBytes), k);
    const __m256 divisor = DivideBy255(na);
    __m256i result = _mm256_cvttps_epi32(na);
    for (int c = 2; c >= 0; --c) {
        const __m256 sc = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(sv, 8 * c), byteMask));
        const __m256 dc = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(dv, 8 * c), byteMask));
        const __m256i value = _mm256_cvttps_epi32(
            _mm256_div_ps(_mm256_add_ps(_mm256_mul_ps(sourceWeight, sc), _mm256_mul_ps(targetWeight, dc)), divisor));
        // Lanes with na < 0.5 may hold anything here; they keep the target below.
        result = _mm256_or_si256(_mm256_slli_epi32(result, 8), _mm256_min_epi32(value, byteMask));
    }
    const __m256i keep = _mm256_castps_si256(_mm256_cmp_ps(na, _mm256_set1_ps(0.5f), _CMP_GE_OQ));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), _mm256_blendv_epi8(dv, result, keep));
}

} // namespace
} // namespace velmora

#include "render/software/BlendFormat2Kernels.h"

namespace velmora {

BlendRowFunction BlendLoopFormat2Avx2(int mode, int alphaSource, int fullOpacity) {
    return Format2Loop<__m256i>(mode, alphaSource, fullOpacity);
}

} // namespace velmora
#endif
