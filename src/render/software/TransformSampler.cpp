// Placement and 16.16 sampling of transformed layer copies.
#include "render/software/TransformSampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELMORA_SAMPLER_SSE2 1
#else
#define VELMORA_SAMPLER_SSE2 0
#endif

namespace velmora {
namespace {

// Positions beyond this many pixels are treated as off any target, which keeps every conversion to int defined.
constexpr float kFarAway = 1.0e9f;

struct TCorners {
    float minX, minY, maxX, maxY;
};

TCorners MapCentres(const TAffine& m, float w, float h) {
    const float xs[2] = {0.5f, w - 0.5f};
    const float ys[2] = {0.5f, h - 0.5f};
    TCorners c{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (float y : ys)
        for (float x : xs) {
            const float px = m.a * x + m.b * y + m.tx;
            const float py = m.c * x + m.d * y + m.ty;
            c.minX = std::min(c.minX, px);
            c.minY = std::min(c.minY, py);
            c.maxX = std::max(c.maxX, px);
            c.maxY = std::max(c.maxY, py);
        }
    return c;
}

int Truncate(float value) {
    return static_cast<int>(std::clamp(value, -kFarAway, kFarAway));
}

bool Finite(const TCorners& c) {
    return std::isfinite(c.minX) && std::isfinite(c.minY) && std::isfinite(c.maxX) && std::isfinite(c.maxY);
}

std::int64_t Fixed(float value) {
    const double scaled = double(value) * 65536.0;
    if (!std::isfinite(scaled))
        return 0;
    return static_cast<std::int64_t>(std::clamp(scaled, -9.0e15, 9.0e15));
}

} // namespace

void MappedBounds(const TAffine& m, float w, float h, int& outLeft, int& outTop, int& outRight, int& outBottom) {
    const TCorners c = MapCentres(m, w, h);
    outLeft = Truncate(c.minX);
    outTop = Truncate(c.minY);
    outRight = Truncate(c.maxX);
    outBottom = Truncate(c.maxY);
}

TPlacement PlaceTransformed(const TAffine& m, float w, float h, int targetWidth, int targetHeight) {
    TPlacement p;
    const TCorners c = MapCentres(m, w, h);
    if (!Finite(c)) {
        p.cut = true;
        return p;
    }
    p.left = Truncate(c.minX);
    p.top = Truncate(c.minY);
    p.right = Truncate(c.maxX);
    p.bottom = Truncate(c.maxY);
    if (p.right < 0 || p.bottom < 0 || p.left > targetWidth - 1 || p.top > targetHeight - 1) {
        p.cut = true;
        return p;
    }
    p.originX = std::max(c.minX, 0.0f);
    p.originY = std::max(c.minY, 0.0f);
    auto clampLow = [&](int& value) {
        if (value < 0) {
            value = 0;
            p.cut = true;
        }
    };
    auto clampHigh = [&](int& value, int limit) {
        if (value > limit) {
            value = limit;
            p.cut = true;
        }
    };
    clampLow(p.left);
    clampLow(p.top);
    clampHigh(p.right, targetWidth - 1);
    clampHigh(p.bottom, targetHeight - 1);
    p.visible = p.left <= p.right && p.top <= p.bottom;
    return p;
}

bool MakeSampleWalk(const TAffine& m, const TPlacement& placement, float offsetX, float offsetY, TSampleWalk& outWalk) {
    const float det = m.a * m.d - m.b * m.c;
    if (!(std::fabs(det) > 0.0f) || !std::isfinite(det))
        return true;
    // Inverse: x' = ia x + ib y + itx, y' = ic x + id y + ity.
    const float ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
    const float itx = -(ia * m.tx + ib * m.ty);
    const float ity = -(ic * m.tx + id * m.ty);
    const float x = placement.originX, y = placement.originY;
    outWalk.u = Fixed(ia * x + ib * y + itx + offsetX);
    outWalk.v = Fixed(ic * x + id * y + ity + offsetY);
    outWalk.dudx = Fixed(ia);
    outWalk.dvdx = Fixed(ic);
    outWalk.dudy = Fixed(ib);
    outWalk.dvdy = Fixed(id);
    return false;
}

namespace {

struct TWeights {
    int w00, w10, w01, w11;
};

inline TWeights Weights(int fx, int fy) {
    return {(((256 - fy) * (255 - fx)) >> 8) + 1, (((256 - fy) * fx) >> 8) + 1, (((fy + 1) * (255 - fx)) >> 8) + 1,
            (((fy + 1) * fx) >> 8) + 1};
}

inline int Filter(int p00, int p10, int p01, int p11, const TWeights& w) {
    return ((p00 * w.w00) >> 8) + ((p10 * w.w10) >> 8) + ((p01 * w.w01) >> 8) + ((p11 * w.w11) >> 8);
}

// All four bytes of one bilinear sample; every product is below 65536, so 16-bit lanes hold them exactly.
inline void FilterPixel(const std::uint8_t* p, const std::uint8_t* q, const TWeights& w, std::uint8_t* o) {
#if VELMORA_SAMPLER_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)), zero);
    const __m128i wTop = _mm_unpacklo_epi64(_mm_set1_epi16(short(w.w00)), _mm_set1_epi16(short(w.w10)));
    const __m128i wBottom = _mm_unpacklo_epi64(_mm_set1_epi16(short(w.w01)), _mm_set1_epi16(short(w.w11)));
    __m128i sum = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(top, wTop), 8),
                                _mm_srli_epi16(_mm_mullo_epi16(bottom, wBottom), 8));
    sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
    const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(sum, zero));
    std::memcpy(o, &packed, 4);
#else
    for (int k = 0; k < 4; ++k)
        o[k] = static_cast<std::uint8_t>(Filter(p[k], p[k + 4], q[k], q[k + 4], w));
#endif
}

inline void Masked(std::uint8_t* out, int mask) {
    out[3] = static_cast<std::uint8_t>((out[3] * (mask + 1)) >> 8);
}

} // namespace

void SampleTransformed(const TSampleSource& source, const TSampleWalk& walk, bool smooth, std::uint8_t* out,
                       int outPitch, int width, int height) {
    for (int row = 0; row < height; ++row) {
        std::int64_t u = walk.u + walk.dudy * row;
        std::int64_t v = walk.v + walk.dvdy * row;
        std::uint8_t* o = out + std::ptrdiff_t(row) * outPitch;
        for (int col = 0; col < width; ++col, o += 4, u += walk.dudx, v += walk.dvdx) {
            const std::int64_t X = u >> 16, Y = v >> 16;
            if (X < source.left || X > source.right || Y < source.top || Y > source.bottom) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            const std::uint8_t* p = source.pixels + std::ptrdiff_t(Y) * source.pitch + X * 4;
            const std::uint8_t* mp = source.mask ? source.mask + std::ptrdiff_t(Y) * source.maskPitch + X : nullptr;
            if (!smooth || X + 1 > source.right || Y + 1 > source.bottom) {
                o[0] = p[0];
                o[1] = p[1];
                o[2] = p[2];
                o[3] = source.opaque ? 255 : p[3];
                if (mp)
                    Masked(o, *mp);
                continue;
            }
            const TWeights w = Weights(int((u >> 8) & 255), int((v >> 8) & 255));
            FilterPixel(p, p + source.pitch, w, o);
            if (source.opaque)
                o[3] = static_cast<std::uint8_t>(Filter(255, 255, 255, 255, w));
            if (mp)
                Masked(o, Filter(mp[0], mp[1], mp[source.maskPitch], mp[source.maskPitch + 1], w));
        }
    }
}

} // namespace velmora
