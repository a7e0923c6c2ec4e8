// The 31 easing curves against their formulas written out independently, to the last bit of a double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "display/Easing.h"

namespace velmora {
namespace {

// The single-precision constants widened to double, written as the decimal doubles they become.
constexpr double S = 1.7015800476074219;
// The back constant and the in-out factor are each widened from single precision before they are
// multiplied. The product is in double, as a reference that must match bit for bit.
constexpr double S2 = 1.7015800476074219 * 1.524999976158142;
// These are single-precision π, 2π and π/2 widened to double. That is why sin(HALF_PI) is not
// exactly 1.
constexpr double PI = 3.1415927410125732;
constexpr double TWO_PI = 6.2831854820251465;
constexpr double HALF_PI = 1.5707963705062866;

using CFormula = std::function<double(double t, double b, double c, double d)>;

// Four parabolic arcs, 7.5625(u − centre)² + offset, with u = t/d compared against three
// thresholds to pick the arc.
double RefBounceOut(double t, double b, double c, double d) {
    double u = t / d;
    if (u < 0.3636363744735718)
        return c * (7.5625 * u * u) + b;
    if (u < 0.7272727489471436)
        return c * (7.5625 * (u - 0.5454545617103577) * (u - 0.5454545617103577) + 0.75) + b;
    if (u < 0.9090909361839294)
        return c * (7.5625 * (u - 0.8181818127632141) * (u - 0.8181818127632141) + 0.9375) + b;
    return c * (7.5625 * (u - 0.9545454382896423) * (u - 0.9545454382896423) + 0.984375) + b;
}
// Ease-in bounce mirrors ease-out: it evaluates ease-out at d − t with a start of 0 and subtracts
// the result from c.
double RefBounceIn(double t, double b, double c, double d) {
    return c - RefBounceOut(d - t, 0, c, d) + b;
}

// Elastic with amplitude 0: a = c, s = P / 4.
double RefElasticIn(double t, double b, double c, double d) {
    double p = t / d;
    // The checks at t = 0 and p = 1 return the ends exactly, which the end test compares with
    // EXPECT_EQ.
    if (t == 0)
        return b;
    if (p == 1)
        return b + c;
    double P = 0.30000001192092896 * d, a = c, s = P * 0.25;
    return -(a * std::pow(2.0, 10 * (p - 1)) * std::sin(((p - 1) * d - s) * TWO_PI / P)) + b;
}
double RefElasticOut(double t, double b, double c, double d) {
    double p = t / d;
    if (t == 0)
        return b;
    if (p == 1)
        return b + c;
    double P = 0.30000001192092896 * d, a = c, s = P * 0.25;
    return a * std::pow(2.0, -10 * p) * std::sin((p * d - s) * TWO_PI / P) + c + b;
}
// The in-out elastic runs on q = t/(d/2) from 0 to 2, with a period of 0.45·d. Below 1 it is the
// negated half-size ease-in, and from 1 on it is the half-size ease-out offset by c.
double RefElasticInOut(double t, double b, double c, double d) {
    double q = t / (d / 2);
    if (t == 0)
        return b;
    if (q == 2)
        return b + c;
    double P = 0.45000001788139343 * d, a = c, s = P * 0.25;
    if (q < 1)
        return -0.5 * a * std::pow(2.0, 10 * (q - 1)) * std::sin(((q - 1) * d - s) * TWO_PI / P) + b;
    return 0.5 * a * std::pow(2.0, -10 * (q - 1)) * std::sin(((q - 1) * d - s) * TWO_PI / P) + c + b;
}

// P is time as a fraction of the whole run and Q a fraction of half the run. Both are undefined
// after the table, or the local P in the large-amplitude test would be replaced by this macro.
#define P (t / d)
#define Q (t / (d / 2))
// The index in this table must equal the engine's ease number. The name test checks index i
// against EaseNumber and EaseName. The static local is built on the first call.
const std::vector<std::pair<const char*, CFormula>>& Formulas() {
    static const std::vector<std::pair<const char*, CFormula>> formulas = {
        {"linear", [](double t, double b, double c, double d) { return c * P + b; }},
        {"easein_quad", [](double t, double b, double c, double d) { return c * P * P + b; }},
        {"easeout_quad", [](double t, double b, double c, double d) { return -c * P * (P - 2) + b; }},
        {"easeinout_quad", [](double t, double b, double c,
                              double d) { return Q < 1 ? c / 2 * Q * Q + b : -c / 2 * ((Q - 1) * (Q - 3) - 1) + b; }},
        {"easein_cubic", [](double t, double b, double c, double d) { return c * P * P * P + b; }},
        {"easeout_cubic",
         [](double t, double b, double c, double d) { return c * ((P - 1) * (P - 1) * (P - 1) + 1) + b; }},
        {"easeinout_cubic",
         [](double t, double b, double c, double d) {
             // In the second half Q − 2 runs from −1 to 0, so the cubic rises from half of c to
             // all of it.
             return Q < 1 ? c / 2 * Q * Q * Q + b : c / 2 * ((Q - 2) * (Q - 2) * (Q - 2) + 2) + b;
         }},
        {"easein_quart", [](double t, double b, double c, double d) { return c * P * P * P * P + b; }},
        {"easeout_quart",
         [](double t, double b, double c, double d) { return -c * ((P - 1) * (P - 1) * (P - 1) * (P - 1) - 1) + b; }},
        {"easeinout_quart",
         [](double t, double b, double c, double d) {
             return Q < 1 ? c / 2 * Q * Q * Q * Q + b : -c / 2 * ((Q - 2) * (Q - 2) * (Q - 2) * (Q - 2) - 2) + b;
         }},
        {"easein_quint", [](double t, double b, double c, double d) { return c * P * P * P * P * P + b; }},
        {"easeout_quint", [](double t, double b, double c,
                             double d) { return c * ((P - 1) * (P - 1) * (P - 1) * (P - 1) * (P - 1) + 1) + b; }},
        {"easeinout_quint",
         [](double t, double b, double c, double d) {
             return Q < 1 ? c / 2 * Q * Q * Q * Q * Q + b
                          : c / 2 * ((Q - 2) * (Q - 2) * (Q - 2) * (Q - 2) * (Q - 2) + 2) + b;
         }},
        {"easein_expo",
         [](double t, double b, double c, double d) { return t == 0 ? b : c * std::pow(2.0, 10 * (P - 1)) + b; }},
        {"easeout_expo",
         [](double t, double b, double c, double d) { return t == d ? b + c : c * (1 - std::pow(2.0, -10 * P)) + b; }},
        {"easeinout_expo",
         [](double t, double b, double c, double d) {
             if (t == 0)
                 return b;
             if (t == d)
                 return b + c;
             return Q < 1 ? c / 2 * std::pow(2.0, 10 * (Q - 1)) + b : c / 2 * (2 - std::pow(2.0, -10 * (Q - 1))) + b;
         }},
        {"easein_circ", [](double t, double b, double c, double d) { return -c * (std::sqrt(1 - P * P) - 1) + b; }},
        {"easeout_circ",
         [](double t, double b, double c, double d) { return c * std::sqrt(1 - (P - 1) * (P - 1)) + b; }},
        {"easeinout_circ",
         [](double t, double b, double c, double d) {
             return Q < 1 ? -c / 2 * (std::sqrt(1 - Q * Q) - 1) + b
                          : c / 2 * (std::sqrt(1 - (Q - 2) * (Q - 2)) + 1) + b;
         }},
        {"easein_sine", [](double t, double b, double c, double d) { return -c * std::cos(P * HALF_PI) + c + b; }},
        {"easeout_sine", [](double t, double b, double c, double d) { return c * std::sin(P * HALF_PI) + b; }},
        {"easeinout_sine", [](double t, double b, double c, double d) { return -c / 2 * (std::cos(PI * P) - 1) + b; }},
        {"easein_back", [](double t, double b, double c, double d) { return c * P * P * ((S + 1) * P - S) + b; }},
        {"easeout_back", [](double t, double b, double c,
                            double d) { return c * ((P - 1) * (P - 1) * ((S + 1) * (P - 1) + S) + 1) + b; }},
        {"easeinout_back",
         [](double t, double b, double c, double d) {
             return Q < 1 ? c / 2 * (Q * Q * ((S2 + 1) * Q - S2)) + b
                          : c / 2 * ((Q - 2) * (Q - 2) * ((S2 + 1) * (Q - 2) + S2) + 2) + b;
         }},
        {"easein_elastic", RefElasticIn},
        {"easeout_elastic", RefElasticOut},
        {"easeinout_elastic", RefElasticInOut},
        {"easein_bounce", RefBounceIn},
        {"easeout_bounce", RefBounceOut},
        {"easeinout_bounce",
         [](double t, double b, double c, double d) {
             return t < d / 2 ? RefBounceIn(t * 2, 0, c, d) * 0.5 + b
                              : RefBounceOut(t * 2 - d, 0, c, d) * 0.5 + c * 0.5 + b;
         }},
    };
    return formulas;
}
#undef P
#undef Q

// Compares the stored bytes, so a difference of a single unit in the last place fails. Unlike ==,
// it also tells −0 from +0.
bool SameBits(double x, double y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// Each engine constant must equal the widened single-precision value the reference formulas use.
TEST(Easing, ConstantsAreSinglePrecisionValuesWidened) {
    EXPECT_EQ(easing::kBack, 1.7015800476074219);
    EXPECT_EQ(easing::kBackInOutFactor, 1.524999976158142);
    EXPECT_EQ(easing::kElasticPeriod, 0.30000001192092896);
    EXPECT_EQ(easing::kElasticInOutPeriod, 0.45000001788139343);
    EXPECT_EQ(easing::kPi, PI);
    EXPECT_EQ(easing::kTwoPi, TWO_PI);
    EXPECT_EQ(easing::kHalfPi, HALF_PI);
    EXPECT_EQ(easing::kBounce1, 0.3636363744735718);
    EXPECT_EQ(easing::kBounce2, 0.7272727489471436);
    EXPECT_EQ(easing::kBounce15, 0.5454545617103577);
    EXPECT_EQ(easing::kBounce25, 0.9090909361839294);
    EXPECT_EQ(easing::kBounce225, 0.8181818127632141);
    EXPECT_EQ(easing::kBounce2625, 0.9545454382896423);
}

TEST(Easing, NamesMapToNumbersInTableOrder) {
    // One table entry is needed for every ease number, or the index mapping below goes out of
    // step.
    ASSERT_EQ(Formulas().size(), static_cast<std::size_t>(kEaseCount));
    // Index 0 is left out of this loop because "linear" is also the fallback result, which the
    // loop below checks.
    for (int i = 1; i < kEaseCount; ++i) {
        EXPECT_EQ(EaseNumber(Formulas()[i].first), i) << Formulas()[i].first;
        EXPECT_EQ(EaseName(i), Formulas()[i].first);
    }
    // Empty names, different case, bare prefixes, trailing spaces and unknown names all map to
    // linear. EaseName falls back to "linear" for 99.
    for (const char* other : {"", "linear", "EaseIn_Quad", "easein", "easein_quad ", "bounce"})
        EXPECT_EQ(EaseNumber(other), kEaseLinear) << other;
    EXPECT_EQ(EaseName(99), "linear");
}

// Every curve at many points of a run, with several starts, changes (positive, negative, fractional) and
// lengths, both ends included.
TEST(Easing, EveryCurveMatchesItsFormulaToTheLastBit) {
    struct CRun {
        double b, c, d;
    };
    // The runs cover a zero start, a negative change with d = 1, a falling change and fractional
    // values.
    const CRun runs[] = {{0, 1, 1000}, {100, 250, 700}, {-50, -333.25, 1}, {255, -255, 16}, {0.5, 0.25, 3001}};
    const double fractions[] = {0, 0.001, 0.1, 0.25, 1 / 3.0, 0.36, 0.5, 0.55, 0.7, 0.75, 0.8, 0.9, 0.95, 0.999, 1};
    int checked = 0;
    for (int ease = 0; ease < kEaseCount; ++ease) {
        const auto& [name, formula] = Formulas()[ease];
        for (const CRun& run : runs)
            for (double f : fractions) {
                // floor gives whole milliseconds, for example 700 × 1/3 → 233 and 1 × 0.999 → 0.
                const double t = std::floor(run.d * f); // tweens pass whole milliseconds
                const double expected = formula(t, run.b, run.c, run.d);
                const double actual = Ease(ease, t, run.b, run.c, run.d);
                EXPECT_TRUE(SameBits(actual, expected)) << name << " t=" << t << " b=" << run.b << " c=" << run.c
                                                        << " d=" << run.d << ": " << actual << " vs " << expected;
                ++checked;
            }
    }
    // Each of the kEaseCount curves is checked for 5 runs × 15 fractions, so no case can be
    // skipped without this count failing.
    EXPECT_EQ(checked, kEaseCount * 5 * 15);
}

TEST(Easing, EndsAreTheStartAndTheTarget) {
    // The sine and bounce curves reach their ends only within the rounding of their single-precision constants.
    auto approximate = [](int ease) {
        // These six curves reach the ends only approximately, so they are checked to within 1e-5
        // instead of exactly. For example, sin(HALF_PI) is slightly below 1.
        return ease == kEaseInSine || ease == kEaseOutSine || ease == kEaseInOutSine || ease == kEaseInBounce ||
               ease == kEaseOutBounce || ease == kEaseInOutBounce;
    };
    for (int ease = 0; ease < kEaseCount; ++ease) {
        if (approximate(ease)) {
            EXPECT_NEAR(Ease(ease, 0, 40, 60, 500), 40, 1e-5) << EaseName(ease);
            EXPECT_NEAR(Ease(ease, 500, 40, 60, 500), 100, 1e-5) << EaseName(ease);
        } else {
            // With b = 40, c = 60 and d = 500, every other curve must give exactly 40 at t = 0 and
            // exactly 100 at t = 500.
            EXPECT_EQ(Ease(ease, 0, 40, 60, 500), 40) << EaseName(ease);
            EXPECT_EQ(Ease(ease, 500, 40, 60, 500), 100) << EaseName(ease);
        }
    }
}

TEST(Easing, BounceOutAtHalfUsesTheSecondArc) {
    const double c = 200, b = 10;
    // With u = 0.5, which falls between the first and second thresholds, the second arc is centred
    // near 0.545.
    const double u = 0.5 - 0.5454545617103577;
    EXPECT_TRUE(SameBits(Ease(kEaseOutBounce, 50, b, c, 100), c * (7.5625 * u * u + 0.75) + b));
}

TEST(Easing, ElasticWithSmallChangeDoesNotDivideByZeroAmplitude) {
    // |c| below 1 truncates to 0, so an amplitude test of a < |trunc(c)| alone would take asin(c / 0).
    for (int ease : {kEaseInElastic, kEaseOutElastic, kEaseInOutElastic}) {
        // A change of 0.5 is below 1 in size, which is the case the comment above describes. The
        // result must be a number and must match the reference, which uses c as the amplitude.
        const double v = Ease(ease, 30, 0, 0.5, 100);
        EXPECT_FALSE(std::isnan(v)) << EaseName(ease);
        EXPECT_TRUE(SameBits(v, Formulas()[ease].second(30, 0, 0.5, 100))) << EaseName(ease);
    }
}

TEST(Easing, ElasticWithLargeAmplitudeUsesItsPhase) {
    // a = 2c: s = P / 2π · asin(1/2).
    const double d = 100, c = 10, t = 40;
    // The sixth argument, 20, is the amplitude. Because it exceeds |c| = 10, the phase comes from
    // asin(10/20) instead of P/4.
    const double P = 0.30000001192092896 * d, s = P / TWO_PI * std::asin(c / 20);
    // The amplitude 20, not c, scales the wave, and the final + 0 is the start b.
    const double expected = 20 * std::pow(2.0, -10 * (t / d)) * std::sin((t / d * d - s) * TWO_PI / P) + c + 0;
    EXPECT_TRUE(SameBits(Ease(kEaseOutElastic, t, 0, c, d, 20), expected));
}

} // namespace
} // namespace velmora
