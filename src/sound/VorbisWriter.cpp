// Vorbis analysis, block by block, into Ogg pages.
#include "sound/VorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <memory>

namespace velmora {

namespace {

// libvorbis's encoder state, released in reverse order of creation.
struct CEncoder {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    // These two flags record which of the later set-up steps ran, so the destructor clears only
    // what was initialised.
    bool dspReady = false;
    bool streamReady = false;

    CEncoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~CEncoder() {
        if (streamReady)
            ogg_stream_clear(&stream);
        if (dspReady) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    // A copy would share the libraries' internal allocations and free them twice.
    CEncoder(const CEncoder&) = delete;
    CEncoder& operator=(const CEncoder&) = delete;
};

void AppendPage(const ogg_page& page, std::vector<std::uint8_t>& out) {
    // An Ogg page is written as its header bytes followed by its body bytes.
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

bool EncodeVorbis(const std::vector<std::int16_t>& samples, const CVorbisSettings& settings,
                  std::vector<std::uint8_t>& out) {
    // Every failure return comes before the first page is appended, so out is empty whenever the
    // result is true.
    out.clear();
    if (settings.channels < 1 || settings.channels > 2)
        return true;
    auto encoder = std::make_unique<CEncoder>();
    if (vorbis_encode_init_vbr(&encoder->info, settings.channels, settings.rate, settings.quality) != 0)
        return true;
    if (vorbis_analysis_init(&encoder->dsp, &encoder->info) != 0)
        return true;
    vorbis_block_init(&encoder->dsp, &encoder->block);
    encoder->dspReady = true;
    ogg_stream_init(&encoder->stream, settings.serial);
    encoder->streamReady = true;

    // Vorbis needs these three header packets in exactly this order.
    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&encoder->dsp, &encoder->comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&encoder->stream, &identification);
    ogg_stream_packetin(&encoder->stream, &comments);
    ogg_stream_packetin(&encoder->stream, &codebooks);
    ogg_page page;
    // The headers stand on pages of their own, so audio starts on a fresh page.
    while (ogg_stream_flush(&encoder->stream, &page) != 0)
        AppendPage(page, out);

    const std::size_t channels = static_cast<std::size_t>(settings.channels);
    // A trailing partial frame is dropped: 5 stereo samples make 2 frames, and the last sample is
    // ignored.
    const std::size_t frames = samples.size() / channels;
    constexpr std::size_t kPiece = 1024;
    bool endOfStream = false;
    for (std::size_t done = 0; !endOfStream;) {
        // Frames go in pieces of at most 1024; 2500 frames go as 1024, 1024, 452, then 0.
        const std::size_t piece = std::min(kPiece, frames - done);
        if (piece == 0) {
            // A zero-length write marks the end of input. With no frames at all this happens on
            // the first pass, giving a stream of headers and an end page.
            vorbis_analysis_wrote(&encoder->dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&encoder->dsp, static_cast<int>(piece));
            for (std::size_t i = 0; i < piece; ++i)
                for (std::size_t c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&encoder->dsp, static_cast<int>(piece));
            done += piece;
        }
        while (vorbis_analysis_blockout(&encoder->dsp, &encoder->block) == 1) {
            vorbis_analysis(&encoder->block, nullptr);
            vorbis_bitrate_addblock(&encoder->block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&encoder->dsp, &packet) == 1) {
                ogg_stream_packetin(&encoder->stream, &packet);
                while (ogg_stream_pageout(&encoder->stream, &page) != 0) {
                    AppendPage(page, out);
                    // The loop ends once the page carrying the end-of-stream flag has been
                    // written.
                    endOfStream = ogg_page_eos(&page) != 0;
                }
            }
        }
        // This covers a finished analysis whose last page has not yet come out; either way the
        // loop ends after the zero piece.
        if (piece == 0 && !endOfStream) {
            // Everything is analysed; what is left in the stream goes out now.
            while (ogg_stream_flush(&encoder->stream, &page) != 0)
                AppendPage(page, out);
            endOfStream = true;
        }
    }
    return false;
}

} // namespace velmora
