// The blend loops into 32-bit opaque targets, written once over the vector type (see PixelSimd.h): each loop has a
// scalar form for single pixels and a vector form for a register of pixels. Internal linkage throughout, as this
// header is compiled for more than one instruction set.
#pragma once

#include <cstring>

#include "render/software/BlendLoops.h"
#include "render/software/BlendScalar.h"
#include "render/software/PixelSimd.h"

namespace velmora {
namespace {

// Applies f(d, s, sa, h) to blue, green and red of one pixel.
template <bool skipTransparent, class F> inline void Colours(u8* d, const u8* s, int h, F f) {
    const int sa = s[3];
    if (skipTransparent && sa == 0)
        return;
    for (int c = 0; c < 3; ++c)
        d[c] = static_cast<u8>(f(int(d[c]), int(s[c]), sa, h));
}

#if VELMORA_BLEND_SSE2
template <class V> inline V Select(V mask, V whenSet, V otherwise) {
    return Or(And(mask, whenSet), AndNot(mask, otherwise));
}
template <class V> inline V AlphaMask() {
    return Set32<V>(0xFF000000u);
}

// Runs `formula`(d, s, sa) on the 16-bit lanes and packs the results with unsigned saturation (so results above 255
// become 255, as sat() does). The destination alpha byte is kept, either by the formula itself (`alphaKept`) or by a
// final merge; with `skipTransparent`, pixels whose source alpha is 0 keep all four destination bytes.
template <bool skipTransparent, bool alphaKept, class V, class Formula> inline V Blend(V d, V s, Formula formula) {
    const V sLo = WidenLow(s), sHi = WidenHigh(s);
    V r = PackSaturate(formula(WidenLow(d), sLo, BroadcastAlpha(sLo)), formula(WidenHigh(d), sHi, BroadcastAlpha(sHi)));
    if constexpr (!alphaKept)
        r = Select(AlphaMask<V>(), d, r);
    if constexpr (skipTransparent)
        r = Select(Equal32(And(s, AlphaMask<V>()), Set32<V>(0)), d, r);
    return r;
}

// All-ones in the pixels whose blue, green and red equal the 0xRRGGBB key.
template <class V> inline V MatchesKey(V s, u32 key) {
    return Equal32(And(s, Set32<V>(0x00FFFFFFu)), Set32<V>(key));
}

// s - d in the colour lanes, 0 in the alpha lanes, so that the normal formulas return the destination alpha.
template <class V> inline V ColourDifference(V s, V d) {
    return And(Sub16(s, d), ColourLanes<V>());
}

// The loop skeleton: a register of pixels at a time through the vector form, the rest through the scalar form.
template <class K, class V> void Row(u8* d, const u8* s, int n, int h, u32 key) {
    constexpr int step = int(sizeof(V) / 4);
    int i = 0;
    for (; i + step <= n; i += step)
        Store(d + 4 * i, K::template Block<V>(Load<V>(d + 4 * i), Load<V>(s + 4 * i), h, key));
    for (; i < n; ++i)
        K::Pixel(d + 4 * i, s + 4 * i, h, key);
}

#define VECTOR_FORM_KEEP(skip, alphaKept, body)                                                                        \
    template <class V> static V Block(V dv, V sv, int h, u32) {                                                        \
        const V hv = Lanes<V>(h);                                                                                      \
        (void)hv;                                                                                                      \
        return Blend<skip, alphaKept>(dv, sv, [&](V d, V s, V sa) {                                                    \
            (void)sa;                                                                                                  \
            body                                                                                                       \
        });                                                                                                            \
    }
#else
template <class K> void Row(u8* d, const u8* s, int n, int h, u32 key) {
    for (int i = 0; i < n; ++i)
        K::Pixel(d + 4 * i, s + 4 * i, h, key);
}
#define VECTOR_FORM_KEEP(skip, alphaKept, body)
#endif
#define VECTOR_FORM(skip, body) VECTOR_FORM_KEEP(skip, false, body)

#define SCALAR_FORM(skip, expr)                                                                                        \
    static void Pixel(u8* dp, const u8* sp, int h, u32) {                                                              \
        Colours<skip>(dp, sp, h, [](int d, int s, int sa, int h) {                                                     \
            (void)sa;                                                                                                  \
            (void)h;                                                                                                   \
            return expr;                                                                                               \
        });                                                                                                            \
    }

// normal
inline void NormalOpaqueFull(u8* d, const u8* s, int n, int, u32) {
    std::memcpy(d, s, std::size_t(n) * 4);
}
struct NormalOpaquePartial {
    SCALAR_FORM(false, d + ((h * (s - d)) >> 8))
    VECTOR_FORM_KEEP(false, true, return Add16(d, MulShiftSigned(hv, ColourDifference(s, d)));)
};
struct NormalAlphaFull {
    SCALAR_FORM(true, d + ((sa * (s - d)) >> 8))
    VECTOR_FORM_KEEP(false, true, return Add16(d, MulShiftSigned(sa, ColourDifference(s, d)));)
};
struct NormalAlphaPartial {
    SCALAR_FORM(true, d + ((sa * ((h * (s - d)) >> 8)) >> 8))
    VECTOR_FORM_KEEP(false, true, return Add16(d, MulShiftSigned(sa, MulShiftSigned(hv, ColourDifference(s, d))));)
};

// add
struct AddOpaqueFull {
    static void Pixel(u8* d, const u8* s, int, u32) {
        for (int c = 0; c < 3; ++c)
            d[c] = static_cast<u8>(Sat(d[c] + s[c]));
    }
#if VELMORA_BLEND_SSE2
    template <class V> static V Block(V dv, V sv, int, u32) {
        return AddSaturate8(dv, AndNot(AlphaMask<V>(), sv));
    }
#endif
};
struct AddOpaquePartial {
    SCALAR_FORM(false, Sat(d + ((h * s) >> 8)))
    VECTOR_FORM(false, return Add16(d, MulShift(hv, s));)
};
struct AddAlphaFull {
    SCALAR_FORM(true, Sat(d + s * sa / 256))
    VECTOR_FORM(false, return Add16(d, MulShift(s, sa));)
};
struct AddAlphaPartial {
    SCALAR_FORM(true, Sat(d + ((sa * ((h * s) >> 8)) >> 8)))
    VECTOR_FORM(false, return Add16(d, MulShift(sa, MulShift(hv, s)));)
};

// multiply
struct MultiplyOpaqueFull {
    SCALAR_FORM(false, (s * d) >> 8)
    VECTOR_FORM(false, return MulShift(s, d);)
};
struct MultiplyOpaquePartial {
    SCALAR_FORM(false, (d * (255 - ((h * (255 - s)) >> 8))) >> 8)
    VECTOR_FORM(false, const V k = Lanes<V>(255); return MulShift(d, Sub16(k, MulShift(hv, Sub16(k, s))));)
};
struct MultiplyAlphaFull {
    SCALAR_FORM(true, (d * (255 - (((255 - s) * sa) >> 8))) >> 8)
    VECTOR_FORM(true, const V k = Lanes<V>(255); return MulShift(d, Sub16(k, MulShift(Sub16(k, s), sa)));)
};
struct MultiplyAlphaPartial {
    SCALAR_FORM(true, (d * (255 - ((sa * ((h * (255 - s)) >> 8)) >> 8))) >> 8)
    VECTOR_FORM(true, const V k = Lanes<V>(255); return MulShift(d, Sub16(k, MulShift(sa, MulShift(hv, Sub16(k, s)))));)
};

// screen
struct ScreenOpaqueFull {
    SCALAR_FORM(false, Sat(s + d - s * d / 256))
    VECTOR_FORM(false, return Sub16(Add16(s, d), MulShift(s, d));)
};
struct ScreenOpaquePartial {
    SCALAR_FORM(false, Sat(((h * s) >> 8) + d - ((d * ((h * s) >> 8)) >> 8)))
    VECTOR_FORM(false, const V t = MulShift(hv, s); return Sub16(Add16(t, d), MulShift(d, t));)
};
struct ScreenAlphaFull {
    SCALAR_FORM(true, Sat(d + s * sa / 256 - d * (s * sa / 256) / 256))
    VECTOR_FORM(false, const V t = MulShift(s, sa); return Sub16(Add16(d, t), MulShift(d, t));)
};
struct ScreenAlphaPartial {
    SCALAR_FORM(true, Sat(d + ((sa * ((h * s) >> 8)) >> 8) - ((d * ((sa * ((h * s) >> 8)) >> 8)) >> 8)))
    VECTOR_FORM(false, const V t = MulShift(sa, MulShift(hv, s)); return Sub16(Add16(d, t), MulShift(d, t));)
};

// colour key: the source alpha plays no part
struct ColorKeyFull {
    static void Pixel(u8* d, const u8* s, int, u32 key) {
        if (KeyBits(s) != key)
            std::memcpy(d, s, 3);
    }
#if VELMORA_BLEND_SSE2
    template <class V> static V Block(V dv, V sv, int, u32 key) {
        return Select(MatchesKey(sv, key), dv, Select(AlphaMask<V>(), dv, sv));
    }
#endif
};
struct ColorKeyPartial {
    static void Pixel(u8* d, const u8* s, int h, u32 key) {
        if (KeyBits(s) != key)
            NormalOpaquePartial::Pixel(d, s, h, key);
    }
#if VELMORA_BLEND_SSE2
    template <class V> static V Block(V dv, V sv, int h, u32 key) {
        return Select(MatchesKey(sv, key), dv, NormalOpaquePartial::Block<V>(dv, sv, h, key));
    }
#endif
};

#undef VECTOR_FORM
#undef VECTOR_FORM_KEEP
#undef SCALAR_FORM

// The loops indexed [mode][source: opaque, alpha][opacity: partial, full], for registers of type V.
#if VELMORA_BLEND_SSE2
template <class V> BlendRowFunction Format1Loop(int mode, int alphaSource, int fullOpacity) {
    static const BlendRowFunction loops[5][2][2] = {
        {{Row<NormalOpaquePartial, V>, NormalOpaqueFull}, {Row<NormalAlphaPartial, V>, Row<NormalAlphaFull, V>}},
        {{Row<AddOpaquePartial, V>, Row<AddOpaqueFull, V>}, {Row<AddAlphaPartial, V>, Row<AddAlphaFull, V>}},
        {{Row<MultiplyOpaquePartial, V>, Row<MultiplyOpaqueFull, V>},
         {Row<MultiplyAlphaPartial, V>, Row<MultiplyAlphaFull, V>}},
        {{Row<ColorKeyPartial, V>, Row<ColorKeyFull, V>}, {Row<ColorKeyPartial, V>, Row<ColorKeyFull, V>}},
        {{Row<ScreenOpaquePartial, V>, Row<ScreenOpaqueFull, V>},
         {Row<ScreenAlphaPartial, V>, Row<ScreenAlphaFull, V>}},
    };
    if (mode < 0 || mode > 4)
        return nullptr;
    return loops[mode][alphaSource ? 1 : 0][fullOpacity ? 1 : 0];
}
#else
inline BlendRowFunction Format1ScalarLoop(int mode, int alphaSource, int fullOpacity) {
    static const BlendRowFunction loops[5][2][2] = {
        {{Row<NormalOpaquePartial>, NormalOpaqueFull}, {Row<NormalAlphaPartial>, Row<NormalAlphaFull>}},
        {{Row<AddOpaquePartial>, Row<AddOpaqueFull>}, {Row<AddAlphaPartial>, Row<AddAlphaFull>}},
        {{Row<MultiplyOpaquePartial>, Row<MultiplyOpaqueFull>}, {Row<MultiplyAlphaPartial>, Row<MultiplyAlphaFull>}},
        {{Row<ColorKeyPartial>, Row<ColorKeyFull>}, {Row<ColorKeyPartial>, Row<ColorKeyFull>}},
        {{Row<ScreenOpaquePartial>, Row<ScreenOpaqueFull>}, {Row<ScreenAlphaPartial>, Row<ScreenAlphaFull>}},
    };
    if (mode < 0 || mode > 4)
        return nullptr;
    return loops[mode][alphaSource ? 1 : 0][fullOpacity ? 1 : 0];
}
#endif

} // namespace
} // namespace velmora
