// Placement and 16.16 sampling of transformed layer copies.
#include "render/software/TransformSampler.h"

#include "render/software/BilinearRun.h"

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

// One copy pixel by the full rules, for the span ends, masks and nearest sampling.
inline void SamplePixel(const TSampleSource& source, bool smooth, std::int64_t u, std::int64_t v, std::uint8_t* o) {
    const std::int64_t X = u >> 16, Y = v >> 16;
    if (X < source.left || X > source.right || Y < source.top || Y > source.bottom) {
        o[0] = o[1] = o[2] = o[3] = 0;
        return;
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
        return;
    }
    const TWeights w = Weights(int((u >> 8) & 255), int((v >> 8) & 255));
    FilterPixel(p, p + source.pitch, w, o);
    if (source.opaque)
        o[3] = static_cast<std::uint8_t>(Filter(255, 255, 255, 255, w));
    if (mp)
        Masked(o, Filter(mp[0], mp[1], mp[source.maskPitch], mp[source.maskPitch + 1], w));
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int ClampColumn(std::int64_t c, int n) {
    return int(std::clamp<std::int64_t>(c, 0, n));
}

// The columns c in [0, n) whose position p + c * step, shifted down by 16, lies in [low, high]: one run, as the
// position moves one way along the row. Solved by division, so that no position far outside is ever stepped to.
TSpan ColumnsWithin(std::int64_t p, std::int64_t step, std::int64_t low, std::int64_t high, int n) {
    const std::int64_t lo = low * 65536, hi = (high + 1) * 65536; // lo <= position < hi
    if (step == 0)
        return p >= lo && p < hi ? TSpan{0, n} : TSpan{};
    std::int64_t first, last; // inclusive, unclamped
    if (step > 0) {
        first = -FloorDiv(p - lo, step);    // ceil((lo - p) / step)
        last = -FloorDiv(p - hi, step) - 1; // ceil((hi - p) / step) - 1
    } else {
        first = FloorDiv(p - hi, -step) + 1;
        last = FloorDiv(p - lo, -step);
    }
    TSpan span{ClampColumn(first, n), ClampColumn(last + 1, n)};
    if (span.end < span.begin)
        span.end = span.begin;
    return span;
}

TSpan Intersect(TSpan a, TSpan b) {
    TSpan r{std::max(a.begin, b.begin), std::min(a.end, b.end)};
    if (r.end < r.begin)
        r.end = r.begin;
    return r;
}

#if VELMORA_SAMPLER_SSE2
// Bilinear samples of `count` pixels (a multiple of four) whose four neighbours all lie in the source, without a
// mask. Positions fit 32 bits there. Each neighbour is widened into the high byte of a 16-bit lane, so that the
// unsigned high multiply by its weight gives (byte * weight) >> 8 exactly.
template <int i>
inline __m128i FilterLane(const std::uint8_t* p, std::ptrdiff_t pitch, __m128i top, __m128i bottom, __m128i alphaBits) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), alphaBits);
    const __m128i b = _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + pitch)), alphaBits);
    constexpr int pick = i * 0x55;
    const __m128i wa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(top, pick), pick);
    const __m128i wb = _mm_shufflehi_epi16(_mm_shufflelo_epi16(bottom, pick), pick);
    const __m128i sum =
        _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(zero, a), wa), _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, b), wb));
    return _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
}

// Four lanes of (y * pitch + x * 4) for x, y and pitch below 32768.
inline __m128i Offsets(__m128i U, __m128i V, __m128i pitchAndFour) {
    const __m128i yx = _mm_or_si128(_mm_srli_epi32(V, 16), _mm_slli_epi32(_mm_srli_epi32(U, 16), 16));
    return _mm_madd_epi16(yx, pitchAndFour);
}

