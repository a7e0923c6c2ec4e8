// The headless audio output: no device; each engine frame pulls exactly one frame's worth (1/60 s) of samples from
// the mixer, so a run gives the same samples every time and N frames give N/60 s of sound.
#pragma once

#include "platform/AudioOutput.h"
#include "platform/AudioPump.h"

namespace velmora {

class CHeadlessAudioOutput : public IAudioOutput {
public:
    const char* Name() const override { return "headless"; }
    [[nodiscard]] bool Open(IAudioSource& source, std::string& outError) override;
    void Close() override;
    void Frame(std::uint64_t now) override;
    [[nodiscard]] bool Record(const std::string& path, std::string& outError) override;
    bool HasDevice() const override { return false; }

    std::uint64_t FramesProduced() const { return m_pump.Produced(); }

private:
    CAudioPump m_pump;
    std::uint64_t m_engineFrames = 0;
};

} // namespace velmora
