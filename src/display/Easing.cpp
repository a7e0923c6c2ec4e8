// The easing curves. Each formula keeps its operations in the order written so that results are reproducible
// to the last bit; do not "simplify" them.
#include "display/Easing.h"

#include <array>
#include <cmath>

namespace velmora {

using namespace easing;

namespace {

// The index is the ease number. Entry 0, "linear", is the fallback for both lookup directions.
constexpr std::array<std::string_view, kEaseCount> kEaseNames = {
    "linear",           "easein_quad",    "easeout_quad",    "easeinout_quad",    "easein_cubic",  "easeout_cubic",
    "easeinout_cubic",  "easein_quart",   "easeout_quart",   "easeinout_quart",   "easein_quint",  "easeout_quint",
    "easeinout_quint",  "easein_expo",    "easeout_expo",    "easeinout_expo",    "easein_circ",   "easeout_circ",
    "easeinout_circ",   "easein_sine",    "easeout_sine",    "easeinout_sine",    "easein_back",   "easeout_back",
    "easeinout_back",   "easein_elastic", "easeout_elastic", "easeinout_elastic", "easein_bounce", "easeout_bounce",
    "easeinout_bounce",
};

double BounceOut(double t, double b, double c, double d) {
    double u = t / d;
    if (u < kBounce1)
        return c * (7.5625 * u * u) + b;
    if (u < kBounce2) {
        u = u - kBounce15;
        return c * (7.5625 * u * u + 0.75) + b;
    }
    if (u < kBounce25) {
        u = u - kBounce225;
        return c * (7.5625 * u * u + 0.9375) + b;
    }
    u = u - kBounce2625;
    return c * (7.5625 * u * u + 0.984375) + b;
}

// Mirrors BounceOut in both time and value. Time runs from d-t, and the result is subtracted from
// c.
double BounceIn(double t, double b, double c, double d) {
    return c - BounceOut(d - t, 0, c, d) + b;
}

// Amplitude and phase of the elastic curves for period P. An amplitude of 0 (or one below the change,
// compared as integers) takes the change itself, which also keeps asin away from c / 0.
void ElasticShape(double c, double period, double& inOutA, double& outS) {
    // Example: c=100 and a=50 give 50 < 100, so a becomes 100 and s becomes a quarter period. With
    // c=100 and a=150, s = period/(2π) * asin(2/3).
    if (inOutA == 0 || inOutA < std::fabs(std::trunc(c))) {
        inOutA = c;
        outS = period * 0.25;
    } else {
        outS = period / kTwoPi * std::asin(c / inOutA);
    }
}

// The endpoints are returned exactly. After p-1 the exponent runs from -10 up to 0, so the swing
// grows toward the end.
double ElasticIn(double t, double b, double c, double d, double a) {
    if (t == 0)
        return b;
    double p = t / d;
    if (p == 1)
        return b + c;
    double period = kElasticPeriod * d;
    double s;
    ElasticShape(c, period, a, s);
    p = p - 1;
    return -(a * std::pow(2.0, 10 * p) * std::sin((p * d - s) * kTwoPi / period)) + b;
}

// Here the envelope 2^(-10p) decays toward the target b+c, giving the overshoot and settle.
double ElasticOut(double t, double b, double c, double d, double a) {
    if (t == 0)
        return b;
    double p = t / d;
    if (p == 1)
        return b + c;
    double period = kElasticPeriod * d;
    double s;
    ElasticShape(c, period, a, s);
    return a * std::pow(2.0, -10 * p) * std::sin((p * d - s) * kTwoPi / period) + c + b;
}

// q runs from 0 to 2 over the duration. The half is decided before q is shifted, since after the
// shift the test q < 1 would hold in both halves.
double ElasticInOut(double t, double b, double c, double d, double a) {
    if (t == 0)
        return b;
    double q = t / (d / 2);
    if (q == 2)
        return b + c;
    double period = kElasticInOutPeriod * d;
    double s;
    ElasticShape(c, period, a, s);
    const bool firstHalf = q < 1;
    q = q - 1;
    if (firstHalf)
        return -0.5 * (a * std::pow(2.0, 10 * q) * std::sin((q * d - s) * kTwoPi / period)) + b;
    return a * std::pow(2.0, -10 * q) * std::sin((q * d - s) * kTwoPi / period) * 0.5 + c + b;
}

} // namespace

// t is elapsed time, b the start value, c the change and d the duration. Only the elastic curves
// read amplitude.
double Ease(int ease, double t, double b, double c, double d, double amplitude) {
    const double p = t / d;
    switch (ease) {
    case kEaseInQuad:
        return c * p * p + b;
    case kEaseOutQuad:
        return -c * p * (p - 2) + b;
    // Example for the second half: t = 0.75d gives q = 1.5 and then 0.5, and -c/2 * (0.5 * -1.5 -
    // 1) = 0.875c.
    case kEaseInOutQuad: {
        double q = t / (d / 2);
        if (q < 1)
            return c / 2 * q * q + b;
        q = q - 1;
        return -c / 2 * (q * (q - 2) - 1) + b;
    }
    case kEaseInCubic:
        return c * p * p * p + b;
    case kEaseOutCubic: {
        double u = p - 1;
        return c * (u * u * u + 1) + b;
    }
    case kEaseInOutCubic: {
        double q = t / (d / 2);
        if (q < 1)
            return c / 2 * q * q * q + b;
        q = q - 2;
        return c / 2 * (q * q * q + 2) + b;
    }
    case kEaseInQuart:
        return c * p * p * p * p + b;
    case kEaseOutQuart: {
        double u = p - 1;
        return -c * (u * u * u * u - 1) + b;
    }
    case kEaseInOutQuart: {
        double q = t / (d / 2);
        if (q < 1)
            return c / 2 * q * q * q * q + b;
        q = q - 2;
        return -c / 2 * (q * q * q * q - 2) + b;
    }
    case kEaseInQuint:
        return c * p * p * p * p * p + b;
    case kEaseOutQuint: {
        double u = p - 1;
        return c * (u * u * u * u * u + 1) + b;
    }
    case kEaseInOutQuint: {
        double q = t / (d / 2);
        if (q < 1)
            return c / 2 * q * q * q * q * q + b;
        q = q - 2;
        return c / 2 * (q * q * q * q * q + 2) + b;
    }
    case kEaseInExpo:
        // Without the t == 0 case the formula would give b + c/1024, since 2^-10 is not 0.
        return t == 0 ? b : c * std::pow(2.0, 10 * (p - 1)) + b;
    case kEaseOutExpo:
        // Likewise at t == d the formula would stop at b + c*(1 - 1/1024).
        return t == d ? b + c : c * (1 - std::pow(2.0, -10 * p)) + b;
    case kEaseInOutExpo: {
        if (t == 0)
            return b;
        if (t == d)
            return b + c;
        double q = t / (d / 2);
        if (q < 1)
            return c / 2 * std::pow(2.0, 10 * (q - 1)) + b;
        return c / 2 * (2 - std::pow(2.0, -10 * (q - 1))) + b;
    }
    case kEaseInCirc:
        return -c * (std::sqrt(1 - p * p) - 1) + b;
    case kEaseOutCirc: {
        double u = p - 1;
        return c * std::sqrt(1 - u * u) + b;
    }
    case kEaseInOutCirc: {
        double q = t / (d / 2);
        if (q < 1)
            return -c / 2 * (std::sqrt(1 - q * q) - 1) + b;
        q = q - 2;
        return c / 2 * (std::sqrt(1 - q * q) + 1) + b;
    }
    case kEaseInSine:
        return -c * std::cos(p * kHalfPi) + c + b;
    case kEaseOutSine:
        return c * std::sin(p * kHalfPi) + b;
    case kEaseInOutSine:
        return -c / 2 * (std::cos(kPi * p) - 1) + b;
    case kEaseInBack:
        // kBack sets how far the value dips below b before rising. The in-out form scales it by
        // kBackInOutFactor.
        return c * p * p * ((kBack + 1) * p - kBack) + b;
    case kEaseOutBack: {
        double u = p - 1;
        return c * (u * u * ((kBack + 1) * u + kBack) + 1) + b;
    }
    case kEaseInOutBack: {
        const double s = kBack * kBackInOutFactor;
        double q = t / (d / 2);
        if (q < 1)
            return c / 2 * (q * q * ((s + 1) * q - s)) + b;
        q = q - 2;
        return c / 2 * (q * q * ((s + 1) * q + s) + 2) + b;
    }
    case kEaseInElastic:
        return ElasticIn(t, b, c, d, amplitude);
    case kEaseOutElastic:
        return ElasticOut(t, b, c, d, amplitude);
    case kEaseInOutElastic:
        return ElasticInOut(t, b, c, d, amplitude);
    case kEaseInBounce:
        return BounceIn(t, b, c, d);
    case kEaseOutBounce:
        return BounceOut(t, b, c, d);
    case kEaseInOutBounce:
        // Each half runs a bounce at doubled speed with half the change. The second half is lifted
        // by c/2 to join the first.
        if (t < d / 2)
            return BounceIn(t * 2, 0, c, d) * 0.5 + b;
        return BounceOut(t * 2 - d, 0, c, d) * 0.5 + c * 0.5 + b;
    // Any unlisted number, linear included, takes the straight line.
    default:
        return c * p + b;
    }
}

// The search starts at 1, so "linear" and any unknown name both return kEaseLinear. Names must
// match exactly, case included.
int EaseNumber(std::string_view name) {
    for (int i = 1; i < kEaseCount; ++i)
        if (kEaseNames[i] == name)
            return i;
    return kEaseLinear;
}

// Numbers outside the table return "linear".
std::string_view EaseName(int ease) {
    return ease > 0 && ease < kEaseCount ? kEaseNames[ease] : kEaseNames[0];
}

} // namespace velmora
