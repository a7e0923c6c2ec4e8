// Button sounds: a short click for a press and a soft blip for the pointer moving onto a button.
#include "Sounds.h"

#include <cmath>
#include <cstdint>

namespace velmora::demosound {

namespace {

constexpr float kPi = 3.14159265358979f;

// A pitch sweep from `from` to `to` hertz with an exponential decay, plus a burst of noise at its start.
CSignal Blip(float seconds, float from, float to, float decay, float noise) {
    const int length = static_cast<int>(seconds * kRate);
    CSignal out(static_cast<std::size_t>(length));
    std::uint32_t seed = 12345;
    float phase = 0;
    for (int i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float hertz = from + (to - from) * t / seconds;
        phase += 2 * kPi * hertz / kRate;
        seed = seed * 1664525u + 1013904223u;
        const float white = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
        const float fadeIn = std::min(1.0f, t * 2000.0f), fadeOut = std::min(1.0f, (seconds - t) * 400.0f);
        out[static_cast<std::size_t>(i)] =
            (0.5f * std::sin(phase) + noise * white * std::exp(-t * 300.0f)) * std::exp(-t * decay) * fadeIn * fadeOut;
    }
    return out;
}

} // namespace

std::vector<CSoundFile> MakeEffects() {
    return {{"sound/click.wav", WaveBytes(Blip(0.08f, 1400.0f, 900.0f, 45.0f, 0.35f), 1)},
            {"sound/hover.wav", WaveBytes(Blip(0.05f, 1800.0f, 2200.0f, 60.0f, 0.0f), 1)}};
}

} // namespace velmora::demosound
