// SSE2 building blocks of the blend loops: four pixels at a time, colour bytes widened to 16-bit lanes, so that every
// 8-bit formula is evaluated exactly as in the scalar loops. Without SSE2 only the scalar loops are built.
#pragma once

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#define VELMORA_BLEND_SSE2 1
#include <emmintrin.h>
#else
#define VELMORA_BLEND_SSE2 0
#endif

namespace velmora::pixelsimd {

#if VELMORA_BLEND_SSE2

inline __m128i Load4(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline __m128i AlphaMask() { return _mm_set1_epi32(static_cast<int>(0xFF000000u)); }
// All-ones in the blue, green and red lanes of widened pixels, zero in the alpha lanes.
inline __m128i ColourLanes() { return _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1); }
inline __m128i Lanes(int value) { return _mm_set1_epi16(static_cast<short>(value)); }

// Each pixel's alpha lane copied into its four lanes.
inline __m128i BroadcastAlpha(__m128i v)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// (a * b) >> 8 for a product of non-negative values below 65536.
inline __m128i MulShift(__m128i a, __m128i b) { return _mm_srli_epi16(_mm_mullo_epi16(a, b), 8); }

// (a * b) >> 8 with an arithmetic shift, for a in 0..255 and b in -255..255: (2a) * (128b) fits the signed 16-bit
// lanes, and the high half of that 32-bit product is exactly (a * b * 256) >> 16.
inline __m128i MulShiftSigned(__m128i a, __m128i b)
{
    return _mm_mulhi_epi16(_mm_slli_epi16(a, 1), _mm_slli_epi16(b, 7));
}

inline __m128i Select(__m128i mask, __m128i whenSet, __m128i otherwise)
{
    return _mm_or_si128(_mm_and_si128(mask, whenSet), _mm_andnot_si128(mask, otherwise));
}

// Runs `formula`(d, s, sa) on the 16-bit lanes of four pixels and packs the results with unsigned saturation (so
// results above 255 become 255, as sat() does). The destination alpha byte is kept; with `skipTransparent`, pixels
// whose source alpha is 0 keep all four destination bytes. A formula that already yields the destination value in the
// alpha lane passes `alphaKept` and saves the final merge.
template <bool skipTransparent, class Formula, bool alphaKept = false>
inline __m128i Blend4(__m128i d, __m128i s, Formula formula)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i sLo = _mm_unpacklo_epi8(s, zero);
    const __m128i sHi = _mm_unpackhi_epi8(s, zero);
    const __m128i dLo = _mm_unpacklo_epi8(d, zero);
    const __m128i dHi = _mm_unpackhi_epi8(d, zero);
    const __m128i rLo = formula(dLo, sLo, BroadcastAlpha(sLo));
    const __m128i rHi = formula(dHi, sHi, BroadcastAlpha(sHi));
    __m128i r = _mm_packus_epi16(rLo, rHi);
    if constexpr (!alphaKept)
        r = Select(AlphaMask(), d, r);
    if constexpr (skipTransparent) {
        const __m128i transparent = _mm_cmpeq_epi32(_mm_and_si128(s, AlphaMask()), zero);
        r = Select(transparent, d, r);
    }
    return r;
}

// All-ones in the pixels whose blue, green and red equal the 0xRRGGBB key.
inline __m128i MatchesKey(__m128i s, std::uint32_t key)
{
    return _mm_cmpeq_epi32(_mm_and_si128(s, _mm_set1_epi32(0x00FFFFFF)), _mm_set1_epi32(static_cast<int>(key)));
}

#endif

} // namespace velmora::pixelsimd
