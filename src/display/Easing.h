// The 31 easing curves of tweens and their script names.
#pragma once

#include <string_view>

namespace velmora {

// Easing numbers; keep in the order of the name table in Easing.cpp.
enum EEase : int {
    kEaseLinear = 0,
    kEaseInQuad,
    kEaseOutQuad,
    kEaseInOutQuad,
    kEaseInCubic,
    kEaseOutCubic,
    kEaseInOutCubic,
    kEaseInQuart,
    kEaseOutQuart,
    kEaseInOutQuart,
    kEaseInQuint,
    kEaseOutQuint,
    kEaseInOutQuint,
    kEaseInExpo,
    kEaseOutExpo,
    kEaseInOutExpo,
    kEaseInCirc,
    kEaseOutCirc,
    kEaseInOutCirc,
    kEaseInSine,
    kEaseOutSine,
    kEaseInOutSine,
    kEaseInBack,
    kEaseOutBack,
    kEaseInOutBack,
    kEaseInElastic,
    kEaseOutElastic,
    kEaseInOutElastic,
    kEaseInBounce,
    kEaseOutBounce,
    kEaseInOutBounce,
    kEaseCount,
};

// The constants of the curves are single-precision values widened to double, so that eased values match
// to the last bit what scripts were tuned with.
namespace easing {
inline constexpr double kBack = static_cast<double>(1.70158f);
inline constexpr double kBackInOutFactor = static_cast<double>(1.525f);
inline constexpr double kElasticPeriod = static_cast<double>(0.3f);
// 0.3 × 1.5 in single precision, which is one step above the single-precision 0.45.
inline constexpr double kElasticInOutPeriod = static_cast<double>(0.3f * 1.5f);
inline constexpr double kPi = static_cast<double>(3.14159265358979323846f);
inline constexpr double kTwoPi = static_cast<double>(6.28318530717958647692f);
inline constexpr double kHalfPi = static_cast<double>(1.57079632679489661923f);
inline constexpr double kBounce1 = static_cast<double>(1.0f / 2.75f);
inline constexpr double kBounce2 = static_cast<double>(2.0f / 2.75f);
inline constexpr double kBounce15 = static_cast<double>(1.5f / 2.75f);
inline constexpr double kBounce25 = static_cast<double>(2.5f / 2.75f);
inline constexpr double kBounce225 = static_cast<double>(2.25f / 2.75f);
inline constexpr double kBounce2625 = static_cast<double>(2.625f / 2.75f);
} // namespace easing

// Value of curve `ease` at time t of a run of length d from b by the change c. amplitude is the elastic
// amplitude (0 takes c). An unknown number is linear.
double Ease(int ease, double t, double b, double c, double d, double amplitude = 0);

// The easing number of a script name; linear for an empty or unknown name.
int EaseNumber(std::string_view name);
// The script name of an easing number ("linear" for 0 and unknown numbers).
std::string_view EaseName(int ease);

} // namespace velmora
