// The blend loops into 32-bit targets with alpha compiled for AVX-512: sixteen pixels a register. Chosen at run time
// only on processors that have it (BlendFormat2.cpp). The quotients of bytes by 255 come from fused multiply-adds
// rather than divisions; the colours are divided as in the scalar form, each in a 32-bit lane of its own.
#include "render/software/BlendLoops.h"

#if VELMORA_BLEND_AVX512
// Standard headers first: only this file's own (internal) definitions may be compiled for AVX-512.
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#pragma GCC target("avx512f,avx512bw,avx512dq,avx512vl")
// GCC 12's own AVX-512 headers start some intrinsics from a deliberately undefined register and warn about it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "render/software/PixelSimdAvx512.h"

#include "render/software/OverShortcut.h"

namespace velmora {
namespace {

// i / 255 for whole numbers i in 0..255, correctly rounded as a division would be: the product with a two-part
// reciprocal is within 2^-48 of i / 255, and i / 255 (its bits repeat i's byte) is never that close to a point
// where single precision rounds the other way.
inline __m512 ByteQuotients(__m512i bytes) {
    const __m512 i = _mm512_cvtepi32_ps(bytes);
    const float high = 1.0f / 255.0f;
    const float low = float(1.0 / 255.0 - double(high));
    return _mm512_fmadd_ps(i, _mm512_set1_ps(high), _mm512_mul_ps(i, _mm512_set1_ps(low)));
}

// Byte `c` of each pixel in its 32-bit lane.
inline __m512i ChannelBytes(__m512i pixels, int c) {
    auto pick = [c](int pixel) { return int(0x80808000u | unsigned(4 * pixel + c)); };
    return _mm512_shuffle_epi8(pixels, _mm512_set4_epi32(pick(3), pick(2), pick(1), pick(0)));
}

// The same as a whole number in its single-precision lane.
inline __m512 Channel(__m512i pixels, int c) {
    return _mm512_cvtepi32_ps(ChannelBytes(pixels, c));
}

// Sixteen pixels from their colours and alpha, each a whole number in a 32-bit lane. Saturating packs clamp the
// colours at 255 as the scalar forms do, leaving each 128-bit quarter's four pixels as four runs of blue, green, red
// and alpha bytes; the shuffle interleaves them back.
inline __m512i PackPixels(const __m512i (&colour)[3], __m512i alpha) {
    const __m512i bytes =
        _mm512_packus_epi16(_mm512_packus_epi32(colour[0], colour[1]), _mm512_packus_epi32(colour[2], alpha));
    return _mm512_shuffle_epi8(bytes, _mm512_set4_epi32(0x0F0B0703, 0x0E0A0602, 0x0D090501, 0x0C080400));
}

// One byte of each of sixteen pixels in a 32-bit lane. The weighted loops' integer steps are written over the 16-bit
// operations (BlendFormat2Kernels.h); here they run on these lanes instead, with the same results since every
// product is of two bytes and fits the low half. So each colour of a pixel reaches its division in its own lane,
// with no unpacking, and no lane is spent on a quotient for alpha.
struct CByteLanes {
    __m512i v;
};
template <> inline CByteLanes Lanes<CByteLanes>(int value) {
    return {_mm512_set1_epi32(value)};
}
inline CByteLanes Add16(CByteLanes a, CByteLanes b) {
    return {_mm512_add_epi32(a.v, b.v)};
}
inline CByteLanes Sub16(CByteLanes a, CByteLanes b) {
    return {_mm512_sub_epi32(a.v, b.v)};
}
inline CByteLanes Min16(CByteLanes a, CByteLanes b) {
    return {_mm512_min_epi32(a.v, b.v)};
}
inline CByteLanes MulShift(CByteLanes a, CByteLanes b) {
    return {_mm512_srli_epi32(_mm512_mullo_epi16(a.v, b.v), 8)};
}

// The same test as KnownOverRun, on mask registers: the generic form's all-ones vectors cost this loop about a
// quarter of its time here.
inline EOverRun KnownOverRunMasks(__m512i targetAlpha, __m512i sourceAlpha) {
    const __m512i opaque = _mm512_set1_epi32(0xFF);
    if (_mm512_cmpneq_epi32_mask(sourceAlpha, opaque) == 0)
        return EOverRun::storeSource;
    const __mmask16 clearOrOpaque =
        _mm512_testn_epi32_mask(targetAlpha, targetAlpha) | _mm512_cmpeq_epi32_mask(targetAlpha, opaque);
    if ((_mm512_test_epi32_mask(sourceAlpha, sourceAlpha) | ~clearOrOpaque) == 0)
        return EOverRun::keepTarget;
    return EOverRun::compute;
}

// Sixteen pixels, one in each single-precision lane: per pixel the operations of the scalar "over" form in the same
// order.
inline void NormalAlphaFullBlock(std::uint8_t* dp, const std::uint8_t* sp, __m512i*) {
    const __m512i dv = _mm512_loadu_si512(dp);
    const __m512i sv = _mm512_loadu_si512(sp);
    const __m512i saBytes = _mm512_srli_epi32(sv, 24), daBytes = _mm512_srli_epi32(dv, 24);
    const EOverRun known = KnownOverRunMasks(daBytes, saBytes);
    if (known != EOverRun::compute) {
        if (known == EOverRun::storeSource)
            _mm512_storeu_si512(dp, sv);
        return;
    }
    const __m512 sa = _mm512_cvtepi32_ps(saBytes), da = _mm512_cvtepi32_ps(daBytes);
    const __m512 k = ByteQuotients(_mm512_sub_epi32(_mm512_set1_epi32(0xFF), saBytes));
    const __m512 na = _mm512_add_ps(_mm512_mul_ps(da, k), sa);
    const __m512 sourceWeight = ByteQuotients(saBytes);
    const __m512 targetWeight = _mm512_mul_ps(ByteQuotients(daBytes), k);
    const __m512 divisor = _mm512_div_ps(na, _mm512_set1_ps(255.0f));
    __m512i colour[3];
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
        const __m512 n =
            _mm512_add_ps(_mm512_mul_ps(sourceWeight, Channel(sv, c)), _mm512_mul_ps(targetWeight, Channel(dv, c)));
        colour[c] = _mm512_cvttps_epi32(_mm512_div_ps(n, divisor));
    }
    // Lanes with na < 0.5 may hold anything here; they keep the target.
    const __mmask16 keep = _mm512_cmp_ps_mask(na, _mm512_set1_ps(0.5f), _CMP_GE_OQ);
    _mm512_storeu_si512(dp, _mm512_mask_blend_epi32(keep, dv, PackPixels(colour, _mm512_cvttps_epi32(na))));
}

// Sixteen pixels of a loop with a source weight: per colour the scalar form's integer sum x, then x divided by
// na / 255 in single precision, truncated; where na is 0 the pixel stays as it was.
template <class W, class F> inline void WeightedBlock(std::uint8_t* dp, const std::uint8_t* sp, int h, __m512i*) {
    const __m512i dv = _mm512_loadu_si512(dp);
    const __m512i sv = _mm512_loadu_si512(sp);
    const CByteLanes da{_mm512_srli_epi32(dv, 24)};
    const CByteLanes e = W::E(CByteLanes{_mm512_srli_epi32(sv, 24)}, Lanes<CByteLanes>(h));
    const CByteLanes na = Add16(MulShift(da, Sub16(Lanes<CByteLanes>(255), e)), e);
    const __mmask16 changed = _mm512_test_epi32_mask(na.v, na.v);
    if (changed == 0)
        return;
    const __m512 alpha = ByteQuotients(na.v);
    __m512i colour[3];
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
        const CByteLanes d{ChannelBytes(dv, c)}, s{ChannelBytes(sv, c)};
        const CByteLanes x = F::Colour(d, s, da, MulShift(d, da), e);
        colour[c] = _mm512_cvttps_epi32(_mm512_div_ps(_mm512_cvtepi32_ps(x.v), alpha));
    }
    _mm512_storeu_si512(dp, _mm512_mask_blend_epi32(changed, dv, PackPixels(colour, na.v)));
}

} // namespace
} // namespace velmora

#include "render/software/BlendFormat2Kernels.h"

namespace velmora {

BlendRowFunction BlendLoopFormat2Avx512(int mode, int alphaSource, int fullOpacity) {
    return Format2Loop<__m512i>(mode, alphaSource, fullOpacity);
}

} // namespace velmora
#endif
