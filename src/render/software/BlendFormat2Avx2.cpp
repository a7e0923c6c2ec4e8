// The blend loops into 32-bit targets with alpha compiled for AVX2 with fused multiply-add: eight pixels a register,
// the quotients of bytes by 255 from fused multiply-adds and each colour divided in a lane of its own, as in the
// AVX-512 form (BlendFormat2Avx512.cpp). Chosen at run time only on processors that have both (BlendFormat2.cpp).
#include "render/software/BlendLoops.h"

#if VELMORA_BLEND_AVX2
// Standard headers first: only this file's own (internal) definitions may be compiled for AVX2.
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#pragma GCC target("avx2,fma")

#include "render/software/PixelSimdAvx2.h"

#include "render/software/OverShortcut.h"

namespace velmora {
namespace {

// i / 255 for whole numbers i in 0..255, correctly rounded (see the AVX-512 form).
inline __m256 ByteQuotients(__m256i bytes) {
    const __m256 i = _mm256_cvtepi32_ps(bytes);
    const float high = 1.0f / 255.0f;
    const float low = float(1.0 / 255.0 - double(high));
    return _mm256_fmadd_ps(i, _mm256_set1_ps(high), _mm256_mul_ps(i, _mm256_set1_ps(low)));
}

// Byte `c` of each pixel in its 32-bit lane.
inline __m256i ChannelBytes(__m256i pixels, int c) {
    auto pick = [c](int pixel) { return char(4 * pixel + c); };
    const char z = char(0x80);
    const __m256i pattern = _mm256_setr_epi8(pick(0), z, z, z, pick(1), z, z, z, pick(2), z, z, z, pick(3), z, z, z,
                                             pick(0), z, z, z, pick(1), z, z, z, pick(2), z, z, z, pick(3), z, z, z);
    return _mm256_shuffle_epi8(pixels, pattern);
}

// The same as a whole number in its single-precision lane.
inline __m256 Channel(__m256i pixels, int c) {
    return _mm256_cvtepi32_ps(ChannelBytes(pixels, c));
}

// Eight pixels from their colours and alpha, each a whole number in a 32-bit lane: as in the AVX-512 form, saturating
// packs, then each 128-bit half's bytes interleaved back into pixels.
inline __m256i PackPixels(const __m256i (&colour)[3], __m256i alpha) {
    const __m256i bytes =
        _mm256_packus_epi16(_mm256_packus_epi32(colour[0], colour[1]), _mm256_packus_epi32(colour[2], alpha));
    const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                                           13, 2, 6, 10, 14, 3, 7, 11, 15);
    return _mm256_shuffle_epi8(bytes, order);
}

// One byte of each of eight pixels in a 32-bit lane, for the weighted loops' integer steps (see the AVX-512 form).
struct CByteLanes {
    __m256i v;
};
template <> inline CByteLanes Lanes<CByteLanes>(int value) {
    return {_mm256_set1_epi32(value)};
}
inline CByteLanes Add16(CByteLanes a, CByteLanes b) {
    return {_mm256_add_epi32(a.v, b.v)};
}
inline CByteLanes Sub16(CByteLanes a, CByteLanes b) {
    return {_mm256_sub_epi32(a.v, b.v)};
}
inline CByteLanes Min16(CByteLanes a, CByteLanes b) {
    return {_mm256_min_epi32(a.v, b.v)};
}
inline CByteLanes MulShift(CByteLanes a, CByteLanes b) {
    return {_mm256_srli_epi32(_mm256_mullo_epi16(a.v, b.v), 8)};
}

// Eight pixels, one in each single-precision lane: per pixel the operations of the scalar "over" form in the same
// order.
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
    const __m256 sa = _mm256_cvtepi32_ps(saBytes), da = _mm256_cvtepi32_ps(daBytes);
    const __m256 k = ByteQuotients(_mm256_sub_epi32(_mm256_set1_epi32(0xFF), saBytes));
    const __m256 na = _mm256_add_ps(_mm256_mul_ps(da, k), sa);
    const __m256 sourceWeight = ByteQuotients(saBytes);
    const __m256 targetWeight = _mm256_mul_ps(ByteQuotients(daBytes), k);
    const __m256 divisor = _mm256_div_ps(na, _mm256_set1_ps(255.0f));
    __m256i colour[3];
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
        const __m256 n =
            _mm256_add_ps(_mm256_mul_ps(sourceWeight, Channel(sv, c)), _mm256_mul_ps(targetWeight, Channel(dv, c)));
        colour[c] = _mm256_cvttps_epi32(_mm256_div_ps(n, divisor));
    }
    // Lanes with na < 0.5 may hold anything here; they keep the target.
    const __m256i keep = _mm256_castps_si256(_mm256_cmp_ps(na, _mm256_set1_ps(0.5f), _CMP_GE_OQ));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp),
                        _mm256_blendv_epi8(dv, PackPixels(colour, _mm256_cvttps_epi32(na)), keep));
}

// Eight pixels of a loop with a source weight, each colour in a lane of its own as in the AVX-512 form; where na is
// 0 the pixel stays as it was.
template <class W, class F> inline void WeightedBlock(std::uint8_t* dp, const std::uint8_t* sp, int h, __m256i*) {
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dp));
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp));
    const CByteLanes da{_mm256_srli_epi32(dv, 24)};
    const CByteLanes e = W::E(CByteLanes{_mm256_srli_epi32(sv, 24)}, Lanes<CByteLanes>(h));
    const CByteLanes na = Add16(MulShift(da, Sub16(Lanes<CByteLanes>(255), e)), e);
    const __m256i empty = _mm256_cmpeq_epi32(na.v, _mm256_setzero_si256());
    if (_mm256_movemask_epi8(empty) == -1)
        return;
    const __m256 alpha = ByteQuotients(na.v);
    __m256i colour[3];
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
        const CByteLanes d{ChannelBytes(dv, c)}, s{ChannelBytes(sv, c)};
        const CByteLanes x = F::Colour(d, s, da, MulShift(d, da), e);
        colour[c] = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(x.v), alpha));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), _mm256_blendv_epi8(PackPixels(colour, na.v), dv, empty));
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