void FilterInterior(const TSampleSource& source, std::int64_t u, std::int64_t v, std::int64_t dudx, std::int64_t dvdx,
                    std::uint8_t* o, int count) {
    // An opaque source reads alpha 255 from every neighbour.
    const __m128i alphaBits = source.opaque ? _mm_set_epi32(0, 0, -16777216, -16777216) : _mm_setzero_si128();
    const __m128i lowByte = _mm_set1_epi32(255), one = _mm_set1_epi32(1), full = _mm_set1_epi32(256);
    const std::ptrdiff_t pitch = source.pitch;
    const __m128i pitchAndFour = _mm_set1_epi32(int(pitch) | 4 << 16);
    // Within the run every position fits 32 bits, so stepping the lanes with wrapping 32-bit adds is exact.
    __m128i U =
        _mm_set_epi32(std::int32_t(u + 3 * dudx), std::int32_t(u + 2 * dudx), std::int32_t(u + dudx), std::int32_t(u));
    __m128i V =
        _mm_set_epi32(std::int32_t(v + 3 * dvdx), std::int32_t(v + 2 * dvdx), std::int32_t(v + dvdx), std::int32_t(v));
    const __m128i stepU = _mm_set1_epi32(std::int32_t(std::uint32_t(std::uint64_t(dudx) * 4)));
    const __m128i stepV = _mm_set1_epi32(std::int32_t(std::uint32_t(std::uint64_t(dvdx) * 4)));
    for (int c = 0; c + 4 <= count; c += 4, o += 16, U = _mm_add_epi32(U, stepU), V = _mm_add_epi32(V, stepV)) {
        const __m128i fx = _mm_and_si128(_mm_srli_epi32(U, 8), lowByte);
        const __m128i fy = _mm_and_si128(_mm_srli_epi32(V, 8), lowByte);
        // Products below 65536 in the low half of each 32-bit lane, where the 16-bit multiply keeps them whole.
        const __m128i up = _mm_sub_epi32(full, fy), down = _mm_add_epi32(fy, one);
        const __m128i left = _mm_sub_epi32(lowByte, fx);
        auto weight = [&](__m128i a, __m128i b) {
            return _mm_add_epi32(_mm_srli_epi32(_mm_mullo_epi16(a, b), 8), one);
        };
        const __m128i top = _mm_packs_epi32(weight(up, left), weight(up, fx));
        const __m128i bottom = _mm_packs_epi32(weight(down, left), weight(down, fx));
        const __m128i offsets = Offsets(U, V, pitchAndFour);
        const std::uint8_t* base = source.pixels;
        const __m128i r0 = FilterLane<0>(base + _mm_cvtsi128_si32(offsets), pitch, top, bottom, alphaBits);
        const __m128i r1 =
            FilterLane<1>(base + _mm_cvtsi128_si32(_mm_srli_si128(offsets, 4)), pitch, top, bottom, alphaBits);
        const __m128i r2 =
            FilterLane<2>(base + _mm_cvtsi128_si32(_mm_srli_si128(offsets, 8)), pitch, top, bottom, alphaBits);
        const __m128i r3 =
            FilterLane<3>(base + _mm_cvtsi128_si32(_mm_srli_si128(offsets, 12)), pitch, top, bottom, alphaBits);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                         _mm_packus_epi16(_mm_unpacklo_epi64(r0, r1), _mm_unpacklo_epi64(r2, r3)));
    }
}
#endif

// Positions of the interior fit 32 bits, and rows and columns the 16-bit multiply-add, when the source does.
bool FitsFastPath(const TSampleSource& source) {
    return source.right < 32767 && source.bottom < 32767 && source.left >= 0 && source.top >= 0 && source.pitch < 32768;
}

// Every position of the copy, and every sum on the way to one, stays far inside 64 bits. Not so only for a matrix
// that is all but singular; such a copy is sampled pixel by pixel with wrapping sums, each read checked.
bool Tame(const TSampleWalk& walk, int width, int height) {
    constexpr long double limit = 4.0e18L;
    auto reach = [&](std::int64_t start, std::int64_t dx, std::int64_t dy) {
        return std::fabs((long double)start) + std::fabs((long double)dx) * width +
                   std::fabs((long double)dy) * height <
               limit;
    };
    return reach(walk.u, walk.dudx, walk.dudy) && reach(walk.v, walk.dvdx, walk.dvdy);
}

std::int64_t Wrapping(std::int64_t start, std::int64_t step, int count) {
    return std::int64_t(std::uint64_t(start) + std::uint64_t(step) * std::uint64_t(std::int64_t(count)));
}

// Sets to 0 the columns of `was` (those that may hold other than 0) outside `inside`.
void ClearOutside(std::uint8_t* o, TSpan was, TSpan inside, int width) {
    auto clear = [o](int begin, int end) {
        if (end > begin)
            std::memset(o + std::ptrdiff_t(begin) * 4, 0, std::size_t(end - begin) * 4);
    };
    was = Intersect(was, TSpan{0, width});
    clear(was.begin, std::min(was.end, inside.begin));
    clear(std::max(was.begin, inside.end), was.end);
}

struct TRowSpans {
    TSpan inside, interior;
};

// Rows are sampled in bands, and each band in chunks of columns, so that the source pixels a rotated copy reads
// stay in the first-level cache from one row to the next.
constexpr int kBandRows = 8;
constexpr int kChunkColumns = 128;

#if VELMORA_SAMPLER_SSE2
// The interior pixels [0, count) of a run by the widest form allowed, then the narrower ones; the number done, a
// multiple of four.
int FilterRun(EBilinearForm form, const TSampleSource& source, std::int64_t u, std::int64_t v, std::int64_t dudx,
              std::int64_t dvdx, std::uint8_t* o, int count) {
    int done = 0;
    auto run = [&](int width, auto filter) {
        const int n = (count - done) / width * width;
        if (n > 0)
            filter(source, u + dudx * done, v + dvdx * done, dudx, dvdx, o + std::ptrdiff_t(done) * 4, n);
        done += n;
    };
#if VELMORA_BLEND_AVX512
    if (form >= EBilinearForm::avx512)
        run(16, FilterRunAvx512);
#endif
#if VELMORA_BLEND_AVX2
    if (form >= EBilinearForm::avx2)
        run(8, FilterRunAvx2);
#else
    (void)form;
#endif
    run(4, FilterInterior);
    return done;
}
#endif

} // namespace

