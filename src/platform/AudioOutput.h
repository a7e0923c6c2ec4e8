// The audio output: one device that pulls mixed samples from a source, and can record what it produced.
#pragma once

#include "platform/AudioSource.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;

    virtual const char* Name() const = 0;
    // Starts pulling `source`, which must outlive the output or its Close. True when no device could be opened,
    // with the reason in outError; the output then still pulls the source silently on the engine clock, so sounds
    // keep the timing they would have had.
    [[nodiscard]] virtual bool Open(IAudioSource& source, std::string& outError) = 0;
    // Stops pulling and finishes a recording; afterwards the source may go.
    virtual void Close() = 0;
    // Called once per engine frame with the engine clock in milliseconds.
    virtual void Frame(std::uint64_t now) = 0;
    // From now on every sample produced also goes to a WAVE file (kMixFormat) until Close. Call it before the first
    // Frame to cover the whole run. True on failure, with the reason in outError.
    [[nodiscard]] virtual bool Record(const std::string& path, std::string& outError) = 0;
    // Whether a sound device plays the samples (false for the headless output and after a failed Open).
    virtual bool HasDevice() const = 0;
    // A sound is about to play: an output that put off opening its device (so start-up need not wait for the sound
    // system) opens it now. True only at the one attempt that found no device, with the reason in outError.
    [[nodiscard]] virtual bool Wake(std::string& outError) {
        (void)outError;
        return false;
    }
};

// The SDL output (a real device) or the headless one (samples paced by engine frames, never played).
std::unique_ptr<IAudioOutput> CreateAudioOutput(bool headless);

} // namespace velmora
