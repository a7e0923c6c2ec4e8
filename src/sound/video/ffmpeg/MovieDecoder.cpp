// Demuxing, decoding, scaling and resampling of a full-window movie through FFmpeg.
#include "sound/video/ffmpeg/MovieDecoder.h"

#include <algorithm>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "file/File.h"
#include "sound/video/IPcmSource.h"
#include "sound/video/Letterbox.h"
#include "sound/video/TheoraStream.h"
#include "sound/video/ffmpeg/MovieInput.h"

namespace velmora {

namespace {

// av_strerror writes FFmpeg's message for a negative error code into the zeroed buffer, which is
// sized to the library's maximum message length.
std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Problems reach the engine through our reporter; FFmpeg's own console messages would only repeat them.
void QuietLibraryLog() {
    // call_once sets the global log level a single time, even when several decoders open at once.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// Silence before the first sound is capped, so a bogus start time cannot ask for hours of it.
constexpr std::int64_t kMaxLeadMilliseconds = 10000;

// Owns one demuxed video packet while the engine holds it between ReadPacket and DecodeVideo.
// Destroying the wrapper frees the packet.
class CMoviePacket : public IMoviePacket {
public:
    explicit CMoviePacket(AVPacket* packet) : m_packet(packet) {}
    ~CMoviePacket() override { av_packet_free(&m_packet); }
    CMoviePacket(const CMoviePacket&) = delete;
    CMoviePacket& operator=(const CMoviePacket&) = delete;

    // A negative packet size is reported as 0 so that the unsigned result cannot wrap.
    std::size_t Size() const override { return std::size_t(std::max(m_packet->size, 0)); }
    const AVPacket* Get() const { return m_packet; }

private:
    AVPacket* m_packet;
};

} // namespace

CMovieDecoder::CMovieDecoder() = default;

// Each of these free functions accepts an already-null pointer, so a partly failed Open is cleaned
// up too. m_input, which owns the AVIOContext the format context read through, is destroyed after
// this body runs, as members are.
CMovieDecoder::~CMovieDecoder() {
    sws_freeContext(m_scaler);
    swr_free(&m_resampler);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_video);
    avcodec_free_context(&m_audio);
    avformat_close_input(&m_format);
}

// Converts a stream timestamp to milliseconds and subtracts m_origin, so movie time 0 is the
// earliest stream start. A 500 ms stamp with an origin of 300 gives 200.
std::int64_t CMovieDecoder::Milliseconds(std::int64_t timestamp, int stream) const {
    return av_rescale_q(timestamp, m_format->streams[stream]->time_base, AVRational{1, 1000}) - m_origin;
}

// Returns true with outError set on failure, and false once the chosen streams are ready. A second
// call on an opened decoder fails without changing it.
bool CMovieDecoder::Open(std::shared_ptr<CFile> file, int clientWidth, int clientHeight, std::string& outError) {
    QuietLibraryLog();
    if (m_format || !file || clientWidth <= 0 || clientHeight <= 0) {
        outError = "nothing to open";
        return true;
    }
    // The name is copied before the file is moved into the input. avformat_open_input receives it
    // as the URL, while all bytes come through the custom context.
    const std::string name = file->Name();
    m_input = std::make_unique<CMovieInput>(std::move(file));
    m_format = avformat_alloc_context();
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_input->Context() || !m_format || !m_frame || !m_packet) {
        outError = "out of memory";
        return true;
    }
    // Reads go through m_input's callbacks. The custom-IO flag keeps avformat_close_input from
    // closing pb, which m_input owns.
    m_format->pb = m_input->Context();
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure, avformat_open_input frees the context and sets m_format to null, which the
    // destructor accepts.
    int result = avformat_open_input(&m_format, name.c_str(), nullptr, nullptr);
    if (result < 0) {
        outError = ErrorText(result);
        return true;
    }
    // Reads ahead to fill in codec parameters, such as size and sample rate, that the headers may
    // lack.
    if ((result = avformat_find_stream_info(m_format, nullptr)) < 0) {
        outError = ErrorText(result);
        return true;
    }
    m_videoStream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_videoStream >= 0 && (m_format->streams[m_videoStream]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        m_videoStream = -1; // a cover picture is no movie
    // Passing the video stream as the related one prefers audio that belongs with it.
    m_audioStream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, m_videoStream, nullptr, 0);
    if (m_videoStream < 0 && m_audioStream < 0) {
        outError = "no video or audio stream";
        return true;
    }
    // Video opens first, and a failure in either decoder ends Open with that decoder's message.
    if ((m_videoStream >= 0 && OpenVideo(clientWidth, clientHeight, outError)) ||
        (m_audioStream >= 0 && OpenAudio(outError)))
        return true;
    // m_origin becomes the earlier of the two stream starts in milliseconds: video at 500 and
    // audio at 300 give 300. Streams without a start time are skipped, and with none at all the
    // origin stays 0.
    bool haveOrigin = false;
    for (const int stream : {m_videoStream, m_audioStream}) {
        if (stream < 0 || m_format->streams[stream]->start_time == AV_NOPTS_VALUE)
            continue;
        const AVStream* s = m_format->streams[stream];
        const std::int64_t start = av_rescale_q(s->start_time, s->time_base, AVRational{1, 1000});
        m_origin = haveOrigin ? std::min(m_origin, start) : start;
        haveOrigin = true;
    }
    // The container duration is in AV_TIME_BASE units (microseconds), so 95 000 000 becomes 95 000
    // ms. An unknown or non-positive duration leaves 0, which turns off the early-end test in
    // ReadPacket.
    if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
        m_duration = av_rescale(m_format->duration, 1000, AV_TIME_BASE);
    return false;
}

