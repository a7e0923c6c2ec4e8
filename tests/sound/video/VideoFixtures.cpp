// Generated clips, the libtheora reference decode and the small helpers of the video tests.
#include "VideoFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include "sound/video/JpegEncoder.h"
#include "sound/video/MjaWriter.h"
#include "sound/video/TheoraWriter.h"

namespace velmora::test {

// Gives the level of a frame's flat area, 20 + 7 * (frame % 33), which runs from 20 to 244 and
// repeats every 33 frames; frame 5 gives 55, and frame 33 gives 20 again.
int FrameLevel(int frame) {
    return 20 + 7 * (frame % 33);
}

// The top-left quarter is a fixed colour and the top-right quarter is noise, while the bottom half
// carries the frame's level in all three colour bytes.
void DrawNumberedFrame(int frame, CPicture& picture) {
    const std::uint8_t level = std::uint8_t(FrameLevel(frame));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            std::uint8_t* p = picture.At(x, y);
            const bool square = x < picture.width / 2 && y < picture.height / 2;
            const bool noise = x >= picture.width / 2 && y < picture.height / 2;
            // Noise that changes every frame gives the frames some weight in the file.
            const std::uint8_t grain = std::uint8_t((x * 7919 + y * 104729 + frame * 31337) * 2654435761u >> 24);
            p[0] = square ? 40 : noise ? grain : level;
            p[1] = square ? 60 : noise ? std::uint8_t(grain ^ 0x55) : level;
            p[2] = square ? 200 : noise ? std::uint8_t(grain + 99) : level;
            p[3] = 255;
        }
    }
}

// Reads the green byte at 3/4 of the width and height, inside the flat bottom half, and rounds it
// back to a frame number. For example, green 56 gives (56 - 17) / 7 = 5, and FrameLevel(5) = 55 is
// within 3, so the result is 5.
int NumberOfPicture(ISurface& surface) {
    const std::uint8_t* row = surface.GetLine(surface.GetHeight() * 3 / 4);
    // Returns -1 for a missing row or for a surface that is not four bytes a pixel.
    if (!row || surface.GetBytesPerPixel() != 4)
        return -1;
    const int green = row[std::size_t(surface.GetWidth() * 3 / 4) * 4 + 1];
    const int frame = (green - 20 + 3) / 7;
    // Returns -1 when the green is more than 3 away from every level, as with a picture that
    // DrawNumberedFrame did not draw.
    return frame >= 0 && frame < 33 && std::abs(FrameLevel(frame) - green) <= 3 ? frame : -1;
}

// The left half is (frame * 20) % 128 and the right half 255 - (frame * 10) % 64, so frame 3 gives
// 60 and 225.
int AlphaOfFrame(int frame, int x, int width) {
    return x < width / 2 ? (frame * 20) % 128 : 255 - (frame * 10) % 64;
}

// Allocates a zeroed width * height * 4 picture and lets the clip's draw function fill it.
static CPicture Draw(const CClip& clip, int frame) {
    CPicture picture{clip.width, clip.height, std::vector<std::uint8_t>(std::size_t(clip.width) * clip.height * 4)};
    clip.draw(frame, picture);
    return picture;
}

// Encodes the clip's frames to an Ogg Theora file in memory, and any failing writer call returns
// an empty vector; serial sets the serial number of the logical stream.
std::vector<std::uint8_t> MakeTheora(const CClip& clip, int serial) {
    CTheoraWriter::CSettings settings;
    settings.width = clip.width;
    settings.height = clip.height;
    settings.fpsNumerator = clip.fpsNumerator;
    settings.fpsDenominator = clip.fpsDenominator;
    settings.keyFrameInterval = clip.keyFrameInterval;
    settings.quality = 56;
    settings.serial = serial;
    CTheoraWriter writer(settings);
    if (writer.Start())
        return {};
    for (int k = 0; k < clip.frames; ++k) {
        const CPicture picture = Draw(clip, k);
        // The rows are packed, so the stride is width * 4.
        if (writer.AddFrame(picture.pixels.data(), std::size_t(clip.width) * 4))
            return {};
    }
    if (writer.Finish())
        return {};
    return writer.Bytes();
}

