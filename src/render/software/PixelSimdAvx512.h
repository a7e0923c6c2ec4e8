// The blend loops' vector operations for sixteen pixels at a time (AVX-512 with byte and word lanes). Include only in
// a file compiled for AVX-512, after the standard headers; see PixelSimd.h. Comparisons give a vector of all-ones or
// zero lanes, as the narrower forms do, so the loops stay written once over the vector type.
#pragma once

#include <immintrin.h>

#include "render/software/PixelSimd.h"

namespace velmora {
namespace {

template <> inline __m512i Load<__m512i>(const std::uint8_t* p) {
    return _mm512_loadu_si512(p);
}
inline void Store(std::uint8_t* p, __m512i v) {
    _mm512_storeu_si512(p, v);
}
template <> inline __m512i Lanes<__m512i>(int value) {
    return _mm512_set1_epi16(static_cast<short>(value));
}
template <> inline __m512i Set32<__m512i>(std::uint32_t value) {
    return _mm512_set1_epi32(static_cast<int>(value));
}
template <> inline __m512i ColourLanes<__m512i>() {
    return _mm512_set1_epi64(0x0000FFFFFFFFFFFF);
}

inline __m512i Add16(__m512i a, __m512i b) {
    return _mm512_add_epi16(a, b);
}
inline __m512i Sub16(__m512i a, __m512i b) {
    return _mm512_sub_epi16(a, b);
}
inline __m512i And(__m512i a, __m512i b) {
    return _mm512_and_si512(a, b);
}
inline __m512i AndNot(__m512i a, __m512i b) {
    return _mm512_andnot_si512(a, b);
}
inline __m512i Or(__m512i a, __m512i b) {
    return _mm512_or_si512(a, b);
}
inline __m512i Min16(__m512i a, __m512i b) {
    return _mm512_min_epi16(a, b);
}
inline __m512i AddSaturate8(__m512i a, __m512i b) {
    return _mm512_adds_epu8(a, b);
}
inline __m512i Equal32(__m512i a, __m512i b) {
    return _mm512_movm_epi32(_mm512_cmpeq_epi32_mask(a, b));
}
inline bool AllSet(__m512i mask) {
    return _mm512_cmpneq_epi32_mask(mask, _mm512_set1_epi32(-1)) == 0;
}
// Unpacking and packing work within each 128-bit quarter, so widening then packing returns the pixels in order.
inline __m512i WidenLow(__m512i v) {
    return _mm512_unpacklo_epi8(v, _mm512_setzero_si512());
}
inline __m512i WidenHigh(__m512i v) {
    return _mm512_unpackhi_epi8(v, _mm512_setzero_si512());
}
inline __m512i PackSaturate(__m512i lo, __m512i hi) {
    return _mm512_packus_epi16(lo, hi);
}
inline __m512i BroadcastAlpha(__m512i v) {
    return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
inline __m512i MulShift(__m512i a, __m512i b) {
    return _mm512_srli_epi16(_mm512_mullo_epi16(a, b), 8);
}
inline __m512i MulShiftSigned(__m512i a, __m512i b) {
    return _mm512_mulhi_epi16(_mm512_slli_epi16(a, 1), _mm512_slli_epi16(b, 7));
}

} // namespace
} // namespace velmora
