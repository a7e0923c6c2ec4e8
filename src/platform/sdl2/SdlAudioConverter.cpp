// SDL_AudioStream behind the converter interface.
#include "platform/sdl2/SdlAudioConverter.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace velmora {

namespace {

// Rates SDL's resampler handles without building huge filter buffers.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;

// Only 8- or 16-bit, mono or stereo formats at 1000 to 384000 Hz pass.
bool Supported(const CAudioFormat& format) {
    return (format.bits == 8 || format.bits == 16) && (format.channels == 1 || format.channels == 2) &&
           format.rate >= kMinRate && format.rate <= kMaxRate;
}

SDL_AudioFormat SdlFormat(int bits) {
    // 8-bit samples are unsigned and 16-bit ones signed little-endian.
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
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<CSdlAudioConverter>(new CSdlAudioConverter(stream, from, to));
}

CSdlAudioConverter::~CSdlAudioConverter() {
    SDL_FreeAudioStream(m_stream);
}

bool CSdlAudioConverter::Put(const void* data, std::size_t bytes) {
    // New input after a Flush reopens the stream, so Flush can run again later.
    m_flushed = false;
    // SDL takes an int length; larger inputs go in pieces.
    const auto* at = static_cast<const std::uint8_t*>(data);
    // Counted in whole input frames before any piece goes in.
    m_framesIn += bytes / static_cast<std::size_t>(m_from.BlockAlign());
    while (bytes > 0) {
        // Pieces of 16 MiB (16777216 bytes) fit SDL's int length; a true result means SDL refused
        // a piece, and earlier pieces stay in the stream.
        const std::size_t piece = bytes < std::size_t(1) << 24 ? bytes : std::size_t(1) << 24;
        if (SDL_AudioStreamPut(m_stream, at, static_cast<int>(piece)) != 0)
            return true;
        at += piece;
        bytes -= piece;
    }
    return false;
}

// SDL's own flush drops what its resampler holds back whenever the input filled its staging buffer exactly, so the
// end of the input is pushed through with silence instead, and the output is cut at the length the input implies.
bool CSdlAudioConverter::Flush() {
    // A second Flush with no Put in between does nothing.
    if (m_flushed)
        return false;
    const auto fromRate = static_cast<std::uint64_t>(m_from.rate);
    // Expected output frames, rounded up: 1000 frames from 44100 to 48000 Hz gives (48000000 +
    // 44099) / 44100 = 1089.
    const std::uint64_t length = (m_framesIn * static_cast<std::uint64_t>(m_to.rate) + fromRate - 1) / fromRate;
    // Silence is the midpoint of each format: 0x80 for unsigned 8-bit, 0 for signed 16-bit.
    const std::uint8_t silenceByte = m_from.bits == 8 ? 0x80 : 0x00;
    // Small pieces: the resampler holds back only a few hundred frames.
    const std::vector<std::uint8_t> silence(512 * static_cast<std::size_t>(m_from.BlockAlign()), silenceByte);
    const auto outFrame = static_cast<std::size_t>(m_to.BlockAlign());
    // Silence goes in, 512 frames a piece and at most 512 pieces, until frames already taken plus
    // frames ready reach the expected length.
    for (int i = 0; i < 512 && m_framesOut + Ready() / outFrame < length; ++i)
        if (SDL_AudioStreamPut(m_stream, silence.data(), static_cast<int>(silence.size())) != 0)
            return true;
    m_flushed = true;
    m_flushedLength = length;
    return false;
}

std::size_t CSdlAudioConverter::Ready() {
    const int available = SDL_AudioStreamAvailable(m_stream);
    // SDL's negative error result is treated as nothing ready.
    return available > 0 ? static_cast<std::size_t>(available) : 0;
}

std::size_t CSdlAudioConverter::Available() {
    const std::size_t ready = Ready();
    if (!m_flushed)
        return ready;
    const auto left = static_cast<std::size_t>(m_flushedLength > m_framesOut ? m_flushedLength - m_framesOut : 0);
    // After Flush the output is cut at the expected length: with 1089 expected, 1000 taken and
    // 4-byte frames, at most 356 bytes remain.
    return std::min(ready, left * static_cast<std::size_t>(m_to.BlockAlign()));
}

std::size_t CSdlAudioConverter::Get(void* out, std::size_t bytes) {
    const auto outFrame = static_cast<std::size_t>(m_to.BlockAlign());
    bytes = std::min(bytes, Available());
    bytes = std::min<std::size_t>(bytes, INT_MAX);
    // Requests are cut to whole output frames so m_framesOut counts exactly what was read.
    bytes -= bytes % outFrame;
    if (bytes == 0)
        return 0;
    const int got = SDL_AudioStreamGet(m_stream, out, static_cast<int>(bytes));
    // Errors and empty reads both return 0.
    if (got <= 0)
        return 0;
    m_framesOut += static_cast<std::size_t>(got) / outFrame;
    return static_cast<std::size_t>(got);
}

void CSdlAudioConverter::Clear() {
    SDL_AudioStreamClear(m_stream);
    m_framesIn = 0;
    m_framesOut = 0;
    // m_flushedLength is left as is; it is only read while m_flushed is set.
    m_flushed = false;
}

std::unique_ptr<IAudioConverter> CreateAudioConverter(const CAudioFormat& from, const CAudioFormat& to,
                                                      std::string& outError) {
    return CSdlAudioConverter::Create(from, to, outError);
}

} // namespace velmora
