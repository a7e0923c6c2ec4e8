// The blend loops into 32-bit targets with alpha (the intermediate surfaces of layer sets), written once over the
// vector type (see PixelSimd.h): the destination alpha is computed, and the colour is divided by the result alpha in
// floating point. Internal linkage throughout, as this header is compiled for more than one instruction set; a TU
// includes it after the vector operations of its instruction set and supplies NormalAlphaFullBlock for its vector
// type, and DivideLanes or a WeightedBlock of its own.
#pragma once

#include <cstring>

#include "render/software/BlendLoops.h"
#include "render/software/BlendScalar.h"
#include "render/software/OverShortcut.h"
#include "render/software/PixelSimd.h"

namespace velmora {
namespace {

// x divided by na / 255, truncated to a byte. The sum x never exceeds the weight na, so the clamp only guards
// against rounding.
inline u8 DivideByAlpha(int x, float alpha) {
    const float value = float(x) / alpha;
    return value >= 255.0f ? u8(255) : static_cast<u8>(static_cast<int>(value));
}

// Loops with a full-opacity opaque source: the result is opaque.
template <class F> void OpaqueFullRow(u8* d, const u8* s, int n, int, u32) {
    for (int i = 0; i < n; ++i, d += 4, s += 4) {
        const int da = d[3];
        for (int c = 0; c < 3; ++c)
            d[c] = static_cast<u8>(F::Colour(d[c], s[c], da));
        d[3] = 255;
    }
}

struct NormalOpaque {
    static int Colour(int, int s, int) { return s; }
};
struct AddOpaque {
    static int Colour(int d, int s, int da) { return ((da * Sat(s + d)) >> 8) + ((s * (255 - da)) >> 8); }
};
struct MultiplyOpaque {
    static int Colour(int d, int s, int da) {
        const int sd = d * da / 256;
        return sd * s / 256 + ((s * (255 - da)) >> 8);
    }
};
struct ScreenOpaque {
    static int Colour(int d, int s, int da) {
        const int sd = d * da / 256;
        return Sat(sd + ((s * (255 - sd)) >> 8));
    }
};

// Where the source weight e comes from.
struct WeightOpaquePartial {
    static int E(int, int h) { return h; }
#if VELMORA_BLEND_SSE2
    template <class V> static V E(V, V h) {
        return h;
    }
#endif
};
struct WeightAlphaFull {
    static int E(int sa, int) { return sa; }
#if VELMORA_BLEND_SSE2
    template <class V> static V E(V sa, V) {
        return sa;
    }
#endif
};
struct WeightAlphaPartial {
    static int E(int sa, int h) { return (h * sa) >> 8; }
#if VELMORA_BLEND_SSE2
    template <class V> static V E(V sa, V h) {
        return MulShift(h, sa);
    }
#endif
};

#if VELMORA_BLEND_SSE2
// x divided by na / 255 in single-precision lanes, the same operations as DivideByAlpha; saturated at 255 by the
// final pack like the scalar clamp.
inline __m128i DivideLanes(__m128i x, __m128i na) {
    const __m128i zero = _mm_setzero_si128();
    const __m128 scale = _mm_set1_ps(255.0f);
    __m128i r[2];
    for (int part = 0; part < 2; ++part) {
        const __m128i x32 = part ? _mm_unpackhi_epi16(x, zero) : _mm_unpacklo_epi16(x, zero);
        const __m128i na32 = part ? _mm_unpackhi_epi16(na, zero) : _mm_unpacklo_epi16(na, zero);
        const __m128 alpha = _mm_div_ps(_mm_cvtepi32_ps(na32), scale);
        r[part] = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(x32), alpha));
    }
    return _mm_packs_epi32(r[0], r[1]);
}
#endif

