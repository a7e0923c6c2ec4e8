// Writing small movies with FFmpeg's encoders.
#include "MovieFixtures.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace velmora::test {

namespace {

// Owns every FFmpeg object of one write. Its destructor runs on every return from WriteMovie, so
// early failure returns need no cleanup of their own.
struct COutput {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;

    ~COutput() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        // The output file is closed only if it was opened; avformat_free_context does not close pb
        // itself.
        if (format && format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }

    // Sends a frame (null flushes) and writes every packet that comes out; true on failure.
    bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* input) {
        // A null input puts the encoder in draining mode, so the loop below collects its remaining
        // packets.
        if (avcodec_send_frame(codec, input) < 0)
            return true;
        int result;
        // avcodec_receive_packet returns packets until the encoder needs more input (EAGAIN) or is
        // fully drained (EOF); both are normal ends, and any other negative result is a failure.
        while ((result = avcodec_receive_packet(codec, packet)) >= 0) {
            // Timestamps are made in the codec's time base, but the muxer may pick a different
            // stream time base in avformat_write_header, so each packet is converted.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // av_interleaved_write_frame takes the packet's data, so the same packet object can be
            // reused on the next pass.
            if (av_interleaved_write_frame(format, packet) < 0)
                return true;
        }
        return result != AVERROR(EAGAIN) && result != AVERROR_EOF;
    }
};

// The setup callback fills the codec fields before avcodec_open2. The global-header flag must also
// be set before opening, for containers that keep codec headers outside the packets.
AVCodecContext* OpenEncoder(const std::string& name, AVFormatContext* format, AVStream*& outStream,
                            const std::function<void(AVCodecContext*)>& setup) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (!codec)
        return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    setup(context);
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    outStream = avformat_new_stream(format, nullptr);
    // Parameters are copied after the encoder is opened, so the stream receives the header data
    // the encoder produced.
    if (!outStream || avcodec_open2(context, codec, nullptr) < 0 ||
        avcodec_parameters_from_context(outStream->codecpar, context) < 0) {
        // On failure only the codec context is freed; a stream that was already created belongs to
        // the format context.
        avcodec_free_context(&context);
        return nullptr;
    }
    // Only a starting value, which the muxer may change; Encode converts timestamps to whatever it
    // ends up as.
    outStream->time_base = context->time_base;
    return context;
}

} // namespace

