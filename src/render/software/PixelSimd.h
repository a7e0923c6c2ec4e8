// Vector building blocks of the blend loops: four pixels at a time (SSE2), colour bytes widened to 16-bit lanes, so
// that every 8-bit formula is evaluated exactly as in the scalar loops. The same operations exist for eight pixels
// (AVX2, PixelSimdAvx2.h), so the loops are written once over the vector type. Everything here has internal linkage:
// the header is compiled for two instruction sets and no definition may be shared between them.
#pragma once

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#define VELMORA_BLEND_SSE2 1
#include <emmintrin.h>
#else
#define VELMORA_BLEND_SSE2 0
#endif

#if VELMORA_BLEND_SSE2
namespace velmora {
namespace {

template <class V> V Load(const std::uint8_t* p);
template <class V> V Lanes(int value);
template <class V> V Set32(std::uint32_t value);
template <class V> V ColourLanes();

template <> inline __m128i Load<__m128i>(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
template <> inline __m128i Lanes<__m128i>(int value) {
    return _mm_set1_epi16(static_cast<short>(value));
}
template <> inline __m128i Set32<__m128i>(std::uint32_t value) {
    return _mm_set1_epi32(static_cast<int>(value));
}
// All-ones in the blue, green and red lanes of widened pixels, zero in the alpha lanes.
template <> inline __m128i ColourLanes<__m128i>() {
    return _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
}

inline __m128i Add16(__m128i a, __m128i b) {
    return _mm_add_epi16(a, b);
}
inline __m128i Sub16(__m128i a, __m128i b) {
    return _mm_sub_epi16(a, b);
}
inline __m128i And(__m128i a, __m128i b) {
    return _mm_and_si128(a, b);
}
inline __m128i AndNot(__m128i a, __m128i b) {
    return _mm_andnot_si128(a, b);
}
inline __m128i Or(__m128i a, __m128i b) {
    return _mm_or_si128(a, b);
}
inline __m128i Min16(__m128i a, __m128i b) {
    return _mm_min_epi16(a, b);
}
inline __m128i AddSaturate8(__m128i a, __m128i b) {
    return _mm_adds_epu8(a, b);
}
inline __m128i Equal32(__m128i a, __m128i b) {
    return _mm_cmpeq_epi32(a, b);
}
// True when every bit of the mask is set.
inline bool AllSet(__m128i mask) {
    return _mm_movemask_epi8(mask) == 0xFFFF;
}
inline __m128i WidenLow(__m128i v) {
    return _mm_unpacklo_epi8(v, _mm_setzero_si128());
}
inline __m128i WidenHigh(__m128i v) {
    return _mm_unpackhi_epi8(v, _mm_setzero_si128());
}
inline __m128i PackSaturate(__m128i lo, __m128i hi) {
    return _mm_packus_epi16(lo, hi);
}
// Each pixel's alpha lane copied into its four lanes.
inline __m128i BroadcastAlpha(__m128i v) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
// (a * b) >> 8 for a product of non-negative values below 65536.
inline __m128i MulShift(__m128i a, __m128i b) {
    return _mm_srli_epi16(_mm_mullo_epi16(a, b), 8);
}
// (a * b) >> 8 with an arithmetic shift, for a in 0..255 and b in -255..255: (2a) * (128b) fits the signed 16-bit
// lanes, and the high half of that 32-bit product is exactly (a * b * 256) >> 16.
inline __m128i MulShiftSigned(__m128i a, __m128i b) {
    return _mm_mulhi_epi16(_mm_slli_epi16(a, 1), _mm_slli_epi16(b, 7));
}

} // namespace
} // namespace velmora
#endif