EBilinearForm WidestBilinearForm() {
    static const EBilinearForm widest = [] {
#if VELMORA_BLEND_AVX512
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
            return EBilinearForm::avx512;
#endif
#if VELMORA_BLEND_AVX2
        if (__builtin_cpu_supports("avx2"))
            return EBilinearForm::avx2;
#endif
        return EBilinearForm::baseline;
    }();
    return widest;
}

void SampleTransformed(const TSampleSource& source, const TSampleWalk& walk, bool smooth, std::uint8_t* out,
                       int outPitch, int width, int height, TSpan* content) {
    SampleTransformedWith(WidestBilinearForm(), source, walk, smooth, out, outPitch, width, height, content);
}

void SampleTransformedWith([[maybe_unused]] EBilinearForm form, const TSampleSource& source, const TSampleWalk& walk,
                           bool smooth, std::uint8_t* out, int outPitch, int width, int height, TSpan* content) {
    const bool fast = VELMORA_SAMPLER_SSE2 && smooth && !source.mask && FitsFastPath(source);
    if (!Tame(walk, width, height)) {
        for (int row = 0; row < height; ++row) {
            for (int col = 0; col < width; ++col)
                SamplePixel(source, smooth, Wrapping(Wrapping(walk.u, walk.dudy, row), walk.dudx, col),
                            Wrapping(Wrapping(walk.v, walk.dvdy, row), walk.dvdx, col),
                            out + std::ptrdiff_t(row) * outPitch + std::ptrdiff_t(col) * 4);
            if (content)
                content[row] = TSpan{0, width};
        }
        return;
    }
    TRowSpans spans[kBandRows];
    for (int band = 0; band < height; band += kBandRows) {
        const int rows = std::min(kBandRows, height - band);
        int chunkBegin = width, chunkEnd = 0;
        for (int r = 0; r < rows; ++r) {
            const int row = band + r;
            const std::int64_t u = walk.u + walk.dudy * row;
            const std::int64_t v = walk.v + walk.dvdy * row;
            std::uint8_t* o = out + std::ptrdiff_t(row) * outPitch;
            // Outside the source every byte is 0; where both right and lower neighbours exist the bilinear rule
            // runs four pixels at a time below; the few pixels between go through the full rules here.
            TRowSpans& s = spans[r];
            s.inside = Intersect(ColumnsWithin(u, walk.dudx, source.left, source.right, width),
                                 ColumnsWithin(v, walk.dvdx, source.top, source.bottom, width));
            s.interior = TSpan{s.inside.end, s.inside.end};
            if (fast) {
                const TSpan interior = Intersect(ColumnsWithin(u, walk.dudx, source.left, source.right - 1, width),
                                                 ColumnsWithin(v, walk.dvdx, source.top, source.bottom - 1, width));
                if (interior.end > interior.begin) {
                    s.interior = interior;
                    chunkBegin = std::min(chunkBegin, interior.begin);
                    chunkEnd = std::max(chunkEnd, interior.end);
                }
            }
            ClearOutside(o, content ? content[row] : TSpan{0, width}, s.inside, width);
            if (content)
                content[row] = s.inside;
            for (int col = s.inside.begin; col < s.interior.begin; ++col)
                SamplePixel(source, smooth, u + walk.dudx * col, v + walk.dvdx * col, o + std::ptrdiff_t(col) * 4);
            for (int col = std::max(s.interior.end, s.inside.begin); col < s.inside.end; ++col)
                SamplePixel(source, smooth, u + walk.dudx * col, v + walk.dvdx * col, o + std::ptrdiff_t(col) * 4);
        }
#if VELMORA_SAMPLER_SSE2
        for (int chunk = chunkBegin; chunk < chunkEnd; chunk += kChunkColumns)
            for (int r = 0; r < rows; ++r) {
                const TSpan run = Intersect(spans[r].interior, TSpan{chunk, chunk + kChunkColumns});
                const int row = band + r;
                const std::int64_t u = walk.u + walk.dudy * row;
                const std::int64_t v = walk.v + walk.dvdy * row;
                std::uint8_t* o = out + std::ptrdiff_t(row) * outPitch;
                int col = run.begin;
                if (run.end > col)
                    col += FilterRun(form, source, u + walk.dudx * col, v + walk.dvdx * col, walk.dudx, walk.dvdx,
                                     o + std::ptrdiff_t(col) * 4, run.end - col);
                for (; col < run.end; ++col)
                    SamplePixel(source, true, u + walk.dudx * col, v + walk.dvdx * col, o + std::ptrdiff_t(col) * 4);
            }
#endif
    }
}

} // namespace velmora
