// The demo game's sounds, each synthesised from code so the game ships nothing it did not make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::demosound {

constexpr int kRate = 22050;

struct CSoundFile {
    std::string name; // path below the game folder
    std::vector<std::uint8_t> bytes;
};

// Mono or interleaved stereo samples from -1 to 1.
using CSignal = std::vector<float>;

// Scales the signal so its largest sample is `peak`.
void Normalise(CSignal& signal, float peak);
// 16-bit PCM WAVE bytes.
std::vector<std::uint8_t> WaveBytes(const CSignal& signal, int channels);
// Ogg Vorbis bytes; empty on failure.
std::vector<std::uint8_t> VorbisBytes(const CSignal& signal, int channels, float quality, int serial);

// The music: an intro and the loop that follows it.
std::vector<CSoundFile> MakeMusic();
// Button sounds.
std::vector<CSoundFile> MakeEffects();
// A short voiced line.
std::vector<CSoundFile> MakeVoice();

} // namespace velmora::demosound
