// Sample-format, channel and rate conversion through SDL's audio stream, which needs no audio device.
#pragma once

#include "platform/AudioConverter.h"

struct _SDL_AudioStream;

namespace velmora {

class CSdlAudioConverter : public IAudioConverter {
public:
    // Null with SDL's reason when SDL refuses the formats.
    static std::unique_ptr<CSdlAudioConverter> Create(const CAudioFormat& from, const CAudioFormat& to,
                                                      std::string& outError);
    ~CSdlAudioConverter() override;
    CSdlAudioConverter(const CSdlAudioConverter&) = delete;
    CSdlAudioConverter& operator=(const CSdlAudioConverter&) = delete;

    [[nodiscard]] bool Put(const void* data, std::size_t bytes) override;
    [[nodiscard]] bool Flush() override;
    std::size_t Available() override;
    std::size_t Get(void* out, std::size_t bytes) override;
    void Clear() override;

private:
    CSdlAudioConverter(_SDL_AudioStream* stream, const CAudioFormat& from, const CAudioFormat& to)
        : m_stream(stream), m_from(from), m_to(to) {}
    std::size_t Ready();

    _SDL_AudioStream* m_stream;
    CAudioFormat m_from;
    CAudioFormat m_to;
    // Frames put in and taken out since the last Clear; after Flush the output ends where the input's length says.
    std::uint64_t m_framesIn = 0;
    std::uint64_t m_framesOut = 0;
    bool m_flushed = false;
    std::uint64_t m_flushedLength = 0;
};

} // namespace velmora
