// A movie's sound as the sound players read sounds.
#include "sound/video/PcmSound.h"

namespace velmora {

std::int64_t CPcmSound::Read(void* buffer, std::size_t bytes) {
    constexpr std::size_t kFrameBytes = sizeof(std::int16_t) * IPcmSource::kChannels;
    const std::size_t frames = m_source->Read(static_cast<std::int16_t*>(buffer), bytes / kFrameBytes);
    return static_cast<std::int64_t>(frames * kFrameBytes);
}

} // namespace velmora