#if VELMORA_BLEND_SSE2
// A register of pixels of a loop with a source weight: the integer sums in 16-bit lanes, then DivideLanes(x, na)
// gives x divided by na / 255 in each colour lane, exactly as the scalar form.
template <class W, class F, class V> inline void WeightedBlock(u8* dp, const u8* sp, int h, V*) {
    const V dv = Load<V>(dp), sv = Load<V>(sp);
    const V hv = Lanes<V>(h);
    V halves[2];
    for (int half = 0; half < 2; ++half) {
        const V d = half ? WidenHigh(dv) : WidenLow(dv);
        const V s = half ? WidenHigh(sv) : WidenLow(sv);
        const V da = BroadcastAlpha(d);
        const V e = W::E(BroadcastAlpha(s), hv);
        const V na = Add16(MulShift(da, Sub16(Lanes<V>(255), e)), e);
        const V x = F::Colour(d, s, da, MulShift(d, da), e);
        // The alpha lane takes na.
        halves[half] = Or(And(ColourLanes<V>(), DivideLanes(x, na)), AndNot(ColourLanes<V>(), na));
    }
    const V result = PackSaturate(halves[0], halves[1]);
    const V alphaMask = Set32<V>(0xFF000000u);
    const V empty = Equal32(And(result, alphaMask), Set32<V>(0));
    Store(dp, Or(And(empty, dv), AndNot(empty, result)));
}
#endif

// Loops with a source weight e: na = (da * (255 - e) >> 8) + e; nothing changes where na = 0.
template <class W, class F, class V> void WeightedRow(u8* d, const u8* s, int n, int h, u32) {
    int i = 0;
#if VELMORA_BLEND_SSE2
    constexpr int step = int(sizeof(V) / 4);
    for (; i + step <= n; i += step, d += 4 * step, s += 4 * step)
        WeightedBlock<W, F>(d, s, h, static_cast<V*>(nullptr));
#endif
    for (; i < n; ++i, d += 4, s += 4) {
        const int e = W::E(s[3], h);
        const int da = d[3];
        const int na = ((da * (255 - e)) >> 8) + e;
        if (na == 0)
            continue;
        const float alpha = float(na) / 255.0f;
        for (int c = 0; c < 3; ++c) {
            const int sd = d[c] * da / 256;
            d[c] = DivideByAlpha(F::Colour(d[c], s[c], da, sd, e), alpha);
        }
        d[3] = static_cast<u8>(na);
    }
}

#if VELMORA_BLEND_SSE2
template <class V> inline V Complement(V v) {
    return Sub16(Lanes<V>(255), v);
}
#endif

struct NormalWeighted {
    static int Colour(int, int s, int, int sd, int e) { return ((sd * (255 - e)) >> 8) + ((e * s) >> 8); }
#if VELMORA_BLEND_SSE2
    template <class V> static V Colour(V, V s, V, V sd, V e) {
        return Add16(MulShift(sd, Complement(e)), MulShift(e, s));
    }
#endif
};
struct AddWeighted {
    static int Colour(int d, int s, int da, int sd, int e) {
        return ((e * ((da * Sat(s + d)) >> 8)) >> 8) + ((sd * (255 - e)) >> 8) + ((((e * s) >> 8) * (255 - da)) >> 8);
    }
#if VELMORA_BLEND_SSE2
    template <class V> static V Colour(V d, V s, V da, V sd, V e) {
        const V sum = Min16(Add16(s, d), Lanes<V>(255));
        return Add16(Add16(MulShift(e, MulShift(da, sum)), MulShift(sd, Complement(e))),
                     MulShift(MulShift(e, s), Complement(da)));
    }
#endif
};
struct MultiplyWeighted {
    static int Colour(int, int s, int da, int sd, int e) {
        const int t = (e * s) >> 8;
        return ((sd * t) >> 8) + ((sd * (255 - e)) >> 8) + ((t * (255 - da)) >> 8);
    }
#if VELMORA_BLEND_SSE2
    template <class V> static V Colour(V, V s, V da, V sd, V e) {
        const V t = MulShift(e, s);
        return Add16(Add16(MulShift(sd, t), MulShift(sd, Complement(e))), MulShift(t, Complement(da)));
    }
#endif
};
struct ScreenWeighted {
    static int Colour(int, int s, int, int sd, int e) { return ((((e * s) >> 8) * (255 - sd)) >> 8) + sd; }
#if VELMORA_BLEND_SSE2
    template <class V> static V Colour(V, V s, V, V sd, V e) {
        return Add16(MulShift(MulShift(e, s), Complement(sd)), sd);
    }
#endif
};

