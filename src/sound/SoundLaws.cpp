// Decibel arithmetic of volumes and pans.
#include "sound/SoundLaws.h"

#include <algorithm>
#include <cmath>

namespace velmora {

int VolumeToAttenuation(int volume) {
    if (volume >= 1000)
        return 0;
    if (volume <= 0)
        return kSilentAttenuation;
    // 2000 * log10 gives hundredths of a decibel of amplitude: volume 500 gives 2000 * log10(0.5)
    // = -602.06, rounded to -602.
    return static_cast<int>(std::floor(2000.0 * std::log10(volume / 1000.0) + 0.5));
}

int PanToAttenuation(int pan) {
    if (pan >= 1000)
        return 10000;
    if (pan < -999)
        return -10000;
    if (pan == 0)
        return 0;
    if (pan < 0)
        return static_cast<int>(std::floor(2000.0 * std::log10((pan + 1000) / 1000.0) + 0.5));
    return static_cast<int>(std::floor(-2000.0 * std::log10((1000 - pan) / 1000.0) + 0.5));
}

std::int32_t AttenuationToGain(int attenuation) {
    if (attenuation <= kSilentAttenuation)
        return 0;
    if (attenuation >= 0)
        return kUnityGain;
    // Example: -602 gives 65536 * 10^-0.301, about 32770, roughly half of unity.
    return static_cast<std::int32_t>(std::lround(kUnityGain * std::pow(10.0, attenuation / 2000.0)));
}

CChannelGains ChannelGains(int volumeAttenuation, int panAttenuation) {
    // A positive pan lowers only the left, a negative one only the right: volume 0 with pan 602
    // gives left -602 and right 0.
    const int left = volumeAttenuation - std::max(panAttenuation, 0);
    const int right = volumeAttenuation + std::min(panAttenuation, 0);
    return {AttenuationToGain(left), AttenuationToGain(right)};
}

} // namespace velmora
