// A full-window movie: a worker thread demuxes and decodes ahead while the engine asks for the picture due at a
// movie time and the mixer reads the sound. Both wait for the worker rather than skip, so a run on the engine's
// fixed clock gives the same pictures and the same sound every time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sound/video/IMovieDecoder.h"
#include "sound/video/IPcmSource.h"

namespace velmora {

class CFile;
class IVideoReporter;

class CMovie : public IPcmSource {
public:
    explicit CMovie(IVideoReporter* reporter = nullptr);
    ~CMovie() override;
    CMovie(const CMovie&) = delete;
    CMovie& operator=(const CMovie&) = delete;

    // Opens the movie for pictures of the client size (the engine's screen) and starts decoding; true on failure
    // (reported).
    [[nodiscard]] bool Open(std::shared_ptr<CFile> file, int clientWidth, int clientHeight);
    // Ends the worker; nothing more is decoded.
    void Stop();

    // Engine thread: the picture due at `time` (milliseconds from the start of the movie), clientWidth x
    // clientHeight B, G, R, A pixels with black bars; null before the first picture or without video. Valid
    // until the next call.
    const CMovieFrame* FrameAt(std::uint64_t time);
    // Every picture has been shown for its time (true at once without video).
    bool IsVideoFinished(std::uint64_t time);
    bool IsFinished(std::uint64_t time) { return IsVideoFinished(time) && AtEnd(); }

    std::size_t Read(std::int16_t* out, std::size_t frames) override;
    bool AtEnd() const override;

    bool HasVideo() const { return m_decoder && m_decoder->HasVideo(); }
    bool HasAudio() const { return m_decoder && m_decoder->HasAudio(); }
    int NativeWidth() const { return m_decoder ? m_decoder->NativeWidth() : 0; }
    int NativeHeight() const { return m_decoder ? m_decoder->NativeHeight() : 0; }
    TRect<int> PictureRect() const { return m_decoder ? m_decoder->PictureRect() : TRect<int>(0, 0, 0, 0); }
    std::int64_t Duration() const { return m_decoder ? m_decoder->Duration() : 0; }

private:
    enum class EWork { kNone, kDecodeVideo, kDemux, kFlushVideo, kFlushAudio };

    void Run();
    EWork ChooseWork() const;
    void FreePackets();

    IVideoReporter* m_reporter;
    std::string m_name;
    std::unique_ptr<IMovieDecoder> m_decoder; // the worker's alone while it runs

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<CMovieFrame> m_frames;                         // decoded pictures not yet due
    std::deque<std::unique_ptr<IMoviePacket>> m_videoPackets; // demuxed ahead of the video decoder
    std::size_t m_videoPacketBytes = 0;
    std::vector<std::int16_t> m_samples;
    std::size_t m_samplesRead = 0;
    bool m_demuxEnded = false;
    bool m_videoEnded = false;
    bool m_audioEnded = false;
    bool m_audioWaiting = false;
    bool m_damaged = false;
    bool m_endedEarly = false;
    bool m_stopped = false;
    std::thread m_worker;

    CMovieFrame m_current; // engine thread
    bool m_haveCurrent = false;
    bool m_reportedDamage = false;
    bool m_reportedEnd = false;
};

} // namespace velmora
