// The blend loops' vector operations for eight pixels at a time (AVX2). Include only in a file compiled for AVX2,
// after the standard headers; see PixelSimd.h.
#pragma once

#include <immintrin.h>

#include "render/software/PixelSimd.h"

namespace velmora {
namespace {

template <> inline __m256i Load<__m256i>(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void Store(std::uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
template <> inline __m256i Lanes<__m256i>(int value) {
    return _mm256_set1_epi16(static_cast<short>(value));
}
template <> inline __m256i Set32<__m256i>(std::uint32_t value) {
    return _mm256_set1_epi32(static_cast<int>(value));
}
template <> inline __m256i ColourLanes<__m256i>() {
    return _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
}

inline __m256i Add16(__m256i a, __m256i b) {
    return _mm256_add_epi16(a, b);
}
inline __m256i Sub16(__m256i a, __m256i b) {
    return _mm256_sub_epi16(a, b);
}
inline __m256i And(__m256i a, __m256i b) {
    return _mm256_and_si256(a, b);
}
inline __m256i AndNot(__m256i a, __m256i b) {
    return _mm256_andnot_si256(a, b);
}
inline __m256i Or(__m256i a, __m256i b) {
    return _mm256_or_si256(a, b);
}
inline __m256i Min16(__m256i a, __m256i b) {
    return _mm256_min_epi16(a, b);
}
inline __m256i AddSaturate8(__m256i a, __m256i b) {
    return _mm256_adds_epu8(a, b);
}
inline __m256i Equal32(__m256i a, __m256i b) {
    return _mm256_cmpeq_epi32(a, b);
}
inline bool AllSet(__m256i mask) {
    return _mm256_movemask_epi8(mask) == -1;
}
// Unpacking and packing work within each 128-bit half, so widening then packing returns the pixels in order.
inline __m256i WidenLow(__m256i v) {
    return _mm256_unpacklo_epi8(v, _mm256_setzero_si256());
}
inline __m256i WidenHigh(__m256i v) {
    return _mm256_unpackhi_epi8(v, _mm256_setzero_si256());
}
inline __m256i PackSaturate(__m256i lo, __m256i hi) {
    return _mm256_packus_epi16(lo, hi);
}
inline __m256i BroadcastAlpha(__m256i v) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
inline __m256i MulShift(__m256i a, __m256i b) {
    return _mm256_srli_epi16(_mm256_mullo_epi16(a, b), 8);
}
inline __m256i MulShiftSigned(__m256i a, __m256i b) {
    return _mm256_mulhi_epi16(_mm256_slli_epi16(a, 1), _mm256_slli_epi16(b, 7));
}

} // namespace
} // namespace velmora
