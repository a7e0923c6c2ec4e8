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
    explicit CSdlAudioConverter(_SDL_AudioStream* stream, int outFrameBytes)
        : m_stream(stream), m_outFrameBytes(outFrameBytes) {}

    _SDL_AudioStream* m_stream;
    int m_outFrameBytes;
};

} // namespace velmora
