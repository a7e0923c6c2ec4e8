// Converting a stream of PCM to another rate, sample size and channel count (decoded sounds to the mix format).
#pragma once

#include "platform/AudioFormat.h"

#include <cstddef>
#include <memory>
#include <string>

namespace velmora {

class IAudioConverter {
public:
    virtual ~IAudioConverter() = default;
    // Appends input bytes (whole frames of the source format); true on failure.
    [[nodiscard]] virtual bool Put(const void* data, std::size_t bytes) = 0;
    // The input has ended: what is held back for the resampler's filter becomes available. True on failure.
    [[nodiscard]] virtual bool Flush() = 0;
    // Converted bytes ready to be taken.
    virtual std::size_t Available() = 0;
    // Takes up to `bytes` converted bytes (whole frames) into out; returns the count.
    virtual std::size_t Get(void* out, std::size_t bytes) = 0;
    // Drops everything buffered, for a fresh start of the input.
    virtual void Clear() = 0;
};

// A converter between the two formats, or null with the reason when it cannot be made. The same input always gives
// the same output, whichever audio output runs and whether a device is open.
std::unique_ptr<IAudioConverter> CreateAudioConverter(const CAudioFormat& from, const CAudioFormat& to,
                                                      std::string& outError);

} // namespace velmora
