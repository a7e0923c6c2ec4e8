// The full-window movie's worker, frame queue and sound buffer.
#include "sound/video/Movie.h"

#include <algorithm>
#include <cstring>

#include "file/File.h"
#include "sound/video/IVideoReporter.h"
#include "sound/video/MovieDecoderModule.h"
#include "sound/video/VideoMessages.h"

namespace velmora {

namespace {

// The worker decodes until four pictures are queued. FrameAt hands a picture out only while at
// least two are queued or the video has ended, so this must stay at 2 or more, or FrameAt would
// wait forever.
constexpr std::size_t kFramesAhead = 4;
// Counts interleaved values, not sample frames. Read also uses it as the least read-out amount
// before the buffer is compacted.
constexpr std::size_t kSamplesAhead = std::size_t(IPcmSource::kSampleRate) * IPcmSource::kChannels; // 1 s
// Video demuxed ahead for the sound's sake stops here, unless the mixer is waiting for sound.
constexpr std::size_t kMaxVideoPacketBytes = std::size_t(64) << 20;

} // namespace

CMovie::CMovie(IVideoReporter* reporter) : m_reporter(reporter) {}

// The worker must be joined before the packet queue it pushes to is cleared.
CMovie::~CMovie() {
    Stop();
    FreePackets();
}

void CMovie::FreePackets() {
    m_videoPackets.clear();
    m_videoPacketBytes = 0;
}

// The name is taken before the file is moved into the decoder, so both error reports can name it.
bool CMovie::Open(std::shared_ptr<CFile> file, int clientWidth, int clientHeight) {
    Stop();
    FreePackets();
    m_name = file ? file->Name() : std::string();
    std::string error;
    std::unique_ptr<IMovieDecoder> decoder = CreateMovieDecoder(error);
    if (!decoder) {
        if (m_reporter)
            m_reporter->Report(1, video_messages::kMovieNoDecoder + m_name + " (" + error + ")");
        return true;
    }
    if (decoder->Open(std::move(file), clientWidth, clientHeight, error)) {
        if (m_reporter)
            m_reporter->Report(1, video_messages::kMovieUnreadable + m_name + " (" + error + ")");
        return true;
    }
    m_decoder = std::move(decoder);
    m_frames.clear();
    m_samples.clear();
    m_samplesRead = 0;
    // Resetting without the lock is fine because Stop has joined any earlier worker. A stream the
    // movie lacks counts as ended already, so ChooseWork never asks for it.
    m_demuxEnded = m_damaged = m_stopped = m_audioWaiting = false;
    m_videoEnded = !m_decoder->HasVideo();
    m_audioEnded = !m_decoder->HasAudio();
    m_haveCurrent = m_reportedDamage = m_reportedEnd = m_endedEarly = false;
    // The worker starts last, after all the state it reads has been set.
    m_worker = std::thread([this] { Run(); });
    return false;
}

// The flag is set under the lock so that the wait predicates in Run, FrameAt and Read see it. A
// second call finds the worker no longer joinable.
void CMovie::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

// Called with the mutex held. The order of preference is a queued video packet, then demuxing,
// then the video flush, then the audio flush. With four pictures queued, wantVideo is false, and
// half a second of unread sound makes wantAudio true, so a demux is chosen while under 64 MiB of
// video packets wait.
CMovie::EWork CMovie::ChooseWork() const {
    const bool wantVideo = !m_videoEnded && m_frames.size() < kFramesAhead;
    const bool wantAudio = !m_audioEnded && (m_samples.size() - m_samplesRead < kSamplesAhead || m_audioWaiting);
    if (wantVideo && !m_videoPackets.empty())
        return EWork::kDecodeVideo;
    if (!m_demuxEnded && ((wantVideo && m_videoPackets.empty()) ||
                          (wantAudio && (m_videoPacketBytes < kMaxVideoPacketBytes || m_audioWaiting))))
        return EWork::kDemux;
    // Reached only when no video packet is queued, since that case returned above, so the flush
    // sees every packet.
    if (wantVideo && m_demuxEnded)
        return EWork::kFlushVideo;
    if (wantAudio && m_demuxEnded)
        return EWork::kFlushAudio;
    return EWork::kNone;
}

// Decoding runs on local buffers without the lock. The mutex is held only to choose the work and
// to publish its results.
void CMovie::Run() {
    std::deque<CMovieFrame> frames;
    std::vector<std::int16_t> samples;
    for (;;) {
        EWork work;
        std::unique_ptr<IMoviePacket> videoPacket;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopped || ChooseWork() != EWork::kNone; });
            if (m_stopped)
                break;
            work = ChooseWork();
            // The packet leaves the queue under the lock and its bytes are subtracted, so the 64
            // MiB limit counts only packets still waiting.
            if (work == EWork::kDecodeVideo) {
                videoPacket = std::move(m_videoPackets.front());
                m_videoPackets.pop_front();
                m_videoPacketBytes -= videoPacket->Size();
            }
        }
        bool demuxEnded = false, queuedVideo = false;
        switch (work) {
        case EWork::kDecodeVideo:
            m_decoder->DecodeVideo(videoPacket.get(), frames);
            videoPacket.reset();
            break;
        case EWork::kDemux:
            // Only a video packet is queued here. Any samples the call appended are published
            // below in every case.
            switch (m_decoder->ReadPacket(videoPacket, samples)) {
            case IMovieDecoder::EPacket::kVideo:
                queuedVideo = videoPacket != nullptr;
                break;
            case IMovieDecoder::EPacket::kEnd:
                demuxEnded = true;
                break;
            default:
                break;
            }
            break;
        case EWork::kFlushVideo:
            m_decoder->DecodeVideo(nullptr, frames);
            break;
        case EWork::kFlushAudio:
            m_decoder->FlushAudio(samples);
            break;
        case EWork::kNone:
            break;
        }
        {
            // The ended flags are only ever raised, never cleared, so a stream that has ended
            // stays ended until the next Open.
            std::lock_guard lock(m_mutex);
            for (CMovieFrame& frame : frames)
                m_frames.push_back(std::move(frame));
            frames.clear();
            m_samples.insert(m_samples.end(), samples.begin(), samples.end());
            samples.clear();
            if (queuedVideo) {
                m_videoPacketBytes += videoPacket->Size();
                m_videoPackets.push_back(std::move(videoPacket));
            }
            m_demuxEnded = m_demuxEnded || demuxEnded;
            m_videoEnded = m_videoEnded || work == EWork::kFlushVideo;
            m_audioEnded = m_audioEnded || work == EWork::kFlushAudio;
            m_damaged = m_decoder->SawDamage();
            m_endedEarly = m_decoder->EndedEarly();
        }
        // Wakes FrameAt and Read, which may be waiting for pictures or sound.
        m_changed.notify_all();
    }
}

