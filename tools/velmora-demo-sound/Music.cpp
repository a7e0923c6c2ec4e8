// The demo's music at 120 beats a minute in C major: a two-bar intro (F, G) and a four-bar loop (C, Am, F, G) of
// soft pads, a plucked bass and a bell melody. Every note ends inside its bar, so the loop joins without a click.
#include "Sounds.h"

#include <algorithm>
#include <cmath>

namespace velmora::demosound {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kBeat = kRate / 2;
constexpr int kBar = kBeat * 4;

float Midi(int note) {
    return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f);
}

// Adds a note to a stereo signal: a sum of harmonics under an attack-decay-release envelope, panned by `pan`.
void AddNote(CSignal& out, int start, int length, float hertz, float level, float pan, float attack, float decay,
             const std::vector<float>& harmonics) {
    const float left = level * (1.0f - pan) * 0.5f, right = level * (1.0f + pan) * 0.5f;
    const int release = kRate / 20;
    for (int i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / kRate;
        float envelope = std::min(1.0f, t / attack) * std::exp(-t * decay);
        if (i > length - release)
            envelope *= static_cast<float>(length - i) / release;
        float value = 0;
        for (std::size_t h = 0; h < harmonics.size(); ++h)
            value += harmonics[h] * std::sin(2 * kPi * hertz * static_cast<float>(h + 1) * t);
        const std::size_t at = static_cast<std::size_t>(start + i) * 2;
        out[at] += value * envelope * left;
        out[at + 1] += value * envelope * right;
    }
}

// One bar of the chord with root `root` (a MIDI note) and the melody notes of its four beats (0 = rest).
void AddBar(CSignal& out, int bar, int root, bool minor, const int (&melody)[4]) {
    const int start = bar * kBar;
    const int third = root + (minor ? 3 : 4);
    for (int note : {root, third, root + 7})
        AddNote(out, start, kBar, Midi(note + 12), 0.07f, (note - root) / 10.0f - 0.3f, 0.25f, 0.4f,
                {1.0f, 0.3f, 0.1f});
    for (int beat = 0; beat < 4; ++beat) {
        AddNote(out, start + beat * kBeat, kBeat, Midi(root - 12), 0.22f, 0.0f, 0.005f, 5.0f, {1.0f, 0.5f, 0.2f});
        if (melody[beat] != 0)
            AddNote(out, start + beat * kBeat, kBeat, Midi(melody[beat]), 0.12f, 0.35f, 0.004f, 4.0f,
                    {1.0f, 0.0f, 0.25f, 0.0f, 0.1f});
    }
}

CSignal Bars(int count) {
    return CSignal(static_cast<std::size_t>(count * kBar) * 2, 0.0f);
}

} // namespace

std::vector<CSoundFile> MakeMusic() {
    CSignal intro = Bars(2);
    AddBar(intro, 0, 53, false, {72, 0, 69, 0});  // F
    AddBar(intro, 1, 55, false, {71, 72, 74, 0}); // G
    CSignal loop = Bars(4);
    AddBar(loop, 0, 48, false, {76, 74, 72, 74}); // C
    AddBar(loop, 1, 57, true, {76, 0, 72, 69});   // Am
    AddBar(loop, 2, 53, false, {69, 72, 77, 76}); // F
    AddBar(loop, 3, 55, false, {74, 0, 71, 0});   // G
    // One scale for both parts, so the intro and the loop play at the same level.
    float largest = 0;
    for (const CSignal* part : {&intro, &loop})
        for (float sample : *part)
            largest = std::max(largest, std::fabs(sample));
    for (CSignal* part : {&intro, &loop})
        for (float& sample : *part)
            sample *= 0.5f / largest;
    return {{"sound/theme_a.ogg", VorbisBytes(intro, 2, 0.0f, 11)},
            {"sound/theme_b.ogg", VorbisBytes(loop, 2, 0.0f, 12)}};
}

} // namespace velmora::demosound