// Writes one colour JPEG per frame and, with alpha, one gray JPEG built from AlphaOfFrame;
// alphaJpeg stays empty without alpha, and any failure returns an empty vector.
std::vector<std::uint8_t> MakeMja(const CClip& clip, std::uint32_t fps, bool alpha) {
    CMjaWriter writer(fps, alpha);
    CJpegEncoder encoder(95);
    for (int k = 0; k < clip.frames; ++k) {
        const CPicture picture = Draw(clip, k);
        CSurface colour;
        if (colour.Create(clip.width, clip.height, kFormatOpaque, false))
            return {};
        for (int y = 0; y < clip.height; ++y)
            std::copy_n(picture.At(0, y), clip.width * 4, colour.GetLine(y));
        std::vector<std::uint8_t> colourJpeg, alphaJpeg;
        if (encoder.EncodeColour(colour, colourJpeg))
            return {};
        if (alpha) {
            CSurface mask;
            if (mask.Create(clip.width, clip.height, kFormatGray, false))
                return {};
            for (int y = 0; y < clip.height; ++y)
                for (int x = 0; x < clip.width; ++x)
                    mask.GetLine(y)[x] = std::uint8_t(AlphaOfFrame(k, x, clip.width));
            if (encoder.EncodeGray(mask, alphaJpeg))
                return {};
        }
        if (writer.AddFrame(colourJpeg, alphaJpeg))
            return {};
    }
    return writer.Bytes();
}

namespace {

// Hands the whole file to the sync state at once and pulls out the complete pages, each as its
// header followed by its body; a trailing incomplete page is left out.
std::vector<std::vector<std::uint8_t>> Pages(const std::vector<std::uint8_t>& ogg) {
    std::vector<std::vector<std::uint8_t>> pages;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(ogg.size()));
    std::copy(ogg.begin(), ogg.end(), buffer);
    ogg_sync_wrote(&sync, long(ogg.size()));
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        std::vector<std::uint8_t> bytes(page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
        pages.push_back(std::move(bytes));
    }
    ogg_sync_clear(&sync);
    return pages;
}

} // namespace

// Ogg places the first page of every stream before any data page, so both first pages go first.
// Pages then alternate from first and second, and the longer stream's extra pages follow alone.
// at(0) throws when either input has no page.
std::vector<std::uint8_t> InterleaveOgg(const std::vector<std::uint8_t>& first,
                                        const std::vector<std::uint8_t>& second) {
    const auto a = Pages(first), b = Pages(second);
    std::vector<std::uint8_t> out;
    const auto append = [&](const std::vector<std::uint8_t>& page) { out.insert(out.end(), page.begin(), page.end()); };
    append(a.at(0));
    append(b.at(0));
    for (std::size_t i = 1; i < std::max(a.size(), b.size()); ++i) {
        if (i < a.size())
            append(a[i]);
        if (i < b.size())
            append(b[i]);
    }
    return out;
}

namespace {

std::uint8_t Clamp(int value) {
    return std::uint8_t(std::clamp(value, 0, 255));
}

// The conversion written out once more from its formulas, independent of the engine's tables.
void ConvertReference(const th_info& info, th_ycbcr_buffer buffer, CPicture& out) {
    // 4:4:4 keeps full-resolution chroma, 4:2:0 halves it both ways, and the remaining format
    // halves it only across.
    const int shiftX = info.pixel_fmt == TH_PF_444 ? 0 : 1, shiftY = info.pixel_fmt == TH_PF_420 ? 1 : 0;
    for (int row = 0; row < out.height; ++row) {
        for (int column = 0; column < out.width; ++column) {
            // pic_x and pic_y offset the visible picture inside the larger coded frame.
            const int x = int(info.pic_x) + column, y = int(info.pic_y) + row;
            const int luma = buffer[0].data[y * buffer[0].stride + x];
            const int cb = buffer[1].data[(y >> shiftY) * buffer[1].stride + (x >> shiftX)];
            const int cr = buffer[2].data[(y >> shiftY) * buffer[2].stride + (x >> shiftX)];
            std::uint8_t* p = out.At(column, row);
            // Fixed point with 16 fraction bits, with the rounding added before the shift. Cr
            // feeds byte 2 and Cb feeds byte 0, so the bytes run blue, green, red, alpha.
            p[2] = Clamp(luma + (((cr - 128) * 91881 + 32768) >> 16));
            p[1] = Clamp(luma + ((((128 - cb) * 22553 + 32768) + (128 - cr) * 46802) >> 16));
            p[0] = Clamp(luma + (((cb - 128) * 116130 + 31744) >> 16));
            p[3] = 255;
        }
    }
}

} // namespace