bool CMovieDecoder::OpenVideo(int clientWidth, int clientHeight, std::string& outError) {
    AVStream* stream = m_format->streams[m_videoStream];
    const AVCodecParameters* parameters = stream->codecpar;
    m_nativeWidth = parameters->width;
    m_nativeHeight = parameters->height;
    // The product is taken in 64 bits so that large dimensions cannot overflow int before the
    // comparison.
    if (m_nativeWidth <= 0 || m_nativeHeight <= 0 ||
        std::int64_t(m_nativeWidth) * std::int64_t(m_nativeHeight) > kMaxVideoPixels) {
        outError = "the picture size is not playable";
        return true;
    }
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        outError = std::string("no decoder for ") + avcodec_get_name(parameters->codec_id);
        return true;
    }
    m_video = avcodec_alloc_context3(codec);
    if (!m_video || avcodec_parameters_to_context(m_video, parameters) < 0) {
        outError = "out of memory";
        return true;
    }
    // One thread per decoder: the engine and the layer videos share the machine.
    m_video->thread_count = 1;
    if (const int result = avcodec_open2(m_video, codec, nullptr); result < 0) {
        outError = ErrorText(result);
        return true;
    }
    // The guessed rate sets the spacing for pictures without timestamps: 25/1 gives 40 ms, and
    // 30000/1001 gives about 33.37 ms. An unusable rate keeps the default of 40.
    const AVRational rate = av_guess_frame_rate(m_format, stream, nullptr);
    if (rate.num > 0 && rate.den > 0)
        m_frameDuration = 1000.0 * rate.den / rate.num;
    m_clientWidth = clientWidth;
    m_clientHeight = clientHeight;
    // ReceiveVideo scales each picture to this rect's size and places it at the rect's top-left
    // inside a client-sized frame.
    m_picture = LetterboxRect(m_nativeWidth, m_nativeHeight, clientWidth, clientHeight);
    return false;
}

