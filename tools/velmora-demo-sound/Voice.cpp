// A voiced line: a glottal pulse train with a speaking pitch contour through three formant resonators that glide
// between vowels, one syllable after another.
#include "Sounds.h"

#include <cmath>

namespace velmora::demosound {

namespace {

constexpr float kPi = 3.14159265358979f;

struct CVowel {
    float f1, f2, f3;
};

// a, i, u, e, o
constexpr CVowel kVowels[] = {
    {800, 1200, 2500}, {300, 2300, 3000}, {350, 800, 2300}, {500, 1900, 2600}, {500, 900, 2400}};

// A two-pole resonator at `hertz` with bandwidth `width`.
class CResonator {
public:
    float Step(float in, float hertz, float width) {
        const float r = std::exp(-kPi * width / kRate);
        const float a1 = 2 * r * std::cos(2 * kPi * hertz / kRate), a2 = -r * r;
        const float out = (1 - r) * in + a1 * m_y1 + a2 * m_y2;
        m_y2 = m_y1;
        m_y1 = out;
        return out;
    }

private:
    float m_y1 = 0, m_y2 = 0;
};

} // namespace

std::vector<CSoundFile> MakeVoice() {
    // "ko-n-ni-chi-wa": vowels, their lengths in seconds and the pitch at each syllable.
    const int vowels[] = {4, 2, 1, 1, 0};
    const float lengths[] = {0.22f, 0.18f, 0.2f, 0.2f, 0.42f};
    const float pitches[] = {240, 255, 265, 245, 205};
    CSignal out;
    CResonator formants[3];
    float phase = 0;
    for (int s = 0; s < 5; ++s) {
        const int length = static_cast<int>(lengths[s] * kRate);
        const CVowel from = kVowels[vowels[s > 0 ? s - 1 : 0]], to = kVowels[vowels[s]];
        for (int i = 0; i < length; ++i) {
            const float u = static_cast<float>(i) / length;
            const float glide = std::min(1.0f, u * 4.0f);
            const float f1 = from.f1 + (to.f1 - from.f1) * glide, f2 = from.f2 + (to.f2 - from.f2) * glide,
                        f3 = from.f3 + (to.f3 - from.f3) * glide;
            const float pitch = pitches[s] * (1.0f + 0.03f * std::sin(2 * kPi * 5.0f * u)) * (1.0f - 0.08f * u);
            phase += pitch / kRate;
            phase -= std::floor(phase);
            const float pulse = phase < 0.4f ? std::sin(kPi * phase / 0.4f) : 0.0f;
            const float voiced = formants[0].Step(pulse, f1, 90) * 1.0f + formants[1].Step(pulse, f2, 110) * 0.6f +
                                 formants[2].Step(pulse, f3, 150) * 0.3f;
            // Each syllable swells and falls; the last one trails off.
            const float envelope = std::sin(kPi * std::min(1.0f, u * 1.15f)) * (s == 4 ? 1.0f - u * 0.5f : 1.0f);
            out.push_back(voiced * envelope);
        }
    }
    Normalise(out, 0.6f);
    return {{"sound/voice_mio.ogg", VorbisBytes(out, 1, 0.1f, 21)}};
}

} // namespace velmora::demosound
