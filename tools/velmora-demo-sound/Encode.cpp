// Writing synthesised signals as WAVE and Ogg Vorbis files.
#include "Sounds.h"

#include "sound/VorbisWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora::demosound {

namespace {

std::vector<std::int16_t> ToPcm(const CSignal& signal) {
    std::vector<std::int16_t> pcm(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(signal[i], -1.0f, 1.0f) * 32767.0f));
    return pcm;
}

void PutText(std::vector<std::uint8_t>& out, const char* text) {
    for (; *text; ++text)
        out.push_back(static_cast<std::uint8_t>(*text));
}

// Writes the value little-endian, lowest byte first, one byte at a time.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

void Normalise(CSignal& signal, float peak) {
    float largest = 0;
    for (float sample : signal)
        largest = std::max(largest, std::fabs(sample));
    // An all-zero signal is left as it is, which avoids dividing by zero.
    if (largest > 0)
        for (float& sample : signal)
            sample *= peak / largest;
}

std::vector<std::uint8_t> WaveBytes(const CSignal& signal, int channels) {
    const std::vector<std::int16_t> pcm = ToPcm(signal);
    // The data size is two bytes per sample. Stereo samples are interleaved, so the count already
    // covers both channels.
    const auto data = static_cast<std::uint32_t>(pcm.size() * 2);
    const auto align = static_cast<std::uint32_t>(channels * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + data);
    PutText(out, "RIFF");
    // The RIFF size excludes the first 8 bytes. That leaves the 36 header bytes that follow the
    // size field, plus the data.
    Put(out, 36 + data, 4);
    PutText(out, "WAVEfmt ");
    // The fmt chunk is 16 bytes long, and format tag 1 means integer PCM.
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, static_cast<std::uint32_t>(channels), 2);
    Put(out, kRate, 4);
    // The byte rate is the rate times the block alignment; for stereo that is 22050 × 4 = 88200.
    Put(out, kRate * align, 4);
    Put(out, align, 2);
    Put(out, 16, 2);
    PutText(out, "data");
    Put(out, data, 4);
    for (std::int16_t sample : pcm)
        Put(out, static_cast<std::uint16_t>(sample), 2);
    return out;
}

std::vector<std::uint8_t> VorbisBytes(const CSignal& signal, int channels, float quality, int serial) {
    CVorbisSettings settings;
    settings.rate = kRate;
    settings.channels = channels;
    settings.quality = quality;
    settings.serial = serial;
    std::vector<std::uint8_t> out;
    // A true result from EncodeVorbis is taken as failure, and any partial output is dropped in
    // favour of empty bytes.
    if (EncodeVorbis(ToPcm(signal), settings, out))
        return {};
    return out;
}

} // namespace velmora::demosound
