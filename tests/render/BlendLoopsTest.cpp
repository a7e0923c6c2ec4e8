// The 36 blend loops against their formulas, evaluated here pixel by pixel, over rows that hold every combination of
// edge values and a run of pseudo-random pixels (long enough for the four-pixel vector path and its scalar tail).
#include "render/software/BlendLoops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Pixel = std::array<int, 4>; // B, G, R, A

int sat(int x) {
    return std::min(x, 255);
}

int DivAlpha(int x, int na) {
    const float v = float(x) / (float(na) / 255.0f);
    return std::min(255, int(v));
}

// Target format 1: the destination alpha byte changes only in the plain copy.
Pixel ReferenceFormat1(int mode, bool alphaSource, int h, Pixel d, Pixel s, std::uint32_t key) {
    const int sa = s[3];
    const bool full = h == 255;
    const bool matches = (std::uint32_t(s[0]) | std::uint32_t(s[1]) << 8 | std::uint32_t(s[2]) << 16) == key;
    if (mode == 3) {
        if (matches)
            return d;
        Pixel r = d;
        for (int c = 0; c < 3; ++c)
            r[c] = full ? s[c] : d[c] + (h * (s[c] - d[c]) >> 8);
        return r;
    }
    if (mode == 0 && !alphaSource && full)
        return s;
    if (alphaSource && sa == 0)
        return d;
    Pixel r = d;
    for (int c = 0; c < 3; ++c) {
        const int sc = s[c], dc = d[c];
        int v = 0;
        switch (mode) {
        case 0:
            v = !alphaSource ? dc + (h * (sc - dc) >> 8)
                : full       ? dc + (sa * (sc - dc) >> 8)
                             : dc + (sa * (h * (sc - dc) >> 8) >> 8);
            break;
        case 1:
            v = !alphaSource ? (full ? sat(dc + sc) : sat(dc + (h * sc >> 8)))
                : full       ? sat(dc + sc * sa / 256)
                             : sat(dc + (sa * (h * sc >> 8) >> 8));
            break;
        case 2:
            v = !alphaSource ? (full ? sc * dc >> 8 : dc * (255 - (h * (255 - sc) >> 8)) >> 8)
                : full       ? dc * (255 - ((255 - sc) * sa >> 8)) >> 8
                             : dc * (255 - (sa * (h * (255 - sc) >> 8) >> 8)) >> 8;
            break;
        case 4:
            if (!alphaSource && full) {
                v = sat(sc + dc - sc * dc / 256);
            } else if (!alphaSource) {
                const int t = h * sc >> 8;
                v = sat(t + dc - (dc * t >> 8));
            } else if (full) {
                const int t = sc * sa / 256;
                v = sat(dc + t - dc * t / 256);
            } else {
                const int t = sa * (h * sc >> 8) >> 8;
                v = sat(dc + t - (dc * t >> 8));
            }
            break;
        }
        r[c] = v;
    }
    return r;
}

// Target format 2: the destination alpha is computed.
Pixel ReferenceFormat2(int mode, bool alphaSource, int h, Pixel d, Pixel s, std::uint32_t key) {
    const int sa = s[3], da = d[3];
    const bool full = h == 255;
    if (mode == 3) {
        const bool matches = (std::uint32_t(s[0]) | std::uint32_t(s[1]) << 8 | std::uint32_t(s[2]) << 16) == key;
        if (matches)
            return d;
        mode = 0;
        alphaSource = false;
    }
    Pixel r = d;
    if (!alphaSource && full) {
        for (int c = 0; c < 3; ++c) {
            const int sc = s[c], dc = d[c], sd = dc * da / 256;
            r[c] = mode == 0   ? sc
                   : mode == 1 ? (da * sat(sc + dc) >> 8) + (sc * (255 - da) >> 8)
                   : mode == 2 ? sd * sc / 256 + (sc * (255 - da) >> 8)
                               : sat(sd + (sc * (255 - sd) >> 8));
        }
        r[3] = 255;
        return r;
    }
    if (mode == 0 && alphaSource && full) {
        const float k = (255 - sa) / 255.0f;
        const float n = da * k + sa;
        if (n < 0.5f)
            return d;
        for (int c = 0; c < 3; ++c)
            r[c] = std::min(255, int((sa / 255.0f * s[c] + da / 255.0f * k * d[c]) / (n / 255.0f)));
        r[3] = int(n);
        return r;
    }
    const int e = !alphaSource ? h : full ? sa : h * sa >> 8;
    const int na = (da * (255 - e) >> 8) + e;
    if (na == 0)
        return d;
    for (int c = 0; c < 3; ++c) {
        const int sc = s[c], dc = d[c], sd = dc * da / 256;
        int x = 0;
        if (mode == 0) {
            x = (sd * (255 - e) >> 8) + (e * sc >> 8);
        } else if (mode == 1) {
            x = (e * (da * sat(sc + dc) >> 8) >> 8) + (sd * (255 - e) >> 8) + ((e * sc >> 8) * (255 - da) >> 8);
        } else if (mode == 2) {
            const int t = e * sc >> 8;
            x = (sd * t >> 8) + (sd * (255 - e) >> 8) + (t * (255 - da) >> 8);
        } else {
            x = ((e * sc >> 8) * (255 - sd) >> 8) + sd;
        }
        r[c] = DivAlpha(x, na);
    }
    r[3] = na;
    return r;
}

