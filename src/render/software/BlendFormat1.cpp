// Blend loops into 32-bit opaque targets (the frame buffer and the transition surface). Only the plain copy writes the
// destination alpha byte.
#include <cstring>

#include "render/software/BlendLoops.h"
#include "render/software/PixelSimd.h"

namespace velmora {
namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

inline int Sat(int x) { return x > 255 ? 255 : x; }

inline u32 KeyBits(const u8* s) { return u32(s[0]) | u32(s[1]) << 8 | u32(s[2]) << 16; }

// Applies f(d, s, sa, h) to blue, green and red of one pixel.
template <bool skipTransparent, class F> inline void Colours(u8* d, const u8* s, int h, F f)
{
    const int sa = s[3];
    if (skipTransparent && sa == 0)
        return;
    for (int c = 0; c < 3; ++c)
        d[c] = static_cast<u8>(f(int(d[c]), int(s[c]), sa, h));
}

// The loop skeleton: four pixels at a time through the vector form, the rest through the scalar form.
template <class K> void Row(u8* d, const u8* s, int n, int h, u32 key)
{
    int i = 0;
#if VELMORA_BLEND_SSE2
    for (; i + 4 <= n; i += 4) {
        const __m128i dv = pixelsimd::Load4(d + 4 * i);
        pixelsimd::Store4(d + 4 * i, K::Block(dv, pixelsimd::Load4(s + 4 * i), h, key));
    }
#endif
    for (; i < n; ++i)
        K::Pixel(d + 4 * i, s + 4 * i, h, key);
}

#if VELMORA_BLEND_SSE2
using namespace pixelsimd;
#define VECTOR_FORM_KEEP(skip, alphaKept, body)                                                                        \
    static __m128i Block(__m128i dv, __m128i sv, int h, u32 key)                                                       \
    {                                                                                                                  \
        (void)key;                                                                                                     \
        const __m128i hv = Lanes(h);                                                                                   \
        (void)hv;                                                                                                      \
        const auto formula = [&](__m128i d, __m128i s, __m128i sa) {                                                   \
            (void)sa;                                                                                                  \
            body                                                                                                       \
        };                                                                                                             \
        return Blend4<skip, decltype(formula), alphaKept>(dv, sv, formula);                                            \
    }
#define VECTOR_FORM(skip, body) VECTOR_FORM_KEEP(skip, false, body)
#else
#define VECTOR_FORM_KEEP(skip, alphaKept, body)
#define VECTOR_FORM(skip, body)
#endif

#define SCALAR_FORM(skip, expr)                                                                                        \
    static void Pixel(u8* dp, const u8* sp, int h, u32)                                                                \
    {                                                                                                                  \
        Colours<skip>(dp, sp, h, [](int d, int s, int sa, int h) {                                                     \
            (void)sa;                                                                                                  \
            (void)h;                                                                                                   \
            return expr;                                                                                               \
        });                                                                                                            \
    }

#if VELMORA_BLEND_SSE2
// s - d in the colour lanes, 0 in the alpha lanes, so that the normal formulas return the destination alpha.
inline __m128i ColourDifference(__m128i s, __m128i d) { return _mm_and_si128(_mm_sub_epi16(s, d), ColourLanes()); }
#endif

// normal
void NormalOpaqueFull(u8* d, const u8* s, int n, int, u32) { std::memcpy(d, s, std::size_t(n) * 4); }
struct NormalOpaquePartial {
    SCALAR_FORM(false, d + ((h * (s - d)) >> 8))
    VECTOR_FORM_KEEP(false, true, return _mm_add_epi16(d, MulShiftSigned(hv, ColourDifference(s, d)));)
};
struct NormalAlphaFull {
    SCALAR_FORM(true, d + ((sa * (s - d)) >> 8))
    VECTOR_FORM_KEEP(false, true, return _mm_add_epi16(d, MulShiftSigned(sa, ColourDifference(s, d)));)
};
struct NormalAlphaPartial {
    SCALAR_FORM(true, d + ((sa * ((h * (s - d)) >> 8)) >> 8))
    VECTOR_FORM_KEEP(false, true,
                     return _mm_add_epi16(d, MulShiftSigned(sa, MulShiftSigned(hv, ColourDifference(s, d))));)
};

// add
struct AddOpaqueFull {
    static void Pixel(u8* d, const u8* s, int, u32)
    {
        for (int c = 0; c < 3; ++c)
            d[c] = static_cast<u8>(Sat(d[c] + s[c]));
    }
#if VELMORA_BLEND_SSE2
    static __m128i Block(__m128i dv, __m128i sv, int, u32)
    {
        return _mm_adds_epu8(dv, _mm_andnot_si128(AlphaMask(), sv));
    }
#endif
};
struct AddOpaquePartial {
    SCALAR_FORM(false, Sat(d + ((h * s) >> 8)))
    VECTOR_FORM(false, return _mm_add_epi16(d, MulShift(hv, s));)
};
struct AddAlphaFull {
    SCALAR_FORM(true, Sat(d + s * sa / 256))
    VECTOR_FORM(false, return _mm_add_epi16(d, MulShift(s, sa));)
};
struct AddAlphaPartial {
    SCALAR_FORM(true, Sat(d + ((sa * ((h * s) >> 8)) >> 8)))
    VECTOR_FORM(false, return _mm_add_epi16(d, MulShift(sa, MulShift(hv, s)));)
};

// multiply
struct MultiplyOpaqueFull {
    SCALAR_FORM(false, (s * d) >> 8)
    VECTOR_FORM(false, return MulShift(s, d);)
};
struct MultiplyOpaquePartial {
    SCALAR_FORM(false, (d * (255 - ((h * (255 - s)) >> 8))) >> 8)
    VECTOR_FORM(false, const __m128i k = Lanes(255);
                return MulShift(d, _mm_sub_epi16(k, MulShift(hv, _mm_sub_epi16(k, s))));)
};
struct MultiplyAlphaFull {
    SCALAR_FORM(true, (d * (255 - (((255 - s) * sa) >> 8))) >> 8)
    VECTOR_FORM(true, const __m128i k = Lanes(255);
                return MulShift(d, _mm_sub_epi16(k, MulShift(_mm_sub_epi16(k, s), sa)));)
};
struct MultiplyAlphaPartial {
    SCALAR_FORM(true, (d * (255 - ((sa * ((h * (255 - s)) >> 8)) >> 8))) >> 8)
    VECTOR_FORM(true, const __m128i k = Lanes(255);
                return MulShift(d, _mm_sub_epi16(k, MulShift(sa, MulShift(hv, _mm_sub_epi16(k, s)))));)
};

// screen
struct ScreenOpaqueFull {
    SCALAR_FORM(false, Sat(s + d - s * d / 256))
    VECTOR_FORM(false, return _mm_sub_epi16(_mm_add_epi16(s, d), MulShift(s, d));)
};
struct ScreenOpaquePartial {
    SCALAR_FORM(false, Sat(((h * s) >> 8) + d - ((d * ((h * s) >> 8)) >> 8)))
    VECTOR_FORM(false, const __m128i t = MulShift(hv, s); return _mm_sub_epi16(_mm_add_epi16(t, d), MulShift(d, t));)
};
struct ScreenAlphaFull {
    SCALAR_FORM(true, Sat(d + s * sa / 256 - d * (s * sa / 256) / 256))
    VECTOR_FORM(false, const __m128i t = MulShift(s, sa); return _mm_sub_epi16(_mm_add_epi16(d, t), MulShift(d, t));)
};
struct ScreenAlphaPartial {
    SCALAR_FORM(true, Sat(d + ((sa * ((h * s) >> 8)) >> 8) - ((d * ((sa * ((h * s) >> 8)) >> 8)) >> 8)))
    VECTOR_FORM(false, const __m128i t = MulShift(sa, MulShift(hv, s));
                return _mm_sub_epi16(_mm_add_epi16(d, t), MulShift(d, t));)
};

// colour key: the source alpha plays no part
struct ColorKeyFull {
    static void Pixel(u8* d, const u8* s, int, u32 key)
    {
        if (KeyBits(s) != key)
            std::memcpy(d, s, 3);
    }
#if VELMORA_BLEND_SSE2
    static __m128i Block(__m128i dv, __m128i sv, int, u32 key)
    {
        return Select(MatchesKey(sv, key), dv, Select(AlphaMask(), dv, sv));
    }
#endif
};
struct ColorKeyPartial {
    static void Pixel(u8* d, const u8* s, int h, u32 key)
    {
        if (KeyBits(s) != key)
            NormalOpaquePartial::Pixel(d, s, h, key);
    }
#if VELMORA_BLEND_SSE2
    static __m128i Block(__m128i dv, __m128i sv, int h, u32 key)
    {
        return Select(MatchesKey(sv, key), dv, NormalOpaquePartial::Block(dv, sv, h, key));
    }
#endif
};

#undef VECTOR_FORM
#undef VECTOR_FORM_KEEP
#undef SCALAR_FORM

// [mode][source: opaque, alpha][opacity: partial, full]
const BlendRowFunction kLoops[5][2][2] = {
    {{Row<NormalOpaquePartial>, NormalOpaqueFull}, {Row<NormalAlphaPartial>, Row<NormalAlphaFull>}},
    {{Row<AddOpaquePartial>, Row<AddOpaqueFull>}, {Row<AddAlphaPartial>, Row<AddAlphaFull>}},
    {{Row<MultiplyOpaquePartial>, Row<MultiplyOpaqueFull>}, {Row<MultiplyAlphaPartial>, Row<MultiplyAlphaFull>}},
    {{Row<ColorKeyPartial>, Row<ColorKeyFull>}, {Row<ColorKeyPartial>, Row<ColorKeyFull>}},
    {{Row<ScreenOpaquePartial>, Row<ScreenOpaqueFull>}, {Row<ScreenAlphaPartial>, Row<ScreenAlphaFull>}},
};

} // namespace

BlendRowFunction BlendLoopFormat1(int mode, int alphaSource, int fullOpacity)
{
    if (mode < 0 || mode > 4)
        return nullptr;
    return kLoops[mode][alphaSource ? 1 : 0][fullOpacity ? 1 : 0];
}

} // namespace velmora
