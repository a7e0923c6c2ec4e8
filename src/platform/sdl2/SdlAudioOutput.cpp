// SDL audio device and its callback.
#include "platform/sdl2/SdlAudioOutput.h"

#include "platform/AudioFormat.h"

#include <SDL.h>

namespace velmora {

namespace {
// About 23 ms per callback: short enough for effects to start promptly.
constexpr Uint16 kDeviceFrames = 1024;
// The recording ring holds ten seconds, so only a longer stall of the engine thread loses samples.
constexpr std::size_t kRecordRingFrames = static_cast<std::size_t>(kMixFormat.rate) * 10;
} // namespace

bool CSdlAudioOutput::Open(IAudioSource& source, std::string& outError) {
    StopDevice();
    m_source = &source;
    m_woken = false;
    if (m_deferDevice) {
        m_fallbackActive = true;
        m_fallback.SetSource(&source);
        return false;
    }
    return OpenDevice(outError);
}

bool CSdlAudioOutput::Wake(std::string& outError) {
    if (!m_deferDevice || m_woken || !m_source)
        return false;
    m_woken = true;
    // Until the device pulls, the engine clock does; the device takes over from the next callback.
    m_fallbackActive = false;
    m_fallback.SetSource(nullptr);
    return OpenDevice(outError);
}

bool CSdlAudioOutput::OpenDevice(std::string& outError) {
    IAudioSource& source = *m_source;
    // SDL may resample through libsamplerate when asked to by the environment; the mix must not depend on that.
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_RESAMPLING_MODE, "default", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        outError = std::string("no sound device: ") + SDL_GetError();
    } else {
        m_audioInitialised = true;
        SDL_AudioSpec wanted{};
        wanted.freq = kMixFormat.rate;
        wanted.format = AUDIO_S16LSB;
        wanted.channels = static_cast<Uint8>(kMixFormat.channels);
        wanted.samples = kDeviceFrames;
        wanted.callback = &CSdlAudioOutput::Callback;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // No changes allowed: SDL converts to whatever the device really plays.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (m_device == 0)
            outError = std::string("no sound device: ") + SDL_GetError();
    }
    if (m_device == 0) {
        m_fallbackActive = true;
        m_fallback.SetSource(&source);
        return true;
    }
    SDL_PauseAudioDevice(m_device, 0);
    return false;
}

void CSdlAudioOutput::StopDevice() {
    if (m_device != 0) {
        // Returns once the callback has finished, so the source is free afterwards.
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    if (m_audioInitialised) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_audioInitialised = false;
    }
    m_fallback.SetSource(nullptr);
    m_fallbackActive = false;
    m_source = nullptr;
}

void CSdlAudioOutput::Close() {
    StopDevice();
    if (m_recording.exchange(false))
        Drain();
    m_fallback.Recorder().Close();
}

void CSdlAudioOutput::Callback(void* self, std::uint8_t* stream, int length) {
    auto& output = *static_cast<CSdlAudioOutput*>(self);
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    const auto frames = static_cast<std::size_t>(length) / kMixFrameBytes;
    output.m_source->Render(samples, frames);
    if (output.m_recording.load(std::memory_order_acquire))
        output.m_ring->Push(samples, frames);
    output.m_rendered.fetch_add(frames, std::memory_order_relaxed);
}

void CSdlAudioOutput::Frame(std::uint64_t now) {
    if (m_fallbackActive)
        m_fallback.ProduceUntil(now);
    else if (m_recording.load(std::memory_order_relaxed))
        Drain();
}

void CSdlAudioOutput::Drain() {
    m_drainBuffer.resize(8192 * 2);
    std::size_t taken;
    while ((taken = m_ring->Pop(m_drainBuffer.data(), 8192)) > 0)
        m_fallback.Recorder().Write(m_drainBuffer.data(), taken);
}

bool CSdlAudioOutput::Record(const std::string& path, std::string& outError) {
    if (m_fallback.Recorder().Open(path, outError))
        return true;
    if (!m_ring)
        m_ring = std::make_unique<CSampleRing>(kRecordRingFrames);
    m_recording.store(true, std::memory_order_release);
    return false;
}

std::uint64_t CSdlAudioOutput::FramesProduced() const {
    return m_fallbackActive ? m_fallback.Produced() : m_rendered.load(std::memory_order_relaxed);
}

} // namespace velmora
