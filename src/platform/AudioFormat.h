// PCM sample formats: the mixer's fixed output format and the formats decoded sounds arrive in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

// Interleaved little-endian PCM: 8-bit samples are unsigned, 16-bit samples signed.
struct CAudioFormat {
    int rate = 44100;
    int channels = 2;
    int bits = 16;

    int BlockAlign() const { return channels * (bits / 8); }
    bool operator==(const CAudioFormat&) const = default;
};

// What the mixer produces and every output plays or records: 44100 Hz, signed 16-bit, stereo.
inline constexpr CAudioFormat kMixFormat{44100, 2, 16};
inline constexpr std::size_t kMixFrameBytes = 4;
// The engine runs 60 frames a second; a clock-free output produces this much sound per frame.
inline constexpr int kEngineFramesPerSecond = 60;

// Mix frames that belong to engine frame `frame` (from 0): rate / 60 frames on average, spread so that any run of
// 60 engine frames yields exactly one second.
inline std::size_t MixFramesOfEngineFrame(std::uint64_t frame, int rate = kMixFormat.rate) {
    const auto perSecond = static_cast<std::uint64_t>(rate);
    return static_cast<std::size_t>((frame + 1) * perSecond / kEngineFramesPerSecond -
                                    frame * perSecond / kEngineFramesPerSecond);
}

} // namespace velmora
