// SDL_AudioStream behind the converter interface.
#include "platform/sdl2/SdlAudioConverter.h"

#include <SDL.h>

#include <climits>

namespace velmora {

namespace {

// Rates SDL's resampler handles without building huge filter buffers.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;

bool Supported(const CAudioFormat& format) {
    return (format.bits == 8 || format.bits == 16) && (format.channels == 1 || format.channels == 2) &&
           format.rate >= kMinRate && format.rate <= kMaxRate;
}

SDL_AudioFormat SdlFormat(int bits) {
    return bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
}

} // namespace

std::unique_ptr<CSdlAudioConverter> CSdlAudioConverter::Create(const CAudioFormat& from, const CAudioFormat& to,
                                                               std::string& outError) {
    if (!Supported(from) || !Supported(to)) {
        outError = "unsupported sample format (" + std::to_string(from.rate) + " Hz, " + std::to_string(from.bits) +
                   " bits, " + std::to_string(from.channels) + " channels)";
        return nullptr;
    }
    SDL_AudioStream* stream = SDL_NewAudioStream(SdlFormat(from.bits), static_cast<Uint8>(from.channels), from.rate,
                                                 SdlFormat(to.bits), static_cast<Uint8>(to.channels), to.rate);
    if (!stream) {
        outError = SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<CSdlAudioConverter>(new CSdlAudioConverter(stream, to.BlockAlign()));
}

CSdlAudioConverter::~CSdlAudioConverter() {
    SDL_FreeAudioStream(m_stream);
}

bool CSdlAudioConverter::Put(const void* data, std::size_t bytes) {
    // SDL takes an int length; larger inputs go in pieces.
    const auto* at = static_cast<const std::uint8_t*>(data);
    while (bytes > 0) {
        const std::size_t piece = bytes < std::size_t(1) << 24 ? bytes : std::size_t(1) << 24;
        if (SDL_AudioStreamPut(m_stream, at, static_cast<int>(piece)) != 0)
            return true;
        at += piece;
        bytes -= piece;
    }
    return false;
}

bool CSdlAudioConverter::Flush() {
    return SDL_AudioStreamFlush(m_stream) != 0;
}

std::size_t CSdlAudioConverter::Available() {
    const int available = SDL_AudioStreamAvailable(m_stream);
    return available > 0 ? static_cast<std::size_t>(available) : 0;
}

std::size_t CSdlAudioConverter::Get(void* out, std::size_t bytes) {
    bytes -= bytes % static_cast<std::size_t>(m_outFrameBytes);
    if (bytes > static_cast<std::size_t>(INT_MAX))
        bytes = static_cast<std::size_t>(INT_MAX) - static_cast<std::size_t>(INT_MAX) % m_outFrameBytes;
    const int got = SDL_AudioStreamGet(m_stream, out, static_cast<int>(bytes));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

void CSdlAudioConverter::Clear() {
    SDL_AudioStreamClear(m_stream);
}

std::unique_ptr<IAudioConverter> CreateAudioConverter(const CAudioFormat& from, const CAudioFormat& to,
                                                      std::string& outError) {
    return CSdlAudioConverter::Create(from, to, outError);
}

} // namespace velmora
