// Pulls an audio source on the engine's thread when no device does: the headless output, and the SDL output after
// its device failed to open. Everything pulled can go to a recording.
#pragma once

#include "platform/AudioSource.h"
#include "platform/WaveRecorder.h"

#include <cstdint>
#include <vector>

namespace velmora {

class CAudioPump {
public:
    void SetSource(IAudioSource* source) { m_source = source; }
    // Renders `frames` frames (silence without a source) and records them.
    void Produce(std::size_t frames);
    // Produces what the clock says is due: one engine frame's worth at the first call, then the time elapsed.
    void ProduceUntil(std::uint64_t now);
    // Frames rendered so far.
    std::uint64_t Produced() const { return m_produced; }
    CWaveRecorder& Recorder() { return m_recorder; }

private:
    IAudioSource* m_source = nullptr;
    CWaveRecorder m_recorder;
    std::vector<std::int16_t> m_buffer;
    std::uint64_t m_produced = 0;
    bool m_started = false;
    std::uint64_t m_start = 0;
};

} // namespace velmora
