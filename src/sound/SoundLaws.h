// The volume and pan laws: script thousandths to hundredths of a decibel, and hundredths of a decibel to the
// fixed-point gains the mixer multiplies samples by. Integer results, so every output mixes the same bits.
#pragma once

#include <cstdint>

namespace velmora {

// Hundredths of a decibel at and below which a channel is silent.
inline constexpr int kSilentAttenuation = -10000;
// The mixer's gains are 16.16 fixed point: this is 1.0.
inline constexpr std::int32_t kUnityGain = 65536;

// Volume 0..1000 to an attenuation of -10000..0.
int VolumeToAttenuation(int volume);
// Pan -1000..1000 to -10000 (left only) .. 10000 (right only).
int PanToAttenuation(int pan);
// A linear gain for an attenuation (0 or less); silence at -10000 and below.
std::int32_t AttenuationToGain(int attenuation);

struct CChannelGains {
    std::int32_t left = kUnityGain;
    std::int32_t right = kUnityGain;
    bool operator==(const CChannelGains&) const = default;
};

// A pan to the right lowers the left channel by its amount and the other way round; volume lowers both.
CChannelGains ChannelGains(int volumeAttenuation, int panAttenuation);

} // namespace velmora