// The time is clamped so that it compares with the signed frame starts.
const CMovieFrame* CMovie::FrameAt(std::uint64_t time) {
    if (!m_decoder)
        return nullptr;
    const std::int64_t t = std::int64_t(std::min<std::uint64_t>(time, INT64_MAX));
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A queued picture is due when the one after it is not yet; the last one is due once the video ended.
        bool took = false;
        // With pictures at 0, 40 and 80 queued and t = 50, the pictures at 0 and 40 are taken and
        // 80 stops the loop, so 40 is shown. With only 40 queued and the video not ended, the call
        // waits for the next picture.
        while (!m_frames.empty() && m_frames.front().start <= t && (m_frames.size() >= 2 || m_videoEnded)) {
            m_current = std::move(m_frames.front());
            m_frames.pop_front();
            m_haveCurrent = took = true;
        }
        // Freeing queue room can make the worker choose video decoding again.
        if (took)
            m_changed.notify_all();
        if (m_stopped || (m_videoEnded && m_frames.empty()) || (!m_frames.empty() && m_frames.front().start > t))
            break;
        m_changed.wait(lock);
    }
    // Each problem is reported once per Open.
    if (m_damaged && !m_reportedDamage) {
        m_reportedDamage = true;
        if (m_reporter)
            m_reporter->Report(1, video_messages::kMovieDamaged + m_name);
    }
    if (m_endedEarly && !m_reportedEnd) {
        m_reportedEnd = true;
        if (m_reporter)
            m_reporter->Report(1, video_messages::kMovieTruncated + m_name);
    }
    // The pointer stays valid until the next call replaces m_current.
    return m_haveCurrent ? &m_current : nullptr;
}

bool CMovie::IsVideoFinished(std::uint64_t time) {
    if (!m_decoder)
        return true;
    std::lock_guard lock(m_mutex);
    if (!m_videoEnded || !m_frames.empty())
        return false;
    // If the last picture starts at 1000 and lasts 40 ms, this becomes true at time 1040. If no
    // picture was ever shown, it is true as soon as the queue is empty and the video has ended.
    return !m_haveCurrent || double(time) >= double(m_current.start) + m_decoder->FrameDuration();
}

std::size_t CMovie::Read(std::int16_t* out, std::size_t frames) {
    if (!m_decoder)
        return 0;
    const std::size_t wanted = frames * kChannels;
    std::unique_lock lock(m_mutex);
    // While this flag is set, ChooseWork demuxes past the video-packet limit and ignores the
    // one-second limit.
    m_audioWaiting = true;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_samples.size() - m_samplesRead >= wanted || m_audioEnded || m_stopped; });
    m_audioWaiting = false;
    // The count is rounded down to whole frames. With 2048 values wanted from stereo sound and
    // 1001 left after the end, 1000 values are copied and 500 frames are returned.
    const std::size_t count = std::min(wanted, m_samples.size() - m_samplesRead) / kChannels * kChannels;
    if (count > 0)
        std::memcpy(out, m_samples.data() + m_samplesRead, count * sizeof(std::int16_t));
    m_samplesRead += count;
    // Drop what has been read once it is most of the buffer.
    if (m_samplesRead > kSamplesAhead && m_samplesRead * 2 > m_samples.size()) {
        m_samples.erase(m_samples.begin(), m_samples.begin() + std::ptrdiff_t(m_samplesRead));
        m_samplesRead = 0;
    }
    // Unread sound may now be below one second, so the worker can refill it.
    m_changed.notify_all();
    return count / kChannels;
}

bool CMovie::AtEnd() const {
    if (!m_decoder)
        return true;
    std::lock_guard lock(m_mutex);
    // True only after the audio flush and once every sample has been read.
    return m_audioEnded && m_samplesRead == m_samples.size();
}

} // namespace velmora
