// Placement of transformed layer copies and their 16.16 sampling: bounds, clipping at the target, nearest and
// bilinear weights, masks.
#include "render/software/TransformSampler.h"

#include "render/software/BilinearRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

namespace velmora {
namespace {

// Builds a pure translation. The six values are read as two rows {a, b, tx, c, d, ty}, giving x' =
// a*x + b*y + tx and y' = c*x + d*y + ty, as the QuarterTurn case below shows.
TAffine Translate(float x, float y) {
    return {1, 0, x, 0, 1, y};
}

// One expected placement of a w by h layer on the 100 by 50 target. The bounds are inclusive pixel
// indices: a 10-wide layer at x 5 spans 5 to 14. The cut field is set whenever the target edge
// trims the layer.
struct PlaceCase {
    const char* name;
    TAffine m;
    float w, h;
    bool visible, cut;
    int left, top, right, bottom;
};

class Placement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Placement, GivesBounds) {
    const PlaceCase& c = GetParam();
    // Every case uses the same 100 by 50 target.
    const TPlacement p = PlaceTransformed(c.m, c.w, c.h, 100, 50);
    EXPECT_EQ(p.visible, c.visible);
    EXPECT_EQ(p.cut, c.cut);
    // A hidden layer's bounds are not compared; those cases list zeros only as filler.
    if (c.visible) {
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(p.top, c.top);
        EXPECT_EQ(p.right, c.right);
        EXPECT_EQ(p.bottom, c.bottom);
    }
}

// The bounds come from mapping pixel centres (x + 0.5) and truncating toward zero. For example,
// QuarterTurn maps the centres 0.5 and 1.5 of y to x' = 9.5 and 8.5, which gives columns 8 to 9.
// The last lambda turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    ::testing::Values(
        // 10.6 + 0.5 = 11.1 -> 11; 10.6 + 3.5 = 14.1 -> 14
        PlaceCase{"FractionalTranslation", Translate(10.6f, 2.2f), 4, 3, true, false, 11, 2, 14, 4},
        PlaceCase{"Integral", Translate(5, 6), 10, 10, true, false, 5, 6, 14, 15},
        // -10.6 + 0.5 = -10.1 truncates toward zero to -10 and is clamped to 0; -10.6 + 19.5 = 8.9 -> 8
        PlaceCase{"CutLeft", Translate(-10.6f, 0), 20, 5, true, true, 0, 0, 8, 4},
        PlaceCase{"CutRightAndBottom", Translate(95, 45), 20, 20, true, true, 95, 45, 99, 49},
        PlaceCase{"LeftOfTarget", Translate(-30, 0), 20, 5, false, true, 0, 0, 0, 0},
        PlaceCase{"BelowTarget", Translate(0, 50), 20, 5, false, true, 0, 0, 0, 0},
        // a 2x scale maps the centres 0.5 and 1.5 to 1 and 3
        PlaceCase{"Scaled", TAffine{2, 0, 0, 0, 2, 0}, 2, 2, true, false, 1, 1, 3, 3},
        // a quarter turn clockwise about the origin: x' = -y, y' = x
        PlaceCase{"QuarterTurn", TAffine{0, -1, 10, 1, 0, 0}, 4, 2, true, false, 8, 0, 9, 3}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// A test image with four bytes a pixel, whose channel 0 is blue as the halfway test below reads
// it, plus a separate one-byte-a-pixel mask of the same size.
struct Image {
    int w, h;
    std::vector<std::uint8_t> px;
    std::vector<std::uint8_t> mask;
};

// Channels vary with both x and y so that neighbours differ and a wrong tap shows. The uint8_t
// casts wrap the values modulo 256. Column 0 has alpha 0, so fully transparent pixels are also
// exercised.
Image Pattern(int w, int h) {
    Image img{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4), std::vector<std::uint8_t>(std::size_t(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &img.px[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(x * 40 + y * 3);
            p[1] = std::uint8_t(255 - x * 17 - y * 29);
            p[2] = std::uint8_t((x * y * 13) & 255);
            p[3] = std::uint8_t(x == 0 ? 0 : 255 - y * 31);
            img.mask[std::size_t(y) * w + x] = std::uint8_t((x * 71 + y * 45) & 255);
        }
    return img;
}

// Sets the source rectangle inclusively over the whole image, with a pitch in bytes. Without
// withMask, the mask fields stay at their TSampleSource defaults.
TSampleSource SourceOf(const Image& img, bool withMask) {
    TSampleSource s;
    s.pixels = img.px.data();
    s.pitch = img.w * 4;
    s.left = 0;
    s.top = 0;
    s.right = img.w - 1;
    s.bottom = img.h - 1;
    if (withMask) {
        s.mask = img.mask.data();
        s.maskPitch = img.w;
    }
    return s;
}

// The sampling rules written out per copy pixel.
std::array<int, 4> Expected(const Image& img, bool withMask, bool smooth, std::int64_t u, std::int64_t v) {
    // u and v are 16.16 fixed-point source positions. The arithmetic shift floors, so u = -0x8000
    // (-0.5) gives X = -1, which lies outside the image.
    const std::int64_t X = u >> 16, Y = v >> 16;
    // Positions outside the image give transparent black.
    if (X < 0 || Y < 0 || X >= img.w || Y >= img.h)
        return {0, 0, 0, 0};
    auto at = [&](std::int64_t x, std::int64_t y, int k) { return int(img.px[(std::size_t(y) * img.w + x) * 4 + k]); };
    auto maskAt = [&](std::int64_t x, std::int64_t y) { return int(img.mask[std::size_t(y) * img.w + x]); };
    std::array<int, 4> r;
    // Falls back to the nearest pixel when smoothing is off, or on the last column or row, where
    // the 2x2 neighbourhood would need a pixel past the edge.
    if (!smooth || X + 1 >= img.w || Y + 1 >= img.h) {
        for (int k = 0; k < 4; ++k)
            r[k] = at(X, Y, k);
        if (withMask)
            r[3] = r[3] * (maskAt(X, Y) + 1) >> 8;
        return r;
    }
    // Only the top 8 bits of each 16-bit fraction set the weights.
    const int fx = int((u >> 8) & 255), fy = int((v >> 8) & 255);
    // At fx = fy = 0, the weights are w00 = 255 + 1 = 256, and w10 = w01 = w11 = 1. A channel of
    // 255 then gives 255 + 0 + 0 + 0 = 255.
    const int w00 = ((256 - fy) * (255 - fx) >> 8) + 1, w10 = ((256 - fy) * fx >> 8) + 1;
    const int w01 = ((fy + 1) * (255 - fx) >> 8) + 1, w11 = ((fy + 1) * fx >> 8) + 1;
    // Each tap is shifted before the sum, so rounding is lost per neighbour. The sampler must
    // match this exactly, because results are compared byte for byte.
    for (int k = 0; k < 4; ++k)
        r[k] = (at(X, Y, k) * w00 >> 8) + (at(X + 1, Y, k) * w10 >> 8) + (at(X, Y + 1, k) * w01 >> 8) +
               (at(X + 1, Y + 1, k) * w11 >> 8);
    if (withMask) {
        // The mask is filtered with the same four weights before it scales the filtered alpha.
        const int m = (maskAt(X, Y) * w00 >> 8) + (maskAt(X + 1, Y) * w10 >> 8) + (maskAt(X, Y + 1) * w01 >> 8) +
                      (maskAt(X + 1, Y + 1) * w11 >> 8);
        r[3] = r[3] * (m + 1) >> 8;
    }
    return r;
}

struct SampleCase {
    const char* name;
    TAffine m;
    bool smooth, mask;
};

class Sampling : public ::testing::TestWithParam<SampleCase> {};

TEST_P(Sampling, FollowsSamplingRules) {
    const SampleCase& c = GetParam();
    // A 7 by 5 image placed on a 64 by 64 target, large enough that none of these cases is cut.
    const Image img = Pattern(7, 5);
    const TPlacement p = PlaceTransformed(c.m, 7, 5, 64, 64);
    ASSERT_TRUE(p.visible);
    TSampleWalk walk;
    // MakeSampleWalk returns false when it builds a walk; the singular test below shows true for
    // failure.
    ASSERT_FALSE(MakeSampleWalk(c.m, p, 0, 0, walk));
    // Filled with 0xCD so that any byte the sampler leaves unwritten fails the comparison.
    std::vector<std::uint8_t> out(std::size_t(p.Width()) * p.Height() * 4, 0xCD);
    SampleTransformed(SourceOf(img, c.mask), walk, c.smooth, out.data(), p.Width() * 4, p.Width(), p.Height());
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) {
            // The position of copy pixel (x, y) is computed directly as start plus x and y steps.
            // The sampler's own stepping must reach the same 16.16 values.
            const auto want = Expected(img, c.mask, c.smooth, walk.u + walk.dudx * x + walk.dudy * y,
                                       walk.v + walk.dvdx * x + walk.dvdy * y);
            const std::uint8_t* got = &out[(std::size_t(y) * p.Width() + x) * 4];
            // The assert stops at the first wrong pixel and reports its x,y.
            ASSERT_EQ((std::array<int, 4>{got[0], got[1], got[2], got[3]}), want) << x << "," << y;
        }
}

// Cosine and sine of 0.5 radians, for the rotated cases.
const float kCos = std::cos(0.5f), kSin = std::sin(0.5f);

INSTANTIATE_TEST_SUITE_P(Cases, Sampling,
                         ::testing::Values(SampleCase{"Scaled", TAffine{2, 0, 3, 0, 1.5f, 2}, true, false},
                                           SampleCase{"ScaledNearest", TAffine{2, 0, 3, 0, 1.5f, 2}, false, false},
                                           SampleCase{"Rotated", TAffine{kCos, -kSin, 20, kSin, kCos, 3}, true, false},
                                           SampleCase{"RotatedMasked", TAffine{kCos, -kSin, 20, kSin, kCos, 3}, true,
                                                      true},
                                           SampleCase{"TranslatedMasked", TAffine{1, 0, 4.25f, 0, 1, 1}, false, true}),
                         [](const ::testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

// The rules of one copy pixel for any source rectangle, opaque flag and mask, written out plainly.
std::array<int, 4> ReferencePixel(const TSampleSource& s, bool smooth, std::int64_t u, std::int64_t v) {
    // Unlike Expected, bounds come from the source's inclusive clip rectangle. An opaque source
    // reads alpha as 255, and a mask is applied whenever s.mask is set.
    const std::int64_t X = u >> 16, Y = v >> 16;
    if (X < s.left || X > s.right || Y < s.top || Y > s.bottom)
        return {0, 0, 0, 0};
    auto at = [&](std::int64_t x, std::int64_t y, int k) {
        // With the opaque flag, the stored alpha byte is ignored and 255 is used.
        return k == 3 && s.opaque ? 255 : int(s.pixels[y * s.pitch + x * 4 + k]);
    };
    auto maskAt = [&](std::int64_t x, std::int64_t y) { return int(s.mask[y * s.maskPitch + x]); };
    std::array<int, 4> r;
    // The clip rectangle acts as the image edge. A pixel whose right or lower neighbour lies past
    // the clip is sampled nearest, even if the image continues.
    if (!smooth || X + 1 > s.right || Y + 1 > s.bottom) {
        for (int k = 0; k < 4; ++k)
            r[k] = at(X, Y, k);
        if (s.mask)
            r[3] = r[3] * (maskAt(X, Y) + 1) >> 8;
        return r;
    }
    const int fx = int((u >> 8) & 255), fy = int((v >> 8) & 255);
    // Same weights as Expected, in the tap order 00, 10, 01, 11.
    const int w[4] = {((256 - fy) * (255 - fx) >> 8) + 1, ((256 - fy) * fx >> 8) + 1, ((fy + 1) * (255 - fx) >> 8) + 1,
                      ((fy + 1) * fx >> 8) + 1};
    // A generic lambda applies the same per-tap shifts to any getter, so colour and mask share one
    // filter.
    auto filter = [&](auto get) {
        return (get(X, Y) * w[0] >> 8) + (get(X + 1, Y) * w[1] >> 8) + (get(X, Y + 1) * w[2] >> 8) +
               (get(X + 1, Y + 1) * w[3] >> 8);
    };
    for (int k = 0; k < 4; ++k)
        r[k] = filter([&](std::int64_t x, std::int64_t y) { return at(x, y, k); });
    if (s.mask)
        r[3] = r[3] * (filter(maskAt) + 1) >> 8;
    return r;
}

// The angle is in radians. The scales and translation build a rotation times scale below.
struct SpanCase {
    const char* name;
    float angle, scaleX, scaleY, tx, ty;
};

// Labels forms for failure messages and test names. "Unknown" covers a value outside the three
// listed enumerators.
const char* FormName(EBilinearForm form) {
    switch (form) {
    case EBilinearForm::baseline:
        return "Baseline";
    case EBilinearForm::avx2:
        return "Avx2";
    case EBilinearForm::avx512:
        return "Avx512";
    }
    return "Unknown";
}

// The tests compare forms with the > operator against WidestBilinearForm, so this list is in that
// ordering.
constexpr EBilinearForm kForms[] = {EBilinearForm::baseline, EBilinearForm::avx2, EBilinearForm::avx512};

// Whole copies of transformed sources, larger than a vector register and reaching past the source on every side,
// against the per-pixel rules: every source kind, with and without clip, mask and smoothing, and every instruction-set
// form of the bilinear interior that this processor runs.
class SamplingSpans : public ::testing::TestWithParam<std::tuple<SpanCase, EBilinearForm>> {};

TEST_P(SamplingSpans, MatchPixelRules) {
    const SpanCase& c = std::get<0>(GetParam());
    const EBilinearForm form = std::get<1>(GetParam());
    // Forms wider than this processor supports are skipped, not failed.
    if (form > WidestBilinearForm())
        GTEST_SKIP() << FormName(form) << " is not available on this processor";
    // Odd sizes, so that rows do not fill whole vector registers.
    const int w = 37, h = 23;
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4), mask(std::size_t(w) * h);
    // A fixed seed keeps the random pixels, and so any failure, repeatable.
    std::mt19937 random(5);
    for (auto& b : px)
        b = std::uint8_t(random());
    for (auto& b : mask)
        b = std::uint8_t(random());
    const float cs = std::cos(c.angle), sn = std::sin(c.angle);
    // Rotation times diag(scaleX, scaleY). Each scale multiplies one column, so a negative scaleX
    // mirrors x before the turn.
    const TAffine m{cs * c.scaleX, -sn * c.scaleY, c.tx, sn * c.scaleX, cs * c.scaleY, c.ty};
    // An 80 by 60 target. CutOnEveryEdge is larger than it on all sides.
    const TPlacement p = PlaceTransformed(m, float(w), float(h), 80, 60);
    ASSERT_TRUE(p.visible);
    // 2 clip settings, 3 source kinds and 2 smoothing settings give 12 runs per case and form.
    for (bool clip : {false, true})
        for (int kind = 0; kind < 3; ++kind) // alpha, opaque, masked
            for (bool smooth : {true, false}) {
                TSampleSource s;
                s.pixels = px.data();
                s.pitch = w * 4;
                s.opaque = kind == 1;
                if (kind == 2) {
                    s.mask = mask.data();
                    s.maskPitch = w;
                }
                // The clipped rectangle is columns 3 to 32 and rows 2 to 19, so the clip edges lie
                // inside the image and act as its borders.
                s.left = clip ? 3 : 0;
                s.top = clip ? 2 : 0;
                s.right = clip ? w - 5 : w - 1;
                s.bottom = clip ? h - 4 : h - 1;
                TSampleWalk walk;
                // The two offsets match the clip's left and top.
                ASSERT_FALSE(MakeSampleWalk(m, p, clip ? 3.0f : 0.0f, clip ? 2.0f : 0.0f, walk));
                // A wider pitch than the copy, so that a write past a row's end would show.
                const int pitch = p.Width() * 4 + 8;
                std::vector<std::uint8_t> out(std::size_t(pitch) * p.Height(), 0xCD);
                // Runs the given instruction-set form rather than the one chosen for this
                // processor.
                SampleTransformedWith(form, s, walk, smooth, out.data(), pitch, p.Width(), p.Height());
                for (int y = 0; y < p.Height(); ++y) {
                    for (int x = 0; x < p.Width(); ++x) {
                        const auto want = ReferencePixel(s, smooth, walk.u + walk.dudx * x + walk.dudy * y,
                                                         walk.v + walk.dvdx * x + walk.dvdy * y);
                        const std::uint8_t* got = &out[std::size_t(y) * pitch + std::size_t(x) * 4];
                        ASSERT_EQ((std::array<int, 4>{got[0], got[1], got[2], got[3]}), want)
                            << "pixel " << x << "," << y << " clip " << clip << " kind " << kind << " smooth "
                            << smooth;
                    }
                    // The 8 padding bytes after each row must still hold 0xCD.
                    for (int k = p.Width() * 4; k < pitch; ++k)
                        ASSERT_EQ(out[std::size_t(y) * pitch + k], 0xCD);
                }
            }
}

// Combine pairs every case with every form, 10 times 3 tests, each named as case plus form.
INSTANTIATE_TEST_SUITE_P(Cases, SamplingSpans,
                         ::testing::Combine(::testing::Values(SpanCase{"Rotated", 0.5236f, 1, 1, 30, -8},
                                                              SpanCase{"RotatedBackwards", -2.3f, 1.3f, 0.9f, 40, 45},
                                                              SpanCase{"Mirrored", 0, -1.5f, 1.2f, 70, 3},
                                                              SpanCase{"Flipped", 3.14159265f, 1, 1, 50, 30},
                                                              SpanCase{"Upscaled", 0.1f, 3.1f, 2.7f, -10, -12},
                                                              SpanCase{"Downscaled", 1.2f, 0.4f, 0.6f, 20, 20},
                                                              SpanCase{"QuarterTurn", 1.5707964f, 1, 1, 40, 0},
                                                              SpanCase{"Translated", 0, 1, 1, 10.3f, 7.8f},
                                                              // larger than the target: cut on all four sides
                                                              SpanCase{"CutOnEveryEdge", 0.2f, 4.1f, 3.3f, -35, -20},
                                                              // all but flat: the inverse steps a long way per row
                                                              SpanCase{"NearlySingular", 0.7f, 1.9f, 0.013f, 30, 20}),
                                            ::testing::ValuesIn(kForms)),
                         [](const ::testing::TestParamInfo<std::tuple<SpanCase, EBilinearForm>>& info) {
                             return std::string(std::get<0>(info.param).name) + FormName(std::get<1>(info.param));
                         });

// Interior runs of every length from 0 to past two of the widest registers, after a few columns left of the source,
// so that each form's whole registers and every narrower tail run; each against the per-pixel rules.
TEST(Sampling, InteriorRunsOfEveryLengthMatchPixelRules) {
    // A 90 by 40 source with random bytes from seed 11.
    const int w = 90, h = 40;
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    std::mt19937 random(11);
    for (auto& b : px)
        b = std::uint8_t(random());
    // Forms this processor lacks are passed over quietly, since one test covers all forms.
    for (EBilinearForm form : kForms) {
        if (form > WidestBilinearForm())
            continue;
        for (bool opaque : {false, true})
            for (int length = 0; length <= 40; ++length)
                for (int lead = 0; lead < 4; ++lead) {
                    TSampleSource s;
                    s.pixels = px.data();
                    s.pitch = w * 4;
                    s.opaque = opaque;
                    s.right = w - 1;
                    s.bottom = h - 1;
                    // A slanted walk of 1.6 pixels a step whose first `lead` columns lie left of the source.
                    TSampleWalk walk;
                    // dudx is 0x19A3B / 65536, about 1.60 pixels a column. dvdx is 0x5A1D / 65536,
                    // about 0.35 rows a column.
                    walk.dudx = 0x19A3B;
                    walk.dvdx = 0x5A1D;
                    // Column `lead` lands on u = 0x3A71, about 0.23. Earlier columns lie at least
                    // one step left, for example u = -89802 for lead 1, which floors to X = -2 and
                    // so reads transparent.
                    walk.u = 0x3A71 - lead * walk.dudx;
                    // Starts between rows 2 and 8 plus about 0.76. After 40 steps, v stays below
                    // row 23 and u below column 65, so every pixel after the lead lies inside the
                    // 90 by 40 source.
                    walk.v = (std::int64_t(length % 7 + 2) << 16) + 0xC203;
                    const int width = lead + length;
                    // 16 spare bytes after the row catch any write past width pixels.
                    std::vector<std::uint8_t> out(std::size_t(width) * 4 + 16, 0xCD);
                    // One row, with a pitch equal to the row width in bytes.
                    SampleTransformedWith(form, s, walk, true, out.data(), width * 4, width, 1);
                    for (int x = 0; x < width; ++x) {
                        const auto want = ReferencePixel(s, true, walk.u + walk.dudx * x, walk.v + walk.dvdx * x);
                        const std::uint8_t* got = &out[std::size_t(x) * 4];
                        ASSERT_EQ((std::array<int, 4>{got[0], got[1], got[2], got[3]}), want)
                            << FormName(form) << " length " << length << " lead " << lead << " pixel " << x;
                    }
                    // The spare bytes after the row must stay 0xCD.
                    for (std::size_t k = std::size_t(width) * 4; k < out.size(); ++k)
                        ASSERT_EQ(out[k], 0xCD) << FormName(form) << " length " << length << " lead " << lead;
                }
    }
}

TEST(Sampling, BilinearHalfwayWeightsWorkedByHand) {
    // fx = fy = 128 gives weights w00 = 64, w10 = 65, w01 = 64, w11 = 65:
    // blue 0 + (255 * 65 >> 8) + 0 + (255 * 65 >> 8) = 64 + 64.
    const std::uint8_t px[16] = {0, 0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 255, 255, 0, 0, 255};
    TSampleSource s;
    s.pixels = px;
    // The pitch is 8 bytes, two pixels a row, and the inclusive rectangle covers both pixels in
    // each axis, so the whole 2x2 neighbourhood is used.
    s.pitch = 8;
    s.right = 1;
    s.bottom = 1;
    TSampleWalk walk;
    // 0x8000 is 0.5, so fx = fy = 128.
    walk.u = walk.v = 0x8000;
    std::uint8_t out[4];
    // A single 1 by 1 output pixel.
    SampleTransformed(s, walk, true, out, 4, 1, 1);
    EXPECT_EQ(out[0], 128);
    // alpha 255 everywhere still filters to 63 + 64 + 63 + 64
    EXPECT_EQ(out[3], 254);
}

TEST(Sampling, MaskScalesAlphaAndOpaqueSourceReadsFullAlpha) {
    // Three pixels whose stored alpha is 0. The opaque flag must make them read as 255.
    const std::uint8_t px[12] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    const std::uint8_t mask[3] = {0, 127, 255};
    TSampleSource s;
    s.pixels = px;
    s.pitch = 12;
    s.opaque = true;
    s.mask = mask;
    s.maskPitch = 3;
    s.right = 2;
    s.bottom = 0;
    TSampleWalk walk;
    // One source pixel a column, along row 0.
    walk.dudx = 0x10000;
    std::uint8_t out[12];
    // Nearest sampling, so each column takes exactly one pixel and its mask byte.
    SampleTransformed(s, walk, false, out, 12, 3, 1);
    EXPECT_EQ(out[3], 0);    // 255 * 1 >> 8
    EXPECT_EQ(out[7], 127);  // 255 * 128 >> 8
    EXPECT_EQ(out[11], 255); // 255 * 256 >> 8
    // Colour channels are not scaled by the mask: pixel 1 keeps blue 4.
    EXPECT_EQ(out[4], 4);
}

TEST(Sampling, ClipRectangleLimitsSource) {
    // A single row of 6 pixels, clipped to columns 2 and 3.
    const Image img = Pattern(6, 1);
    TSampleSource s = SourceOf(img, false);
    s.left = 2;
    s.right = 3;
    TSampleWalk walk;
    walk.u = 1 << 16; // one pixel left of the clip
    // Columns 0 to 3 sample source columns 1, 2, 3 and 4.
    walk.dudx = 0x10000;
    std::uint8_t out[16];
    SampleTransformed(s, walk, false, out, 16, 4, 1);
    EXPECT_EQ((std::array<int, 4>{out[0], out[1], out[2], out[3]}), (std::array<int, 4>{0, 0, 0, 0}));
    // Byte 8 is blue of source pixel 2, and byte 12 is blue of pixel 3.
    EXPECT_EQ(out[4], img.px[8]);
    EXPECT_EQ(out[8], img.px[12]);
    // Source column 4 lies past the clip's right edge, so the last pixel is transparent.
    EXPECT_EQ(out[12 + 3], 0);
}

// A walk that all but leaves 64 bits (a nearly singular matrix) still fills the copy, reading only the source.
TEST(Sampling, ExtremeWalkStaysInsideSource) {
    const Image img = Pattern(7, 5);
    TSampleWalk walk;
    walk.u = 3 << 16;
    walk.v = 2 << 16;
    // About 5.6e17 in 16.16 units per column, so the second column is already far right of the
    // source. The negative dvdy sends each later row far above it.
    walk.dudx = 9000000000000000000LL / 16;
    walk.dvdy = -9000000000000000000LL / 16;
    std::vector<std::uint8_t> out(32 * 32 * 4, 0xCD);
    SampleTransformed(SourceOf(img, true), walk, true, out.data(), 32 * 4, 32, 32);
    // The first pixel samples (3, 2); everything else lies outside the source.
    const auto want = ReferencePixel(SourceOf(img, true), true, walk.u, walk.v);
    EXPECT_EQ((std::array<int, 4>{out[0], out[1], out[2], out[3]}), want);
    // Every byte after the first pixel must be zero, so all those pixels are transparent black.
    EXPECT_EQ(std::count(out.begin() + 4, out.end(), 0), std::ptrdiff_t(out.size() - 4));
}

TEST(Sampling, SingularMatrixHasNoWalk) {
    TPlacement p;
    TSampleWalk walk;
    // All four linear coefficients are zero, so the matrix has no inverse. True reports that no
    // walk was made.
    EXPECT_TRUE(MakeSampleWalk(TAffine{0, 0, 1, 0, 0, 1}, p, 0, 0, walk));
}

} // namespace
} // namespace velmora
