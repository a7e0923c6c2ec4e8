// The movie decoder on FFmpeg: the demuxer, the video decoder with its scaler and the audio decoder with its
// resampler. Built into the FFmpeg module only, so the engine itself never links FFmpeg.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "sound/video/IMovieDecoder.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace velmora {

class CFile;
class CMovieInput;

// Every method except the accessors relies on the format and codec contexts that a successful Open
// creates. Damage is recorded in m_damaged rather than stopping playback.
class CMovieDecoder : public IMovieDecoder {
public:
    CMovieDecoder();
    ~CMovieDecoder() override;
    CMovieDecoder(const CMovieDecoder&) = delete;
    CMovieDecoder& operator=(const CMovieDecoder&) = delete;

    // Returns true on failure, with outError set.
    [[nodiscard]] bool Open(std::shared_ptr<CFile> file, int clientWidth, int clientHeight,
                            std::string& outError) override;
    EPacket ReadPacket(std::unique_ptr<IMoviePacket>& outVideo, std::vector<std::int16_t>& outSamples) override;
    void DecodeVideo(const IMoviePacket* packet, std::deque<CMovieFrame>& outFrames) override;
    void FlushAudio(std::vector<std::int16_t>& outSamples) override;

    bool HasVideo() const override { return m_video != nullptr; }
    bool HasAudio() const override { return m_audio != nullptr; }
    int NativeWidth() const override { return m_nativeWidth; }
    int NativeHeight() const override { return m_nativeHeight; }
    TRect<int> PictureRect() const override { return m_picture; }
    std::int64_t Duration() const override { return m_duration; }
    double FrameDuration() const override { return m_frameDuration; }
    bool SawDamage() const override { return m_damaged; }
    bool EndedEarly() const override { return m_endedEarly; }

private:
    [[nodiscard]] bool OpenVideo(int clientWidth, int clientHeight, std::string& outError);
    [[nodiscard]] bool OpenAudio(std::string& outError);
    void DecodeAudio(const AVPacket* packet, std::vector<std::int16_t>& outSamples);
    void ReceiveVideo(std::deque<CMovieFrame>& outFrames);
    void ReceiveAudio(std::vector<std::int16_t>& outSamples);
    void Resample(const std::uint8_t** input, int count, std::vector<std::int16_t>& outSamples);
    std::int64_t Milliseconds(std::int64_t timestamp, int stream) const;

    // Owns the AVIOContext that m_format reads through. Declared first, it is destroyed after the
    // destructor has closed m_format.
    std::unique_ptr<CMovieInput> m_input;
    AVFormatContext* m_format = nullptr;
    AVPacket* m_packet = nullptr; // the packet being demuxed
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    // -1 when no stream of that kind was chosen.
    int m_videoStream = -1;
    int m_audioStream = -1;
    // Shared by the video and audio receive loops, each of which unrefs it after use.
    AVFrame* m_frame = nullptr;
    SwsContext* m_scaler = nullptr;
    SwrContext* m_resampler = nullptr;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    int m_nativeWidth = 0;
    int m_nativeHeight = 0;
    // The rect in the client area that every scaled picture fills.
    TRect<int> m_picture{0, 0, 0, 0};
    std::int64_t m_origin = 0; // the earliest stream start, in milliseconds: movie time 0
    // The container duration in milliseconds, or 0 when unknown.
    std::int64_t m_duration = 0;
    // Milliseconds per picture, used only to time pictures without a timestamp. It stays 40 when
    // the stream gives no usable rate.
    double m_frameDuration = 40;
    std::int64_t m_nextVideoStart = 0; // for pictures without a timestamp
    // The input channel count, format and rate the resampler was built for. A format of -1 means
    // no resampler has been built yet.
    int m_resampleChannels = 0;
    int m_resampleFormat = -1;
    int m_resampleRate = 0;
    // Set by the first decoded audio frame, so the leading silence is inserted only once.
    bool m_audioStarted = false;
    std::int64_t m_lastPacketEnd = 0; // milliseconds
    // Set by any decode, read or conversion problem, and never cleared by this class.
    bool m_damaged = false;
    // Set when demuxing ends, from the last packet end compared with the container duration.
    bool m_endedEarly = false;
};

} // namespace velmora
