// What an audio output pulls its samples from: the engine's mixer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

class IAudioSource {
public:
    virtual ~IAudioSource() = default;
    // Writes `frames` frames of kMixFormat into `out`. Runs on the output's own thread when there is a device, so it
    // must neither block nor allocate.
    virtual void Render(std::int16_t* out, std::size_t frames) = 0;
};

} // namespace velmora
