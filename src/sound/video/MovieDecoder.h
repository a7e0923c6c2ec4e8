// FFmpeg's side of a full-window movie: the demuxer, the video decoder with its scaler (pictures letterboxed into
// the client size as B, G, R, A) and the audio decoder with its resampler (44100 Hz 16-bit stereo). One thread
// uses it at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "render/Geometry.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace velmora {

class CFile;
class CMovieInput;

struct CMovieFrame {
    std::int64_t start = 0; // milliseconds from the start of the movie
    std::vector<std::uint8_t> pixels;
};

class CMovieDecoder {
public:
    enum class EPacket { kVideo, kAudio, kOther, kEnd };

    CMovieDecoder();
    ~CMovieDecoder();
    CMovieDecoder(const CMovieDecoder&) = delete;
    CMovieDecoder& operator=(const CMovieDecoder&) = delete;

    // Opens the file for pictures of clientWidth x clientHeight; true on failure, with the reason in outError.
    [[nodiscard]] bool Open(std::shared_ptr<CFile> file, int clientWidth, int clientHeight, std::string& outError);

    // The next packet of the movie's video or audio stream (others are skipped as kOther). kEnd at the end of
    // the file or at a read error (which counts as damage).
    EPacket ReadPacket(AVPacket* outPacket);
    // Decodes a video packet (null flushes the decoder at the end); finished pictures are appended.
    void DecodeVideo(const AVPacket* packet, std::deque<CMovieFrame>& outFrames);
    // Decodes an audio packet (null flushes the decoder and the resampler); samples are appended.
    void DecodeAudio(const AVPacket* packet, std::vector<std::int16_t>& outSamples);

    bool HasVideo() const { return m_video != nullptr; }
    bool HasAudio() const { return m_audio != nullptr; }
    int NativeWidth() const { return m_nativeWidth; }
    int NativeHeight() const { return m_nativeHeight; }
    const TRect<int>& PictureRect() const { return m_picture; }
    // The length of the movie in milliseconds, 0 when the file does not say.
    std::int64_t Duration() const { return m_duration; }
    // How long one picture lasts, from the stream's frame rate (40 ms when it gives none).
    double FrameDuration() const { return m_frameDuration; }
    // A packet or a picture could not be decoded, or the file could not be read to its end.
    bool SawDamage() const { return m_damaged; }
    // The packets ended well before the length the file states (a cut file, for example).
    bool EndedEarly() const { return m_endedEarly; }

private:
    [[nodiscard]] bool OpenVideo(int clientWidth, int clientHeight, std::string& outError);
    [[nodiscard]] bool OpenAudio(std::string& outError);
    void ReceiveVideo(std::deque<CMovieFrame>& outFrames);
    void ReceiveAudio(std::vector<std::int16_t>& outSamples);
    void Resample(const std::uint8_t** input, int count, std::vector<std::int16_t>& outSamples);
    std::int64_t Milliseconds(std::int64_t timestamp, int stream) const;

    std::unique_ptr<CMovieInput> m_input;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    int m_videoStream = -1;
    int m_audioStream = -1;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scaler = nullptr;
    SwrContext* m_resampler = nullptr;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    int m_nativeWidth = 0;
    int m_nativeHeight = 0;
    TRect<int> m_picture{0, 0, 0, 0};
    std::int64_t m_origin = 0; // the earliest stream start, in milliseconds: movie time 0
    std::int64_t m_duration = 0;
    double m_frameDuration = 40;
    std::int64_t m_nextVideoStart = 0; // for pictures without a timestamp
    int m_resampleChannels = 0;
    int m_resampleFormat = -1;
    int m_resampleRate = 0;
    bool m_audioStarted = false;
    std::int64_t m_lastPacketEnd = 0; // milliseconds
    bool m_damaged = false;
    bool m_endedEarly = false;
};

} // namespace velmora