// Follows the same steps as OpenVideo but without a size check. The output format is set later by
// the resampler, so any decoder sample format is accepted here.
bool CMovieDecoder::OpenAudio(std::string& outError) {
    const AVCodecParameters* parameters = m_format->streams[m_audioStream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        outError = std::string("no decoder for ") + avcodec_get_name(parameters->codec_id);
        return true;
    }
    m_audio = avcodec_alloc_context3(codec);
    if (!m_audio || avcodec_parameters_to_context(m_audio, parameters) < 0) {
        outError = "out of memory";
        return true;
    }
    m_audio->thread_count = 1;
    if (const int result = avcodec_open2(m_audio, codec, nullptr); result < 0) {
        outError = ErrorText(result);
        return true;
    }
    return false;
}

// Reads until a packet of a selected stream turns up, discarding all others. Video packets are
// handed out undecoded, for DecodeVideo. Audio packets are decoded at once and their stereo
// samples appended, though a decoder may yield nothing until it has more input.
IMovieDecoder::EPacket CMovieDecoder::ReadPacket(std::unique_ptr<IMoviePacket>& outVideo,
                                                 std::vector<std::int16_t>& outSamples) {
    // The demux packet is reused. Every path below either unrefs it or moves its reference out, so
    // each av_read_frame starts on an empty packet.
    AVPacket* const outPacket = m_packet;
    for (;;) {
        const int result = av_read_frame(m_format, outPacket);
        if (result < 0) {
            // A read error other than end of file also ends the movie but marks damage. The
            // early-end test needs max(500, duration / 10) ms missing: for 60 000 ms that is 6000,
            // so a last packet end of 53 000 counts as early and 55 000 does not.
            m_damaged = m_damaged || result != AVERROR_EOF;
            // Container lengths are rounded and estimated: only a clear shortfall counts.
            m_endedEarly =
                m_duration > 0 && m_lastPacketEnd + std::max<std::int64_t>(500, m_duration / 10) < m_duration;
            return EPacket::kEnd;
        }
        // Tracks the latest end (pts plus duration, in movie milliseconds) of any packet from a
        // selected stream. A negative duration counts as 0.
        if (outPacket->pts != AV_NOPTS_VALUE &&
            (outPacket->stream_index == m_videoStream || outPacket->stream_index == m_audioStream))
            m_lastPacketEnd =
                std::max(m_lastPacketEnd, Milliseconds(outPacket->pts + std::max<std::int64_t>(outPacket->duration, 0),
                                                       outPacket->stream_index));
        // A packet flagged as corrupt is still passed on, but it marks damage.
        if (outPacket->flags & AV_PKT_FLAG_CORRUPT)
            m_damaged = true;
        if (outPacket->stream_index == m_videoStream && m_video) {
            // A fresh packet takes over the reference so that m_packet can be reused while the
            // engine queues this one.
            AVPacket* queued = av_packet_alloc();
            // If allocation fails, the packet is dropped and kOther tells the caller that nothing
            // was produced.
            if (!queued) {
                m_damaged = true;
                av_packet_unref(outPacket);
                return EPacket::kOther;
            }
            av_packet_move_ref(queued, outPacket);
            outVideo = std::make_unique<CMoviePacket>(queued);
            return EPacket::kVideo;
        }
        if (outPacket->stream_index == m_audioStream && m_audio) {
            // Decoding at once keeps the audio output in step with demuxing.
            DecodeAudio(outPacket, outSamples);
            av_packet_unref(outPacket);
            return EPacket::kAudio;
        }
        // Packets of unselected streams are dropped, and reading continues.
        av_packet_unref(outPacket);
    }
}

void CMovieDecoder::DecodeVideo(const IMoviePacket* packet, std::deque<CMovieFrame>& outFrames) {
    // A null packet puts the decoder into draining mode, so its buffered pictures come out. The
    // cast holds for packets made by ReadPacket. AVERROR_EOF from a send after draining is not
    // counted as damage.
    const int result = avcodec_send_packet(m_video, packet ? static_cast<const CMoviePacket*>(packet)->Get() : nullptr);
    if (result < 0 && result != AVERROR_EOF)
        m_damaged = true;
    ReceiveVideo(outFrames);
}