bool WriteMovie(const std::string& path, const CMovieRecipe& recipe, std::string& outError) {
    COutput out;
    const CClip& clip = recipe.clip;
    // The muxer is chosen by name, for example "avi", and the path is used for the output.
    if (avformat_alloc_output_context2(&out.format, nullptr, recipe.format.c_str(), path.c_str()) < 0) {
        outError = "no muxer " + recipe.format;
        return true;
    }
    out.video = OpenEncoder(recipe.videoCodec, out.format, out.videoStream, [&](AVCodecContext* c) {
        c->width = clip.width;
        c->height = clip.height;
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        // The time base is the inverse of the frame rate, so with 25/1 fps it is 1/25 and a
        // frame's pts is simply its index.
        c->time_base = AVRational{int(clip.fpsDenominator), int(clip.fpsNumerator)};
        c->framerate = AVRational{int(clip.fpsNumerator), int(clip.fpsDenominator)};
        c->gop_size = 12;
        // With no B-frames, packets come out in the order the frames were sent.
        c->max_b_frames = 0;
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // Fixed-quantizer encoding at quantizer 2: FF_QP2LAMBDA turns the quantizer into the
        // lambda that global_quality expects.
        c->global_quality = FF_QP2LAMBDA * 2;
    });
    if (!out.video) {
        outError = "no video encoder " + recipe.videoCodec;
        return true;
    }
    if (!recipe.audioCodec.empty()) {
        out.audio = OpenEncoder(recipe.audioCodec, out.format, out.audioStream, [&](AVCodecContext* c) {
            const AVCodec* codec = avcodec_find_encoder_by_name(recipe.audioCodec.c_str());
            // Uses the first sample format the encoder lists, or 16-bit if it lists none; the tone
            // writer below fills only S16 and FLTP frames.
            c->sample_fmt = codec && codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
            c->sample_rate = 44100;
            c->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
            c->bit_rate = 128000;
            c->time_base = AVRational{1, 44100};
        });
        if (!out.audio) {
            outError = "no audio encoder " + recipe.audioCodec;
            return true;
        }
    }
    out.frame = av_frame_alloc();
    out.packet = av_packet_alloc();
    // The header can be written only after every stream has been added and its encoder opened.
    if (avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(out.format, nullptr) < 0) {
        outError = "cannot write " + path;
        return true;
    }
    // Converts the BGRA pictures to the YUV 4:2:0 the encoder was given, at the same size;
    // unique_ptr frees the scaler on every return.
    std::unique_ptr<SwsContext, void (*)(SwsContext*)> scaler(
        sws_getContext(clip.width, clip.height, AV_PIX_FMT_BGRA, clip.width, clip.height, AV_PIX_FMT_YUV420P,
                       SWS_BILINEAR, nullptr, nullptr, nullptr),
        sws_freeContext);
    // One picture buffer, 4 bytes per pixel, redrawn for each frame.
    CPicture picture{clip.width, clip.height, std::vector<std::uint8_t>(std::size_t(clip.width) * clip.height * 4)};
    for (int k = 0; k < clip.frames; ++k) {
        clip.draw(k, picture);
        // The frame must hold no buffers before av_frame_get_buffer, and the encoder may still
        // hold a reference to the last one, so it is unreferenced first.
        av_frame_unref(out.frame);
        out.frame->format = AV_PIX_FMT_YUV420P;
        out.frame->width = clip.width;
        out.frame->height = clip.height;
        if (av_frame_get_buffer(out.frame, 0) < 0)
            return true;
        const std::uint8_t* source[1] = {picture.pixels.data()};
        const int pitch[1] = {clip.width * 4};
        sws_scale(scaler.get(), source, pitch, 0, clip.height, out.frame->data, out.frame->linesize);
        // In the 1/fps time base, frame k's pts is k.
        out.frame->pts = k;
        if (out.Encode(out.video, out.videoStream, out.frame)) {
            outError = "video encoding failed";
            return true;
        }
    }
    // Drains the delayed video packets before any audio is encoded.
    if (out.Encode(out.video, out.videoStream, nullptr))
        return true;
    if (out.audio) {
        // Samples needed to cover the pictures: frames × 44100 × den / num, multiplied before
        // dividing to keep precision. For example, 24 frames at 24/1 fps gives 44100 samples.
        const std::int64_t total = std::int64_t(clip.frames) * 44100 * clip.fpsDenominator / clip.fpsNumerator;
        // A frame_size of 0 means the encoder takes any count, so 1024 is used. Whole frames are
        // always sent, so the sound may run a little long; 44100 samples in frames of 1024 take 44
        // frames, or 45056 samples.
        const int size = out.audio->frame_size > 0 ? out.audio->frame_size : 1024;
        for (std::int64_t at = 0; at < total; at += size) {
            av_frame_unref(out.frame);
            out.frame->format = out.audio->sample_fmt;
            out.frame->sample_rate = 44100;
            out.frame->nb_samples = size;
            av_channel_layout_copy(&out.frame->ch_layout, &out.audio->ch_layout);
            if (av_frame_get_buffer(out.frame, 0) < 0)
                return true;
            for (int i = 0; i < size; ++i) {
                // The phase comes from the absolute sample index at + i, so the 440 Hz tone runs
                // on without a break across frames.
                const double value = 0.3 * std::sin(2 * M_PI * 440 * double(at + i) / 44100);
                for (int channel = 0; channel < 2; ++channel) {
                    // S16 is interleaved, so sample i of a channel lies at 2 × i + channel in
                    // data[0]. FLTP is planar, so it lies at data[channel][i].
                    if (out.audio->sample_fmt == AV_SAMPLE_FMT_S16)
                        reinterpret_cast<std::int16_t*>(out.frame->data[0])[2 * i + channel] =
                            std::int16_t(value * 32767);
                    else if (out.audio->sample_fmt == AV_SAMPLE_FMT_FLTP)
                        reinterpret_cast<float*>(out.frame->data[channel])[i] = float(value);
                }
            }
            // With the audio time base at 1/44100, pts counts samples.
            out.frame->pts = at;
            if (out.Encode(out.audio, out.audioStream, out.frame)) {
                outError = "audio encoding failed";
                return true;
            }
        }
        // Drains the audio encoder as well.
        if (out.Encode(out.audio, out.audioStream, nullptr))
            return true;
    }
    // The trailer goes after both encoders are drained; a negative result is reported as failure.
    return av_write_trailer(out.format) < 0;
}

} // namespace velmora::test
