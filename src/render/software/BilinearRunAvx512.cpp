// The bilinear interior of a transformed copy's row compiled for AVX-512 (F and BW). Chosen at run time only on
// processors that have both (TransformSampler.cpp).
#include "render/software/BilinearRun.h"

#if VELMORA_BLEND_AVX512
// GCC 12's AVX-512 intrinsics start some results from a deliberately undefined register, which its own
// uninitialized-value warnings then report from inside the header.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Standard headers first: only this file's own definitions may be compiled for AVX-512.
#include <cstddef>
#include <cstring>
#include <immintrin.h>

#pragma GCC target("avx512f,avx512bw")

namespace velmora {
namespace {

// Byte shuffle that copies word i of each lane into words 0-3 and word i + 4 into words 4-7.
inline __m512i Pick(int i) {
    const char lo = char(2 * i), hi = char(2 * i + 1), lo4 = char(2 * i + 8), hi4 = char(2 * i + 9);
    return _mm512_broadcast_i32x4(
        _mm_setr_epi8(lo, hi, lo, hi, lo, hi, lo, hi, lo4, hi4, lo4, hi4, lo4, hi4, lo4, hi4));
}

// Pixels k, 4 + k, 8 + k and 12 + k of sixteen, one a lane: the top neighbour pair in the low quadword and the bottom
// pair in the high one. Each quadword is loaded by a masked broadcast, which needs no shuffle; the top and bottom
// pairs are merged in two separate chains.
inline __m512i Neighbours(const std::uint8_t* upper, const std::uint8_t* lower, const std::int32_t* offsets, int k) {
    __m512i top = _mm512_setzero_si512(), bottom = _mm512_setzero_si512();
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        std::int64_t t, b;
        std::memcpy(&t, upper + offsets[4 * j + k], 8);
        std::memcpy(&b, lower + offsets[4 * j + k], 8);
        top = _mm512_mask_set1_epi64(top, __mmask8(1 << (2 * j)), t);
        bottom = _mm512_mask_set1_epi64(bottom, __mmask8(2 << (2 * j)), b);
    }
    return _mm512_or_si512(top, bottom);
}

// The filtered pixels k, 4 + k, 8 + k and 12 + k, each lane's left neighbours' share in words 0-3 and the right
// ones' in words 4-7. Every neighbour is widened into the high byte of a 16-bit lane, so that the unsigned high
// multiply by its weight gives (byte * weight) >> 8 exactly; `top` and `bottom` hold the weights as words, spread
// over the lanes of their neighbours by `pick`.
inline __m512i Shares(__m512i neighbours, __m512i top, __m512i bottom, __m512i pick) {
    const __m512i zero = _mm512_setzero_si512();
    return _mm512_add_epi16(
        _mm512_mulhi_epu16(_mm512_unpacklo_epi8(zero, neighbours), _mm512_shuffle_epi8(top, pick)),
        _mm512_mulhi_epu16(_mm512_unpackhi_epi8(zero, neighbours), _mm512_shuffle_epi8(bottom, pick)));
}

// Two pixels a lane, in order, from the shares of pixels a and a + 1 of every four.
inline __m512i Sum(__m512i a, __m512i b) {
    return _mm512_add_epi16(_mm512_unpacklo_epi64(a, b), _mm512_unpackhi_epi64(a, b));
}

} // namespace

void FilterRunAvx512(const TSampleSource& source, std::int64_t u, std::int64_t v, std::int64_t dudx, std::int64_t dvdx,
                     std::uint8_t* o, int count) {
    // An opaque source reads alpha 255 from every neighbour.
    const __m512i alphaBits = source.opaque ? _mm512_set1_epi32(-16777216) : _mm512_setzero_si512();
    const __m512i one = _mm512_set1_epi16(1), full = _mm512_set1_epi16(256);
    // Byte 1 of each of a lane's four dwords into words 0-3 and again into words 4-7, the high bytes 0.
    const __m512i fractions =
        _mm512_broadcast_i32x4(_mm_setr_epi8(1, -128, 5, -128, 9, -128, 13, -128, 1, -128, 5, -128, 9, -128, 13, -128));
    const __m512i leftHalf = _mm512_broadcast_i32x4(_mm_set_epi64x(0, 0x00FF00FF00FF00FF)); // words 0-3 of a lane
    const std::uint8_t* upper = source.pixels;
    const std::uint8_t* lower = source.pixels + source.pitch;
    const __m512i pitchAndFour = _mm512_set1_epi32(int(source.pitch) | 4 << 16);
    const __m512i picks[4] = {Pick(0), Pick(1), Pick(2), Pick(3)};
    // Within the run every position fits 32 bits, so stepping the lanes with wrapping 32-bit adds is exact.
    alignas(64) std::int32_t us[16], vs[16];
    for (int k = 0; k < 16; ++k) {
        us[k] = std::int32_t(u + k * dudx);
        vs[k] = std::int32_t(v + k * dvdx);
    }
    __m512i U = _mm512_load_si512(us);
    __m512i V = _mm512_load_si512(vs);
    const __m512i stepU = _mm512_set1_epi32(std::int32_t(std::uint32_t(std::uint64_t(dudx) * 16)));
    const __m512i stepV = _mm512_set1_epi32(std::int32_t(std::uint32_t(std::uint64_t(dvdx) * 16)));
    for (int c = 0; c + 16 <= count; c += 16, o += 64, U = _mm512_add_epi32(U, stepU), V = _mm512_add_epi32(V, stepV)) {
        // Per lane, as words: the fractions (bits 8-15 of the positions) of its four pixels, twice; 255 - fx is fx
        // with its low eight bits flipped.
        const __m512i fy2 = _mm512_shuffle_epi8(V, fractions);
        const __m512i across = _mm512_xor_si512(_mm512_shuffle_epi8(U, fractions), leftHalf); // 255 - fx, then fx
        // Every product is below 65536, so the 16-bit multiply keeps it whole.
        auto weight = [&](__m512i a) {
            return _mm512_add_epi16(_mm512_srli_epi16(_mm512_mullo_epi16(a, across), 8), one);
        };
        // Per lane: words 0-3 the left weights of its four pixels, words 4-7 the right ones.
        const __m512i top = weight(_mm512_sub_epi16(full, fy2));
        const __m512i bottom = weight(_mm512_add_epi16(fy2, one));
        // Per pixel: the row (V >> 16) in the low word, the column (U >> 16) in the high one.
        const __m512i yx = _mm512_mask_blend_epi16(0xAAAAAAAA, _mm512_srli_epi32(V, 16), U);
        alignas(64) std::int32_t offsets[16];
        _mm512_store_si512(offsets, _mm512_madd_epi16(yx, pitchAndFour));
        // Read back from memory: extracting each offset from the register instead costs a shuffle apiece.
        asm("" : : "r"(offsets) : "memory");
        __m512i shares[4];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
            shares[k] = Shares(_mm512_or_si512(Neighbours(upper, lower, offsets, k), alphaBits), top, bottom, picks[k]);
        _mm512_storeu_si512(o, _mm512_packus_epi16(Sum(shares[0], shares[1]), Sum(shares[2], shares[3])));
    }
}

} // namespace velmora
#endif
