// libFuzzer target: Ogg Vorbis streams decoded, rewound and preloaded must fail or decode without touching memory
// they do not own. Inputs that start with "OggS" are taken as files; any other input patches bytes of a small
// valid stream. Page checksums are set right either way, so changes reach the decoder instead of being dropped
// as damaged pages.
#include "MemoryFile.h"

#include "sound/Vorbis.h"
#include "sound/VorbisWriter.h"

#include <ogg/ogg.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const std::vector<std::uint8_t>& Template() {
    static const std::vector<std::uint8_t> stream = [] {
        std::vector<std::int16_t> samples(3000);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(9000 * std::sin(double(i) * 0.21));
        velmora::CVorbisSettings settings;
        settings.rate = 8000;
        settings.channels = 1;
        std::vector<std::uint8_t> out;
        (void)velmora::EncodeVorbis(samples, settings, out);
        return out;
    }();
    return stream;
}

// Sets the checksum of every complete page found in the bytes.
void FixChecksums(std::vector<std::uint8_t>& bytes) {
    for (std::size_t at = 0; at + 27 <= bytes.size(); ++at) {
        if (std::memcmp(&bytes[at], "OggS", 4) != 0)
            continue;
        const std::size_t segments = bytes[at + 26];
        if (at + 27 + segments > bytes.size())
            return;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i)
            body += bytes[at + 27 + i];
        const std::size_t header = 27 + segments;
        if (at + header + body > bytes.size())
            return;
        ogg_page page{&bytes[at], static_cast<long>(header), &bytes[at + header], static_cast<long>(body)};
        ogg_page_checksum_set(&page);
        at += header + body - 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    std::vector<std::uint8_t> bytes;
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) {
        bytes.assign(data, data + size);
    } else {
        bytes = Template();
        if (bytes.empty())
            return 0;
        for (std::size_t i = 0; i + 2 < size; i += 3)
            bytes[(data[i] | data[i + 1] << 8) % bytes.size()] = data[i + 2];
    }
    FixChecksums(bytes);
    auto file = std::make_shared<fuzz::CMemoryFile>();
    if (file->OpenBytes(bytes.data(), bytes.size()))
        return 0;
    CVorbis vorbis;
    if (vorbis.Open(file))
        return 0;
    std::vector<std::uint8_t> buffer(4096);
    // A damaged stream may claim any length; a bounded read is enough to reach every decoder path.
    for (int pass = 0; pass < 3; ++pass) {
        std::size_t total = 0;
        for (std::int64_t got; total < (1u << 22) && (got = vorbis.Read(buffer.data(), buffer.size())) > 0;)
            total += static_cast<std::size_t>(got);
        if (pass == 0)
            vorbis.Rewind();
        else if (pass == 1)
            vorbis.Preload();
    }
    return 0;
}