// The alpha source at full opacity in normal mode is the "over" operator evaluated in floating point.
inline void NormalAlphaFullPixel(u8* d, const u8* s) {
    const int sa = s[3];
    const int da = d[3];
    const float k = float(255 - sa) / 255.0f;
    const float na = float(da) * k + float(sa);
    if (!(na >= 0.5f))
        return;
    for (int c = 0; c < 3; ++c) {
        const float value = (float(sa) / 255.0f * float(s[c]) + float(da) / 255.0f * k * float(d[c])) / (na / 255.0f);
        d[c] = value >= 255.0f ? u8(255) : static_cast<u8>(static_cast<int>(value));
    }
    d[3] = static_cast<u8>(static_cast<int>(na));
}

#if VELMORA_BLEND_SSE2
// One pixel with its four bytes in single-precision lanes, the same operations in the same order as above.
inline void NormalAlphaFullVector(u8* d, const u8* s) {
    const __m128i zero = _mm_setzero_si128();
    auto toFloats = [&](const u8* p) {
        std::int32_t bytes;
        std::memcpy(&bytes, p, 4);
        const __m128i v = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero);
        return _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, zero));
    };
    const __m128 sf = toFloats(s), df = toFloats(d);
    const __m128 sa = _mm_shuffle_ps(sf, sf, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 da = _mm_shuffle_ps(df, df, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 full = _mm_set1_ps(255.0f);
    const __m128 k = _mm_div_ps(_mm_sub_ps(full, sa), full);
    const __m128 na = _mm_add_ps(_mm_mul_ps(da, k), sa);
    const float alpha = _mm_cvtss_f32(na);
    if (!(alpha >= 0.5f))
        return;
    const __m128 value = _mm_div_ps(
        _mm_add_ps(_mm_mul_ps(_mm_div_ps(sa, full), sf), _mm_mul_ps(_mm_mul_ps(_mm_div_ps(da, full), k), df)),
        _mm_div_ps(na, full));
    const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(value), zero);
    const std::int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(words, zero));
    std::memcpy(d, &packed, 3);
    d[3] = static_cast<u8>(static_cast<int>(alpha));
}
#endif

#if VELMORA_BLEND_SSE2
// i / 255 for every byte i, so the divisions that only depend on a byte are looked up; the same single-precision
// quotient either way. Made on first use: no start-up code may be compiled for a wider instruction set.
inline const float* ByteQuotientTable() {
    struct CByteQuotients {
        float value[256];
        CByteQuotients() {
            for (int i = 0; i < 256; ++i)
                value[i] = float(i) / 255.0f;
        }
    };
    static const CByteQuotients table;
    return table.value;
}

inline __m128 LookUpQuotients(__m128i bytes) {
    alignas(16) std::int32_t index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), bytes);
    const float* q = ByteQuotientTable();
    return _mm_set_ps(q[index[3]], q[index[2]], q[index[1]], q[index[0]]);
}

