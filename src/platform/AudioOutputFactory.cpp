// Audio backend choice.
#include "platform/AudioOutput.h"

#include "platform/headless/HeadlessAudioOutput.h"
#include "platform/sdl2/SdlAudioOutput.h"

namespace velmora {

// Only the flag decides here: no device is probed. If the SDL device later fails to open, Open
// still pulls the source on the engine clock.
std::unique_ptr<IAudioOutput> CreateAudioOutput(bool headless) {
    if (headless)
        return std::make_unique<CHeadlessAudioOutput>();
    return std::make_unique<CSdlAudioOutput>();
}

} // namespace velmora
