// The merged image of a PSD file. Every read is bounds-checked: the file comes from outside.
#include "render/PsdLoader.h"

#include <algorithm>
#include <cstring>

#include "render/ISurface.h"

namespace velmora {

namespace {

// A big-endian cursor over the file. Every advance is checked against Remaining first, so m_offset
// never passes the end of m_data.
class CReader {
public:
    explicit CReader(std::span<const std::uint8_t> data) : m_data(data) {}

    // Each read is true on failure (past the end).
    [[nodiscard]] bool U16(std::uint32_t& out) {
        if (Remaining() < 2)
            return true;
        // Big-endian order: the bytes 0x01 0x02 give 258.
        out = std::uint32_t(m_data[m_offset]) << 8 | m_data[m_offset + 1];
        m_offset += 2;
        return false;
    }
    [[nodiscard]] bool U32(std::uint32_t& out) {
        std::uint32_t high, low;
        // A failure on the low half leaves the offset advanced by 2, but every caller stops at the
        // first failure anyway.
        if (U16(high) || U16(low))
            return true;
        out = high << 16 | low;
        return false;
    }
    [[nodiscard]] bool Skip(std::size_t count) {
        if (Remaining() < count)
            return true;
        m_offset += count;
        return false;
    }
    // length-prefixed section
    [[nodiscard]] bool SkipSection() {
        std::uint32_t length;
        // A length that runs past the end makes Skip fail, so the next section is never read from
        // a bad offset.
        return U32(length) || Skip(length);
    }
    std::size_t Remaining() const { return m_data.size() - m_offset; }
    const std::uint8_t* Here() const { return m_data.data() + m_offset; }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_offset = 0;
};

// Channel c goes to byte lane 2 - c (R, G, B) or 3 (alpha).
int LaneOf(int channel) {
    // Example: R (0) goes to lane 2, G (1) to lane 1, B (2) to lane 0 and alpha (3) to lane 3.
    // This matches the B, G, R, A byte order of the surface.
    return channel < 3 ? 2 - channel : 3;
}

bool ReadRaw(CReader& reader, ISurface& surface, int channels) {
    const int width = surface.GetWidth();
    const int height = surface.GetHeight();
    // The data is planar: every row of channel 0 comes first, then every row of channel 1.
    // Dividing the remaining size, instead of multiplying the dimensions, avoids overflow. Floor
    // division keeps the test exact: Remaining / channels / height >= width exactly when Remaining
    // >= channels * height * width.
    if (reader.Remaining() / std::size_t(channels) / std::size_t(height) < std::size_t(width))
        return true;
    const std::uint8_t* source = reader.Here();
    for (int c = 0; c < channels; ++c) {
        const int lane = LaneOf(c);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = surface.GetLine(y) + lane;
            for (int x = 0; x < width; ++x)
                row[std::size_t(x) * 4] = *source++;
        }
    }
    return false;
}

// One PackBits row of exactly `count` input bytes into `width` pixels of one lane; true when malformed.
bool UnpackRow(const std::uint8_t* in, std::size_t count, std::uint8_t* out, int width) {
    // Writes every 4th byte, into one lane. A header of 128 or more repeats the next byte 257 -
    // header times, so 0xFE gives 3 copies. A smaller header copies header + 1 literal bytes, so 2
    // gives 3 bytes. Output past width is refused, and the row must end exactly at width.
    std::size_t i = 0;
    int x = 0;
    while (i < count) {
        const int header = in[i++];
        if (header >= 128) {
            const int repeat = 257 - header;
            if (i >= count || x + repeat > width)
                return true;
            const std::uint8_t value = in[i++];
            for (int k = 0; k < repeat; ++k)
                out[std::size_t(x++) * 4] = value;
        } else {
            const int literal = header + 1;
            if (count - i < std::size_t(literal) || x + literal > width)
                return true;
            for (int k = 0; k < literal; ++k)
                out[std::size_t(x++) * 4] = in[i++];
        }
    }
    return x != width;
}

bool ReadPackBits(CReader& reader, ISurface& surface, int channels) {
    const int height = surface.GetHeight();
    const std::size_t rows = std::size_t(channels) * std::size_t(height);
    // A table of 16-bit byte counts, one per row per channel, comes before the data. The size
    // check runs before the vector is allocated, so a huge claimed height cannot allocate more
    // than the file could describe.
    if (reader.Remaining() / 2 < rows)
        return true;
    std::vector<std::uint32_t> counts(rows);
    for (std::uint32_t& count : counts)
        if (reader.U16(count))
            return true;
    std::size_t row = 0;
    for (int c = 0; c < channels; ++c) {
        const int lane = LaneOf(c);
        for (int y = 0; y < height; ++y, ++row) {
            const std::uint32_t count = counts[row];
            // Each row's compressed bytes must lie inside the file before UnpackRow reads them
            // through Here. Skip then moves past exactly that count.
            if (reader.Remaining() < count)
                return true;
            if (UnpackRow(reader.Here(), count, surface.GetLine(y) + lane, surface.GetWidth()))
                return true;
            if (reader.Skip(count))
                return true;
        }
    }
    return false;
}

// Un-matting reverses blending against white: c' = (c - 255) * 256 / a + 255. Example: a = 128 and
// a stored 191 give -128 + 255 = 127, clamped to 0..255. With 3 channels the first loop does not
// run. A 4-channel image whose alpha is zero everywhere is treated as opaque, with alpha set to
// 255 like a 3-channel one.
void FinishAlpha(ISurface& surface, int channels, bool unmatte) {
    const int width = surface.GetWidth();
    bool anyAlpha = false;
    for (int y = 0; y < surface.GetHeight() && channels == 4; ++y) {
        std::uint8_t* p = surface.GetLine(y);
        for (int x = 0; x < width; ++x, p += 4) {
            const int a = p[3];
            anyAlpha |= a != 0;
            if (!unmatte || a == 0 || a == 255)
                continue;
            for (int lane = 0; lane < 3; ++lane)
                p[lane] = std::uint8_t(std::clamp((p[lane] - 255) * 256 / a + 255, 0, 255));
        }
    }
    if (channels == 4 && anyAlpha)
        return;
    for (int y = 0; y < surface.GetHeight(); ++y) {
        std::uint8_t* p = surface.GetLine(y);
        for (int x = 0; x < width; ++x)
            p[std::size_t(x) * 4 + 3] = 255;
    }
}

} // namespace