// Four pixels, one in each single-precision lane: per pixel exactly the operations of NormalAlphaFullVector, in the
// same order, so every lane rounds the same way.
inline void NormalAlphaFullBlock(u8* dp, const u8* sp, __m128i*) {
    const __m128i dv = Load<__m128i>(dp), sv = Load<__m128i>(sp);
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    const __m128i saBytes = _mm_srli_epi32(sv, 24), daBytes = _mm_srli_epi32(dv, 24);
    const EOverRun known = KnownOverRun(daBytes, saBytes);
    if (known != EOverRun::compute) {
        if (known == EOverRun::storeSource)
            Store(dp, sv);
        return;
    }
    const __m128 sa = _mm_cvtepi32_ps(saBytes), da = _mm_cvtepi32_ps(daBytes);
    const __m128 full = _mm_set1_ps(255.0f);
    // (255 - sa) / 255, sa / 255 and da / 255 are quotients of bytes.
    const __m128 k = LookUpQuotients(_mm_sub_epi32(byteMask, saBytes));
    const __m128 na = _mm_add_ps(_mm_mul_ps(da, k), sa);
    const __m128 sourceWeight = LookUpQuotients(saBytes);
    const __m128 targetWeight = _mm_mul_ps(LookUpQuotients(daBytes), k);
    const __m128 divisor = _mm_div_ps(na, full);
    __m128i result = _mm_cvttps_epi32(na);
    const __m128i limit = _mm_set1_epi32(255);
    for (int c = 2; c >= 0; --c) {
        const __m128 sc = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(sv, 8 * c), byteMask));
        const __m128 dc = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(dv, 8 * c), byteMask));
        __m128i value = _mm_cvttps_epi32(
            _mm_div_ps(_mm_add_ps(_mm_mul_ps(sourceWeight, sc), _mm_mul_ps(targetWeight, dc)), divisor));
        const __m128i over = _mm_cmpgt_epi32(value, limit);
        value = _mm_or_si128(_mm_and_si128(over, limit), _mm_andnot_si128(over, value));
        result = _mm_or_si128(_mm_slli_epi32(result, 8), value);
    }
    // Where na < 0.5 the pixel stays as it was.
    const __m128i keep = _mm_castps_si128(_mm_cmpge_ps(na, _mm_set1_ps(0.5f)));
    Store(dp, _mm_or_si128(_mm_and_si128(keep, result), _mm_andnot_si128(keep, dv)));
}
#endif

template <class V> void NormalAlphaFull(u8* d, const u8* s, int n, int, u32) {
    int i = 0;
#if VELMORA_BLEND_SSE2
    constexpr int step = int(sizeof(V) / 4);
    for (; i + step <= n; i += step, d += 4 * step, s += 4 * step)
        NormalAlphaFullBlock(d, s, static_cast<V*>(nullptr));
#endif
    for (; i < n; ++i, d += 4, s += 4) {
#if VELMORA_BLEND_SSE2
        NormalAlphaFullVector(d, s);
#else
        NormalAlphaFullPixel(d, s);
#endif
    }
}

void ColorKeyFull(u8* d, const u8* s, int n, int, u32 key) {
    for (int i = 0; i < n; ++i, d += 4, s += 4) {
        if (KeyBits(s) == key)
            continue;
        std::memcpy(d, s, 3);
        d[3] = 255;
    }
}

template <class V> void ColorKeyPartial(u8* d, const u8* s, int n, int h, u32 key) {
    for (int i = 0; i < n; ++i, d += 4, s += 4)
        if (KeyBits(s) != key)
            WeightedRow<WeightOpaquePartial, NormalWeighted, V>(d, s, 1, h, key);
}

// [mode][source: opaque, alpha][opacity: partial, full]
template <class V> BlendRowFunction Format2Loop(int mode, int alphaSource, int fullOpacity) {
    static const BlendRowFunction loops[5][2][2] = {
        {{WeightedRow<WeightOpaquePartial, NormalWeighted, V>, OpaqueFullRow<NormalOpaque>},
         {WeightedRow<WeightAlphaPartial, NormalWeighted, V>, NormalAlphaFull<V>}},
        {{WeightedRow<WeightOpaquePartial, AddWeighted, V>, OpaqueFullRow<AddOpaque>},
         {WeightedRow<WeightAlphaPartial, AddWeighted, V>, WeightedRow<WeightAlphaFull, AddWeighted, V>}},
        {{WeightedRow<WeightOpaquePartial, MultiplyWeighted, V>, OpaqueFullRow<MultiplyOpaque>},
         {WeightedRow<WeightAlphaPartial, MultiplyWeighted, V>, WeightedRow<WeightAlphaFull, MultiplyWeighted, V>}},
        {{ColorKeyPartial<V>, ColorKeyFull}, {ColorKeyPartial<V>, ColorKeyFull}},
        {{WeightedRow<WeightOpaquePartial, ScreenWeighted, V>, OpaqueFullRow<ScreenOpaque>},
         {WeightedRow<WeightAlphaPartial, ScreenWeighted, V>, WeightedRow<WeightAlphaFull, ScreenWeighted, V>}},
    };
    if (mode < 0 || mode > 4)
        return nullptr;
    return loops[mode][alphaSource ? 1 : 0][fullOpacity ? 1 : 0];
}

} // namespace
} // namespace velmora
