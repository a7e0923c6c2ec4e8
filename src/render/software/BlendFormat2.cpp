// Blend loops into 32-bit targets with alpha (the intermediate surfaces of layer sets): the destination alpha is
// computed, and the colour is divided by the result alpha in floating point.
#include <cstring>

#include "render/software/BlendLoops.h"

namespace velmora {
namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

inline int Sat(int x) { return x > 255 ? 255 : x; }

inline u32 KeyBits(const u8* s) { return u32(s[0]) | u32(s[1]) << 8 | u32(s[2]) << 16; }

// x divided by na / 255, truncated to a byte. The sum x never exceeds the weight na, so the clamp only guards
// against rounding.
inline u8 DivideByAlpha(int x, float alpha)
{
    const float value = float(x) / alpha;
    return value >= 255.0f ? u8(255) : static_cast<u8>(static_cast<int>(value));
}

// Loops with a full-opacity opaque source: the result is opaque.
template <class F> void OpaqueFullRow(u8* d, const u8* s, int n, int, u32)
{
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
    static int Colour(int d, int s, int da)
    {
        const int sd = d * da / 256;
        return sd * s / 256 + ((s * (255 - da)) >> 8);
    }
};
struct ScreenOpaque {
    static int Colour(int d, int s, int da)
    {
        const int sd = d * da / 256;
        return Sat(sd + ((s * (255 - sd)) >> 8));
    }
};

// Where the source weight e comes from.
struct WeightOpaquePartial {
    static int E(int, int h) { return h; }
};
struct WeightAlphaFull {
    static int E(int sa, int) { return sa; }
};
struct WeightAlphaPartial {
    static int E(int sa, int h) { return (h * sa) >> 8; }
};

// Loops with a source weight e: na = (da * (255 - e) >> 8) + e; nothing changes where na = 0.
template <class W, class F> void WeightedRow(u8* d, const u8* s, int n, int h, u32)
{
    for (int i = 0; i < n; ++i, d += 4, s += 4) {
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

struct NormalWeighted {
    static int Colour(int, int s, int, int sd, int e) { return ((sd * (255 - e)) >> 8) + ((e * s) >> 8); }
};
struct AddWeighted {
    static int Colour(int d, int s, int da, int sd, int e)
    {
        return ((e * ((da * Sat(s + d)) >> 8)) >> 8) + ((sd * (255 - e)) >> 8) + ((((e * s) >> 8) * (255 - da)) >> 8);
    }
};
struct MultiplyWeighted {
    static int Colour(int, int s, int da, int sd, int e)
    {
        const int t = (e * s) >> 8;
        return ((sd * t) >> 8) + ((sd * (255 - e)) >> 8) + ((t * (255 - da)) >> 8);
    }
};
struct ScreenWeighted {
    static int Colour(int, int s, int, int sd, int e) { return ((((e * s) >> 8) * (255 - sd)) >> 8) + sd; }
};

// The alpha source at full opacity in normal mode is the "over" operator evaluated in floating point.
void NormalAlphaFull(u8* d, const u8* s, int n, int, u32)
{
    for (int i = 0; i < n; ++i, d += 4, s += 4) {
        const int sa = s[3];
        const int da = d[3];
        const float k = float(255 - sa) / 255.0f;
        const float na = float(da) * k + float(sa);
        if (!(na >= 0.5f))
            continue;
        for (int c = 0; c < 3; ++c) {
            const float value =
                (float(sa) / 255.0f * float(s[c]) + float(da) / 255.0f * k * float(d[c])) / (na / 255.0f);
            d[c] = value >= 255.0f ? u8(255) : static_cast<u8>(static_cast<int>(value));
        }
        d[3] = static_cast<u8>(static_cast<int>(na));
    }
}

void ColorKeyFull(u8* d, const u8* s, int n, int, u32 key)
{
    for (int i = 0; i < n; ++i, d += 4, s += 4) {
        if (KeyBits(s) == key)
            continue;
        std::memcpy(d, s, 3);
        d[3] = 255;
    }
}

void ColorKeyPartial(u8* d, const u8* s, int n, int h, u32 key)
{
    for (int i = 0; i < n; ++i, d += 4, s += 4)
        if (KeyBits(s) != key)
            WeightedRow<WeightOpaquePartial, NormalWeighted>(d, s, 1, h, key);
}

// [mode][source: opaque, alpha][opacity: partial, full]
const BlendRowFunction kLoops[5][2][2] = {
    {{WeightedRow<WeightOpaquePartial, NormalWeighted>, OpaqueFullRow<NormalOpaque>},
     {WeightedRow<WeightAlphaPartial, NormalWeighted>, NormalAlphaFull}},
    {{WeightedRow<WeightOpaquePartial, AddWeighted>, OpaqueFullRow<AddOpaque>},
     {WeightedRow<WeightAlphaPartial, AddWeighted>, WeightedRow<WeightAlphaFull, AddWeighted>}},
    {{WeightedRow<WeightOpaquePartial, MultiplyWeighted>, OpaqueFullRow<MultiplyOpaque>},
     {WeightedRow<WeightAlphaPartial, MultiplyWeighted>, WeightedRow<WeightAlphaFull, MultiplyWeighted>}},
    {{ColorKeyPartial, ColorKeyFull}, {ColorKeyPartial, ColorKeyFull}},
    {{WeightedRow<WeightOpaquePartial, ScreenWeighted>, OpaqueFullRow<ScreenOpaque>},
     {WeightedRow<WeightAlphaPartial, ScreenWeighted>, WeightedRow<WeightAlphaFull, ScreenWeighted>}},
};

} // namespace

BlendRowFunction BlendLoopFormat2(int mode, int alphaSource, int fullOpacity)
{
    if (mode < 0 || mode > 4)
        return nullptr;
    return kLoops[mode][alphaSource ? 1 : 0][fullOpacity ? 1 : 0];
}

} // namespace velmora
