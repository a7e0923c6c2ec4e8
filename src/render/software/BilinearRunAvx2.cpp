// The bilinear interior of a transformed copy's row compiled for AVX2. Chosen at run time only on processors that
// have AVX2 (TransformSampler.cpp).
#include "render/software/BilinearRun.h"

#if VELMORA_BLEND_AVX2
// Standard headers first: only this file's own definitions may be compiled for AVX2.
#include <cstddef>
#include <immintrin.h>

#pragma GCC target("avx2")

namespace velmora {
namespace {

// The four neighbours of pixel `a` in the low half and of pixel `b` in the high half, top pair then bottom pair.
inline __m256i Neighbours(const std::uint8_t* a, const std::uint8_t* b, std::ptrdiff_t pitch) {
    auto pixel = [pitch](const std::uint8_t* p) {
        const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(top), reinterpret_cast<const double*>(p + pitch)));
    };
    return _mm256_inserti128_si256(_mm256_castsi128_si256(pixel(a)), pixel(b), 1);
}

// The filtered pixels `a` and `b` (low four words of each half). Every neighbour is widened into the high byte of a
// 16-bit lane, so that the unsigned high multiply by its weight gives (byte * weight) >> 8 exactly; `pick` spreads
// the pair's weights over the lanes of their neighbours.
inline __m256i FilterPair(__m256i neighbours, __m256i top, __m256i bottom, __m256i pick, __m256i alphaBits) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i n = _mm256_or_si256(neighbours, alphaBits);
    const __m256i sum =
        _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, n), _mm256_shuffle_epi8(top, pick)),
                         _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, n), _mm256_shuffle_epi8(bottom, pick)));
    return _mm256_add_epi16(sum, _mm256_srli_si256(sum, 8));
}

// Byte shuffle that copies word i of each half into words 0-3 and word i + 4 into words 4-7.
inline __m256i Pick(int i) {
    const char lo = char(2 * i), hi = char(2 * i + 1), lo4 = char(2 * i + 8), hi4 = char(2 * i + 9);
    const __m128i half = _mm_setr_epi8(lo, hi, lo, hi, lo, hi, lo, hi, lo4, hi4, lo4, hi4, lo4, hi4, lo4, hi4);
    return _mm256_broadcastsi128_si256(half);
}

} // namespace

void FilterRunAvx2(const TSampleSource& source, std::int64_t u, std::int64_t v, std::int64_t dudx, std::int64_t dvdx,
                   std::uint8_t* o, int count) {
    // An opaque source reads alpha 255 from every neighbour.
    const __m256i alphaBits = source.opaque ? _mm256_set1_epi32(-16777216) : _mm256_setzero_si256();
    const __m256i lowByte = _mm256_set1_epi32(255), one = _mm256_set1_epi32(1), full = _mm256_set1_epi32(256);
    const std::ptrdiff_t pitch = source.pitch;
    const __m256i pitchAndFour = _mm256_set1_epi32(int(pitch) | 4 << 16);
    const __m256i picks[4] = {Pick(0), Pick(1), Pick(2), Pick(3)};
    // Within the run every position fits 32 bits, so stepping the lanes with wrapping 32-bit adds is exact.
    alignas(32) std::int32_t us[8], vs[8];
    for (int k = 0; k < 8; ++k) {
        us[k] = std::int32_t(u + k * dudx);
        vs[k] = std::int32_t(v + k * dvdx);
    }
    __m256i U = _mm256_load_si256(reinterpret_cast<const __m256i*>(us));
    __m256i V = _mm256_load_si256(reinterpret_cast<const __m256i*>(vs));
    const __m256i stepU = _mm256_set1_epi32(std::int32_t(std::uint32_t(std::uint64_t(dudx) * 8)));
    const __m256i stepV = _mm256_set1_epi32(std::int32_t(std::uint32_t(std::uint64_t(dvdx) * 8)));
    for (int c = 0; c + 8 <= count; c += 8, o += 32, U = _mm256_add_epi32(U, stepU), V = _mm256_add_epi32(V, stepV)) {
        const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(U, 8), lowByte);
        const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(V, 8), lowByte);
        // Products below 65536 in the low half of each 32-bit lane, where the 16-bit multiply keeps them whole.
        const __m256i up = _mm256_sub_epi32(full, fy), down = _mm256_add_epi32(fy, one);
        const __m256i left = _mm256_sub_epi32(lowByte, fx);
        auto weight = [&](__m256i a, __m256i b) {
            return _mm256_add_epi32(_mm256_srli_epi32(_mm256_mullo_epi16(a, b), 8), one);
        };
        // Per half: words 0-3 the left weights of its four pixels, words 4-7 the right ones.
        const __m256i top = _mm256_packs_epi32(weight(up, left), weight(up, fx));
        const __m256i bottom = _mm256_packs_epi32(weight(down, left), weight(down, fx));
        const __m256i yx = _mm256_or_si256(_mm256_srli_epi32(V, 16), _mm256_slli_epi32(_mm256_srli_epi32(U, 16), 16));
        alignas(32) std::int32_t offsets[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), _mm256_madd_epi16(yx, pitchAndFour));
        const std::uint8_t* base = source.pixels;
        __m256i r[4];
        for (int i = 0; i < 4; ++i)
            r[i] = FilterPair(Neighbours(base + offsets[i], base + offsets[i + 4], pitch), top, bottom, picks[i],
                              alphaBits);
        // Halves hold pixels 0-3 and 4-7, so the packs put all eight in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                            _mm256_packus_epi16(_mm256_unpacklo_epi64(r[0], r[1]), _mm256_unpacklo_epi64(r[2], r[3])));
    }
}

} // namespace velmora
#endif