void CMovieDecoder::ReceiveVideo(std::deque<CMovieFrame>& outFrames) {
    int result;
    // Collects every picture the decoder has ready. m_frame is shared with the audio loop, so it
    // is unreferenced after each use.
    while ((result = avcodec_receive_frame(m_video, m_frame)) >= 0) {
        if (m_frame->decode_error_flags || (m_frame->flags & AV_FRAME_FLAG_CORRUPT))
            m_damaged = true;
        const std::int64_t timestamp = m_frame->best_effort_timestamp;
        // A frame without a timestamp follows the previous one by the rounded frame duration: at
        // 33.37 ms, a frame at 1000 puts the next at 1033.
        const std::int64_t start =
            timestamp == AV_NOPTS_VALUE ? m_nextVideoStart : Milliseconds(timestamp, m_videoStream);
        m_nextVideoStart = start + std::int64_t(m_frameDuration + 0.5);
        // The cached context is kept while the source size, source format and target stay the
        // same. It is rebuilt when a frame changes any of them.
        m_scaler = sws_getCachedContext(m_scaler, m_frame->width, m_frame->height, AVPixelFormat(m_frame->format),
                                        m_picture.GetWidth(), m_picture.GetHeight(), AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                        nullptr, nullptr, nullptr);
        // A frame the scaler cannot take is skipped rather than queued.
        if (!m_scaler || m_frame->width <= 0 || m_frame->height <= 0) {
            m_damaged = true;
            av_frame_unref(m_frame);
            continue;
        }
        CMovieFrame frame;
        frame.start = start;
        // Opaque black around the picture.
        frame.pixels.assign(std::size_t(m_clientWidth) * std::size_t(m_clientHeight) * 4, 0);
        for (std::size_t i = 3; i < frame.pixels.size(); i += 4)
            frame.pixels[i] = 255;
        // The scaled picture starts at the rect's top-left inside the frame. With an
        // 800-pixel-wide client, top 75 and left 0, that is 75 × 800 × 4 = 240 000 bytes in.
        // Packed BGRA uses only the first plane.
        std::uint8_t* target[4] = {
            frame.pixels.data() +
                (std::size_t(m_picture.GetTop()) * std::size_t(m_clientWidth) + std::size_t(m_picture.GetLeft())) * 4,
            nullptr, nullptr, nullptr};
        // Using the full client pitch makes each scaled row land directly under the previous one,
        // inside the rect.
        const int pitches[4] = {m_clientWidth * 4, 0, 0, 0};
        sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, target, pitches);
        av_frame_unref(m_frame);
        outFrames.push_back(std::move(frame));
    }
    // EAGAIN (the decoder needs more input) and EOF (fully drained) are the normal ways out of the
    // loop.
    if (result != AVERROR(EAGAIN) && result != AVERROR_EOF)
        m_damaged = true;
}

// The null packet drains the audio decoder and then the resampler's held-back samples, for the end
// of the stream.
void CMovieDecoder::FlushAudio(std::vector<std::int16_t>& outSamples) {
    DecodeAudio(nullptr, outSamples);
}

void CMovieDecoder::DecodeAudio(const AVPacket* packet, std::vector<std::int16_t>& outSamples) {
    const int result = avcodec_send_packet(m_audio, packet);
    if (result < 0 && result != AVERROR_EOF)
        m_damaged = true;
    ReceiveAudio(outSamples);
    // The resampler's delayed samples are flushed only after a drain, so calls made mid-stream
    // keep its internal buffer.
    if (!packet && m_resampler)
        Resample(nullptr, 0, outSamples);
}

