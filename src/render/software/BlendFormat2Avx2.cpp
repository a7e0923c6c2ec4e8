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

namespace velmora {

const std::uint8_t* AlphaQuotientTable();

namespace {

// x divided by na / 255 for sixteen 16-bit lanes, looked up in the table the scalar division filled, so every lane
// gets exactly the scalar result. The lanes beyond the colours (x above 255) read a valid entry that is not used.
inline __m256i DivideLanes(__m256i x, __m256i na) {
    const __m256i index = _mm256_or_si256(_mm256_slli_epi16(na, 8), _mm256_and_si256(x, _mm256_set1_epi16(255)));
    const __m256i zero = _mm256_setzero_si256(), byteMask = _mm256_set1_epi32(255);
    const int* table = reinterpret_cast<const int*>(AlphaQuotientTable());
    const __m256i low = _mm256_and_si256(_mm256_i32gather_epi32(table, _mm256_unpacklo_epi16(index, zero), 1), byteMask);
    const __m256i high = _mm256_and_si256(_mm256_i32gather_epi32(table, _mm256_unpackhi_epi16(index, zero), 1), byteMask);
    return _mm256_packus_epi32(low, high);
}

inline __m256 ByteQuotients(__m256i bytes) {
    return _mm256_div_ps(_mm256_cvtepi32_ps(bytes), _mm256_set1_ps(255.0f));
}

// Eight pixels, one in each single-precision lane: per pixel the operations of the scalar "over" form in the same
// order (the byte quotients divided here rather than looked up: the same correctly rounded values).
inline void NormalAlphaFullBlock(std::uint8_t* dp, const std::uint8_t* sp, __m256i*) {
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dp));
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp));
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i saBytes = _mm256_srli_epi32(sv, 24), daBytes = _mm256_srli_epi32(dv, 24);
    const __m256 sa = _mm256_cvtepi32_ps(saBytes), da = _mm256_cvtepi32_ps(daBytes);
    const __m256 k = ByteQuotients(_mm256_sub_epi32(byteMask, saBytes));
    const __m256 na = _mm256_add_ps(_mm256_mul_ps(da, k), sa);
    const __m256 sourceWeight = ByteQuotients(saBytes);
    const __m256 targetWeight = _mm256_mul_ps(ByteQuotients(daBytes), k);
    const __m256 divisor = _mm256_div_ps(na, _mm256_set1_ps(255.0f));
    __m256i result = _mm256_cvttps_epi32(na);
    for (int c = 2; c >= 0; --c) {
        const __m256 sc = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(sv, 8 * c), byteMask));
        const __m256 dc = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(dv, 8 * c), byteMask));
        const __m256i value = _mm256_cvttps_epi32(_mm256_div_ps(
            _mm256_add_ps(_mm256_mul_ps(sourceWeight, sc), _mm256_mul_ps(targetWeight, dc)), divisor));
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
