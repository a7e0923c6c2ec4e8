// The SDL audio output: one device at 44100 Hz, 16-bit stereo (SDL converts when the device insists on another
// format), whose callback pulls the mixer. Without a device it falls back to pulling on the engine clock.
#pragma once

#include "platform/AudioOutput.h"
#include "platform/AudioPump.h"
#include "platform/SampleRing.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

class CSdlAudioOutput : public IAudioOutput {
public:
    // A deferred output pulls its source on the engine clock from Open and opens the device only at Wake.
    explicit CSdlAudioOutput(bool deferDevice = false) : m_deferDevice(deferDevice) {}
    ~CSdlAudioOutput() override { Close(); }
    CSdlAudioOutput(const CSdlAudioOutput&) = delete;
    CSdlAudioOutput& operator=(const CSdlAudioOutput&) = delete;

    const char* Name() const override { return "sdl2"; }
    [[nodiscard]] bool Open(IAudioSource& source, std::string& outError) override;
    void Close() override;
    void Frame(std::uint64_t now) override;
    [[nodiscard]] bool Record(const std::string& path, std::string& outError) override;
    bool HasDevice() const override { return m_device != 0; }
    [[nodiscard]] bool Wake(std::string& outError) override;

    // Frames the device callback has rendered, or the fallback pump when there is no device.
    std::uint64_t FramesProduced() const;
    // Frames the recording lost because the engine thread did not drain them in time.
    std::uint64_t RecordingDropped() const { return m_ring ? m_ring->Dropped() : 0; }

private:
    // Opens the device for m_source, falling back to the engine clock without one; true when there is none.
    [[nodiscard]] bool OpenDevice(std::string& outError);
    // Closes the device (waiting for its callback to return) without ending a recording.
    void StopDevice();
    static void Callback(void* self, std::uint8_t* stream, int length);
    // Moves what the callback recorded into the file.
    void Drain();

    IAudioSource* m_source = nullptr;
    std::uint32_t m_device = 0;
    bool m_audioInitialised = false;
    std::atomic<std::uint64_t> m_rendered{0};
    std::atomic<bool> m_recording{false};
    std::unique_ptr<CSampleRing> m_ring;
    std::vector<std::int16_t> m_drainBuffer;
    CAudioPump m_fallback;
    bool m_fallbackActive = false;
    bool m_deferDevice = false;
    // Wake has tried the device (deferred outputs try once).
    bool m_woken = false;
};

} // namespace velmora