struct Rows {
    std::vector<std::uint8_t> destination, source;
};

// Every combination of the edge values for source colour, destination colour, source alpha and destination alpha,
// then a run of clear source pixels of random colours (whole registers of them), then
// random pixels; an odd count leaves a scalar tail after the vector path.
Rows MakeRows(std::uint32_t key) {
    const int edges[] = {0, 1, 127, 128, 254, 255};
    Rows rows;
    auto push = [](std::vector<std::uint8_t>& v, int b, int g, int r, int a) {
        v.insert(v.end(), {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), std::uint8_t(a)});
    };
    for (int s : edges)
        for (int d : edges)
            for (int sa : edges)
                for (int da : edges) {
                    push(rows.source, s, 255 - s, (s * 7) & 255, sa);
                    push(rows.destination, d, (d * 3) & 255, 255 - d, da);
                }
    // Pixels carrying the colour key, with alpha 0 and 255.
    for (int a : {0, 255}) {
        push(rows.source, key & 255, (key >> 8) & 255, (key >> 16) & 255, a);
        push(rows.destination, 10, 20, 30, 40);
    }
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) {
        push(rows.source, random() & 255, random() & 255, random() & 255, 0);
        push(rows.destination, random() & 255, random() & 255, random() & 255, random() & 255);
    }
    for (int i = 0; i < 301; ++i) {
        push(rows.source, random() & 255, random() & 255, random() & 255, random() & 255);
        push(rows.destination, random() & 255, random() & 255, random() & 255, random() & 255);
    }
    return rows;
}

struct LoopCase {
    int format;
    int mode;
    bool alphaSource;
};

std::string CaseName(const ::testing::TestParamInfo<LoopCase>& info) {
    static const char* kModes[] = {"Normal", "Add", "Multiply", "ColorKey", "Screen"};
    return "Format" + std::to_string(info.param.format) + kModes[info.param.mode] +
           (info.param.alphaSource ? "Alpha" : "Opaque");
}

// Every form of the loop for one case: for format 2 each instruction set this processor has, for format 1 the
// processor's (AVX2 where it has it) and the baseline one. The baseline is last.
std::vector<BlendRowFunction> LoopsUnderTest(int format, int mode, bool alphaSource, int h) {
    const int full = h == 255 ? 1 : 0;
    if (format == 2)
        return BlendLoopFormat2Forms(mode, alphaSource, full);
    return {SelectBlendLoop(format, mode, alphaSource, h), BlendLoopFormat1Baseline(mode, alphaSource, full)};
}

class BlendLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(BlendLoop, MatchesFormulaForEveryOpacityClass) {
    const LoopCase& c = GetParam();
    const std::uint32_t key = 0x80FF01;
    for (int h : {255, 254, 128, 1, 0}) {
        const std::vector<BlendRowFunction> loops = LoopsUnderTest(c.format, c.mode, c.alphaSource, h);
        for (std::size_t form = 0; form < loops.size(); ++form) {
            const BlendRowFunction loop = loops[form];
            ASSERT_NE(loop, nullptr);
            Rows rows = MakeRows(key);
            const Rows before = rows;
            const int count = int(rows.source.size() / 4);
            loop(rows.destination.data(), rows.source.data(), count, h, key);
            int failures = 0;
            for (int i = 0; i < count && failures < 5; ++i) {
                Pixel d, s, got;
                for (int k = 0; k < 4; ++k) {
                    d[k] = before.destination[4 * i + k];
                    s[k] = before.source[4 * i + k];
                    got[k] = rows.destination[4 * i + k];
                }
                const Pixel want = c.format == 1 ? ReferenceFormat1(c.mode, c.alphaSource, h, d, s, key)
                                                 : ReferenceFormat2(c.mode, c.alphaSource, h, d, s, key);
                if (got != want) {
                    ++failures;
                    ADD_FAILURE() << "form " << form << " h=" << h << " pixel " << i << " d=(" << d[0] << "," << d[1]
                                  << "," << d[2] << "," << d[3] << ") s=(" << s[0] << "," << s[1] << "," << s[2] << ","
                                  << s[3] << ") got (" << got[0] << "," << got[1] << "," << got[2] << "," << got[3]
                                  << ") want (" << want[0] << "," << want[1] << "," << want[2] << "," << want[3] << ")";
                }
            }
            EXPECT_EQ(rows.source, before.source);
        }
    }
}