// Decodes only the first stream whose first page starts with a Theora header. All three headers
// must arrive before the decoder is created, and each data packet after them adds one picture.
std::vector<CPicture> ReferenceTheoraFrames(const std::vector<std::uint8_t>& ogg) {
    std::vector<CPicture> frames;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(ogg.size()));
    std::copy(ogg.begin(), ogg.end(), buffer);
    ogg_sync_wrote(&sync, long(ogg.size()));
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    th_info_init(&info);
    th_comment_init(&comment);
    ogg_stream_state stream;
    bool found = false;
    int headers = 0;
    ogg_page page;
    ogg_packet packet;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        // A first page whose packet is not a Theora header has its stream state cleared. Once a
        // stream is found, later first pages fall through to the serial check below and are
        // skipped.
        if (!found && ogg_page_bos(&page)) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            ogg_stream_pagein(&stream, &page);
            if (ogg_stream_packetout(&stream, &packet) == 1 &&
                th_decode_headerin(&info, &comment, &setup, &packet) > 0) {
                found = true;
                headers = 1;
            } else {
                ogg_stream_clear(&stream);
            }
            continue;
        }
        if (!found || ogg_page_serialno(&page) != stream.serialno)
            continue;
        ogg_stream_pagein(&stream, &page);
        while (ogg_stream_packetout(&stream, &packet) == 1) {
            if (headers < 3) {
                if (th_decode_headerin(&info, &comment, &setup, &packet) > 0)
                    ++headers;
                if (headers == 3)
                    decoder = th_decode_alloc(&info, setup);
                continue;
            }
            if (packet.granulepos >= 0)
                th_decode_ctl(decoder, TH_DECCTL_SET_GRANPOS, &packet.granulepos, sizeof(packet.granulepos));
            // A result of 0 means a new picture, and any other result repeats the previous picture
            // so the indices stay in step with the frame clock; nothing is added before the first
            // picture.
            if (th_decode_packetin(decoder, &packet, nullptr) == 0) {
                th_ycbcr_buffer planes;
                th_decode_ycbcr_out(decoder, planes);
                CPicture picture{int(info.pic_width), int(info.pic_height),
                                 std::vector<std::uint8_t>(std::size_t(info.pic_width) * info.pic_height * 4)};
                ConvertReference(info, planes, picture);
                frames.push_back(std::move(picture));
            } else if (!frames.empty()) {
                frames.push_back(frames.back()); // a duplicate frame repeats the picture
            }
        }
    }
    if (decoder)
        th_decode_free(decoder);
    th_setup_free(setup);
    if (found)
        ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_info_clear(&info);
    ogg_sync_clear(&sync);
    return frames;
}

// A path that cannot be opened yields an empty vector.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

CMemory ToMemory(const std::vector<std::uint8_t>& bytes) {
    return CMemory::FromBytes(bytes.data(), bytes.size());
}

// Open returns true on failure, and that failure becomes a null file.
std::shared_ptr<CFile> CMemoryFileFactory::OpenFile(const std::string& name) {
    std::shared_ptr<CFile> file = Create();
    return file->Open(name) ? nullptr : file;
}

// True when any message contains text as a substring.
bool CReporterLog::Contains(const std::string& text) const {
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& message) { return message.find(text) != std::string::npos; });
}

// 256 lies beyond any real channel difference and flags a size or format mismatch; alpha decides
// whether byte 3 is compared as well.
int LargestDifference(ISurface& surface, const CPicture& picture, bool alpha) {
    if (surface.GetWidth() != picture.width || surface.GetHeight() != picture.height || surface.GetBytesPerPixel() != 4)
        return 256;
    int largest = 0;
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = surface.GetLine(y);
        for (int x = 0; x < picture.width; ++x)
            for (int c = 0; c < (alpha ? 4 : 3); ++c)
                largest = std::max(largest, std::abs(int(row[4 * x + c]) - int(picture.At(x, y)[c])));
    }
    return largest;
}

} // namespace velmora::test