void CPsdLoader::GetExtensions(std::vector<std::string>& outExtensions) const {
    outExtensions = {"psd", "PSD"};
}

bool CPsdLoader::Load(ISurface& surface, std::span<const std::uint8_t> data) {
    CReader reader(data);
    // Skipping 12 bytes passes the signature and the fixed fields that follow it, reaching the
    // channel count.
    if (data.size() < 4 || std::memcmp(data.data(), "8BPS", 4) != 0 || reader.Skip(12))
        return true;
    std::uint32_t channels, height, width, depth, mode, compression;
    if (reader.U16(channels) || reader.U32(height) || reader.U32(width) || reader.U16(depth) || reader.U16(mode))
        return true;
    if ((channels != 3 && channels != 4) || depth != 8 || mode != 3)
        return true;
    const int format = channels == 3 ? kFormatOpaque : kFormatAlpha;
    if (!IsAcceptableImageSize(width, height, format))
        return true;
    // Passes the three length-prefixed sections that lie between the header and the merged image
    // data.
    if (reader.SkipSection() || reader.SkipSection() || reader.SkipSection() || reader.U16(compression))
        return true;
    // Only 0 (raw, ReadRaw) and 1 (PackBits, ReadPackBits) are read.
    if (compression > 1)
        return true;
    if (surface.Create(int(width), int(height), format, false))
        return true;
    surface.Lock();
    const bool failed =
        compression == 0 ? ReadRaw(reader, surface, int(channels)) : ReadPackBits(reader, surface, int(channels));
    // On failure the surface keeps whatever pixels were written and Load returns true.
    if (!failed)
        FinishAlpha(surface, int(channels), m_unmatte);
    surface.Unlock();
    return failed;
}

} // namespace velmora