void CMovieDecoder::ReceiveAudio(std::vector<std::int16_t>& outSamples) {
    int result;
    while ((result = avcodec_receive_frame(m_audio, m_frame)) >= 0) {
        if (m_frame->decode_error_flags || (m_frame->flags & AV_FRAME_FLAG_CORRUPT))
            m_damaged = true;
        // Runs once per decoder, on the first decoded audio frame.
        if (!m_audioStarted) {
            m_audioStarted = true;
            // Sound that starts after the picture starts after silence.
            const std::int64_t timestamp = m_frame->best_effort_timestamp;
            // The lead is the first audio timestamp in movie time, capped at 10 s. A missing or
            // negative timestamp inserts nothing. A 250 ms lead appends kSampleRate / 4 stereo
            // frames of zeros, which is kSampleRate / 2 values.
            const std::int64_t lead = timestamp == AV_NOPTS_VALUE
                                          ? 0
                                          : std::min(Milliseconds(timestamp, m_audioStream), kMaxLeadMilliseconds);
            if (lead > 0)
                outSamples.insert(outSamples.end(), std::size_t(lead * IPcmSource::kSampleRate / 1000) * 2, 0);
        }
        // A stream may change its layout midway; the resampler must read what the frame holds.
        const int channels = m_frame->ch_layout.nb_channels;
        // The resampler is rebuilt when the channel count, sample format or rate differs from the
        // ones it was built for.
        if (m_resampler && (channels != m_resampleChannels || m_frame->format != m_resampleFormat ||
                            m_frame->sample_rate != m_resampleRate))
            swr_free(&m_resampler);
        if (!m_resampler) {
            m_resampleChannels = channels;
            m_resampleFormat = m_frame->format;
            m_resampleRate = m_frame->sample_rate;
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            AVChannelLayout input{};
            // An unspecified channel order carries only a count, so the default layout for that
            // count is used.
            if (m_frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default(&input, m_frame->ch_layout.nb_channels);
            else
                av_channel_layout_copy(&input, &m_frame->ch_layout);
            // The output is interleaved stereo S16 at kSampleRate, the form outSamples holds. On
            // failure the resampler is freed to null, so the next frame tries again and each
            // unconverted frame marks damage.
            if (swr_alloc_set_opts2(&m_resampler, &stereo, AV_SAMPLE_FMT_S16, IPcmSource::kSampleRate, &input,
                                    AVSampleFormat(m_frame->format), m_frame->sample_rate, 0, nullptr) < 0 ||
                swr_init(m_resampler) < 0)
                swr_free(&m_resampler);
            // The copied layout can own memory for custom orders, so it is released here.
            av_channel_layout_uninit(&input);
        }
        if (m_resampler)
            Resample(const_cast<const std::uint8_t**>(m_frame->extended_data), m_frame->nb_samples, outSamples);
        else
            m_damaged = true;
        av_frame_unref(m_frame);
    }
    if (result != AVERROR(EAGAIN) && result != AVERROR_EOF)
        m_damaged = true;
}

// Appends converted stereo samples, and a null input with count 0 flushes what the resampler
// holds. swr_get_out_samples gives an upper bound that includes buffered samples. The vector grows
// by that many stereo frames and is then trimmed to the number swr_convert wrote.
void CMovieDecoder::Resample(const std::uint8_t** input, int count, std::vector<std::int16_t>& outSamples) {
    const int room = swr_get_out_samples(m_resampler, count);
    // A zero bound means nothing can come out.
    if (room <= 0)
        return;
    const std::size_t before = outSamples.size();
    outSamples.resize(before + std::size_t(room) * 2);
    // swr_convert takes byte pointers, and interleaved S16 stereo fills a single plane.
    auto* out = reinterpret_cast<std::uint8_t*>(outSamples.data() + before);
    const int written = swr_convert(m_resampler, &out, room, input, count);
    if (written < 0)
        m_damaged = true;
    // On a conversion error, the vector is trimmed back to its previous size.
    outSamples.resize(before + std::size_t(std::max(written, 0)) * 2);
}

} // namespace velmora
