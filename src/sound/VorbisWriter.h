// Encodes 16-bit PCM as an Ogg Vorbis file through libvorbisenc (for the demo's sounds, test fixtures and seeds).
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

struct CVorbisSettings {
    int rate = 44100;
    int channels = 2;
    float quality = 0.1f; // -0.1 .. 1.0
    int serial = 1;       // the Ogg stream's serial number; fixed so the same input gives the same bytes
};

// Encodes interleaved signed 16-bit frames; true on failure.
[[nodiscard]] bool EncodeVorbis(const std::vector<std::int16_t>& samples, const CVorbisSettings& settings,
                                std::vector<std::uint8_t>& out);

} // namespace velmora
