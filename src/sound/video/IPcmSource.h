// Sound that a movie hands to the mixer: interleaved 16-bit stereo at 44100 Hz.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

class IPcmSource {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    virtual ~IPcmSource() = default;
    // Fills up to `frames` sample frames (left, right); fewer only at the end of the sound. May wait for the
    // decoder, which is what keeps a headless run's sound the same every time.
    virtual std::size_t Read(std::int16_t* out, std::size_t frames) = 0;
    // Everything has been read.
    virtual bool AtEnd() const = 0;
};

} // namespace velmora