std::vector<LoopCase> AllLoops() {
    std::vector<LoopCase> cases;
    for (int format : {1, 2})
        for (int mode = 0; mode < 5; ++mode)
            for (bool alpha : {false, true})
                cases.push_back({format, mode, alpha});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(All, BlendLoop, ::testing::ValuesIn(AllLoops()), CaseName);

// Draws skip the clear parts of a copy (every byte 0) exactly where ClearSourceKeepsTarget says so: there the loops
// leave every target byte as it was, at every opacity; where it says not, some target byte changes.
TEST_P(BlendLoop, ClearSourceKeepsTargetOnlyWhereSaid) {
    const LoopCase& c = GetParam();
    const bool keeps = ClearSourceKeepsTarget(c.format, c.mode, c.alphaSource);
    bool changed = false;
    for (int h : {255, 254, 128, 1, 0})
        for (BlendRowFunction loop : LoopsUnderTest(c.format, c.mode, c.alphaSource, h)) {
            Rows rows = MakeRows(0x123456);
            std::fill(rows.source.begin(), rows.source.end(), 0);
            const std::vector<std::uint8_t> before = rows.destination;
            loop(rows.destination.data(), rows.source.data(), int(rows.source.size() / 4), h, 0x123456);
            if (keeps) {
                ASSERT_EQ(rows.destination, before) << "h=" << h;
            }
            changed = changed || rows.destination != before;
        }
    EXPECT_EQ(changed, !keeps);
}

// A few results worked out by hand, so that a fault shared by the loops and the reference above still shows.
struct HandCase {
    const char* name;
    int format, mode;
    bool alphaSource;
    int h;
    Pixel d, s, want;
};

class BlendLoopByHand : public ::testing::TestWithParam<HandCase> {};

TEST_P(BlendLoopByHand, GivesWorkedResult) {
    const HandCase& c = GetParam();
    std::uint8_t d[32], s[32];
    for (int p = 0; p < 8; ++p)
        for (int k = 0; k < 4; ++k) {
            d[4 * p + k] = std::uint8_t(c.d[k]);
            s[4 * p + k] = std::uint8_t(c.s[k]);
        }
    const std::vector<BlendRowFunction> loops = LoopsUnderTest(c.format, c.mode, c.alphaSource, c.h);
    // Eight and four pixels fill the vector registers; a single pixel takes the scalar path.
    for (BlendRowFunction loop : loops)
        for (int count : {8, 4, 1}) {
            std::uint8_t out[32];
            std::copy(d, d + 32, out);
            loop(out, s, count, c.h, 0x123456);
            EXPECT_EQ((Pixel{out[0], out[1], out[2], out[3]}), c.want) << "count " << count;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Worked, BlendLoopByHand,
    ::testing::Values(
        // 0 + (128 * 255 >> 8) = 127; 200 + (128 * (0 - 200) >> 8) = 200 - 100 = 100; alpha kept.
        HandCase{"HalfNormal", 1, 0, false, 128, {0, 200, 255, 9}, {255, 0, 255, 0}, {127, 100, 255, 9}},
        // Negative difference rounds toward minus infinity: 1 + (1 * (0 - 1) >> 8) = 1 - 1 = 0.
        HandCase{"ArithmeticShift", 1, 0, true, 255, {1, 1, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}},
        HandCase{"CopyTakesAlpha", 1, 0, false, 255, {1, 2, 3, 4}, {5, 6, 7, 8}, {5, 6, 7, 8}},
        HandCase{"AddSaturates", 1, 1, false, 255, {200, 0, 255, 7}, {100, 0, 1, 1}, {255, 0, 255, 7}},
        // Multiply with source alpha 0 leaves the pixel alone (the formula alone would darken it).
        HandCase{"MultiplySkipsTransparent", 1, 2, true, 255, {200, 100, 50, 3}, {0, 0, 0, 0}, {200, 100, 50, 3}},
        // Blue: 255 + 255 - 255 * 255 / 256 = 256 -> 255; red: 128 + 128 - 128 * 128 / 256 = 192.
        HandCase{"ScreenSaturates", 1, 4, false, 255, {255, 0, 128, 0}, {255, 0, 128, 0}, {255, 0, 192, 0}},
        HandCase{"KeyLeavesTarget", 1, 3, false, 255, {1, 2, 3, 4}, {0x56, 0x34, 0x12, 255}, {1, 2, 3, 4}},
        HandCase{"KeyIgnoresAlpha", 1, 3, true, 255, {1, 2, 3, 4}, {9, 9, 9, 0}, {9, 9, 9, 4}},
        // Format 2, opaque at h = 128 over transparent: na = 128, x = 128 * 200 >> 8 = 100, 100 / (128/255) = 199.
        HandCase{"AlphaTargetHalf", 2, 0, false, 128, {50, 0, 0, 0}, {200, 0, 0, 255}, {199, 0, 0, 128}},
        HandCase{"AlphaTargetKeepsEmpty", 2, 0, true, 128, {50, 60, 70, 0}, {200, 0, 0, 0}, {50, 60, 70, 0}},
        HandCase{"AlphaTargetCopyIsOpaque", 2, 0, false, 255, {50, 60, 70, 0}, {1, 2, 3, 4}, {1, 2, 3, 255}}),
    [](const ::testing::TestParamInfo<HandCase>& info) { return std::string(info.param.name); });

// The alpha-target loops divide by the result alpha a register at a time; every pair of alphas, each with colours
// that give whole quotients (equal source and target, the ends of the range) and random ones, must still give the
// formula's result, in the vector path and in the one-at-a-time tail.
class AlphaTargetPairs : public ::testing::TestWithParam<LoopCase> {};

TEST_P(AlphaTargetPairs, MatchFormulaForEveryAlphaPair) {
    const LoopCase& c = GetParam();
    const int colours[][2] = {{0, 0}, {255, 255}, {1, 1}, {128, 128}, {254, 254}, {255, 0}, {0, 255}, {77, 201}};
    std::vector<std::uint8_t> source, destination;
    std::mt19937 random(11);
    for (int sa = 0; sa < 256; ++sa)
        for (int da = 0; da < 256; ++da)
            for (const auto& sd : colours) {
                const std::uint8_t r1 = std::uint8_t(random()), r2 = std::uint8_t(random());
                source.insert(source.end(), {std::uint8_t(sd[0]), r1, std::uint8_t(sd[1]), std::uint8_t(sa)});
                destination.insert(destination.end(), {std::uint8_t(sd[1]), r1, r2, std::uint8_t(da)});
            }
    // An odd count leaves pixels for the one-at-a-time tail as well.
    const int count = int(source.size() / 4) - 1;
    for (int h : {255, 254, 128}) {
        int variant = 0;
        for (BlendRowFunction loop : LoopsUnderTest(2, c.mode, c.alphaSource, h)) {
            ASSERT_NE(loop, nullptr);
            std::vector<std::uint8_t> out = destination;
            loop(out.data(), source.data(), count, h, 0x80FF01);
            int failures = 0;
            for (int i = 0; i < count && failures < 5; ++i) {
                Pixel d, s, got;
                for (int k = 0; k < 4; ++k) {
                    d[k] = destination[4 * i + k];
                    s[k] = source[4 * i + k];
                    got[k] = out[4 * i + k];
                }
                const Pixel want = ReferenceFormat2(c.mode, c.alphaSource, h, d, s, 0x80FF01);
                if (got != want) {
                    ++failures;
                    ADD_FAILURE() << "form " << variant << " h=" << h << " sa=" << s[3] << " da=" << d[3] << " s=("
                                  << s[0] << "," << s[1] << "," << s[2] << ") d=(" << d[0] << "," << d[1] << "," << d[2]
                                  << ") got (" << got[0] << "," << got[1] << "," << got[2] << "," << got[3]
                                  << ") want (" << want[0] << "," << want[1] << "," << want[2] << "," << want[3] << ")";
                }
            }
            EXPECT_EQ(std::vector<std::uint8_t>(out.end() - 4, out.end()),
                      std::vector<std::uint8_t>(destination.end() - 4, destination.end()));
            ++variant;
        }
    }
}

std::vector<LoopCase> AlphaTargetLoops() {
    std::vector<LoopCase> cases;
    for (int mode = 0; mode < 5; ++mode)
        for (bool alpha : {false, true})
            cases.push_back({2, mode, alpha});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(All, AlphaTargetPairs, ::testing::ValuesIn(AlphaTargetLoops()), CaseName);

TEST(BlendLoop, UnknownTargetFormatOrModeDrawsNothing) {
    EXPECT_EQ(SelectBlendLoop(0, 0, false, 255), nullptr);
    EXPECT_EQ(SelectBlendLoop(1, 5, false, 255), nullptr);
    EXPECT_EQ(SelectBlendLoop(2, -1, true, 10), nullptr);
}

} // namespace
} // namespace velmora
