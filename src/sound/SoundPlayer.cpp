// Static and streaming playback on a mixer voice.
#include "sound/SoundPlayer.h"

#include "platform/AudioFormat.h"
#include "sound/ISound.h"
#include "sound/Mixer.h"
#include "sound/SoundLaws.h"

#include <algorithm>
#include <string>

namespace velmora {

namespace {
// Decoding goes in pieces of about this many bytes, so a half of the ring needs little more than itself.
constexpr std::size_t kChunkTarget = 16384;
} // namespace

CSoundPlayer::CSoundPlayer(std::shared_ptr<CMixer> mixer, CClock clock)
    : m_mixer(std::move(mixer)), m_clock(std::move(clock)) {}

CSoundPlayer::~CSoundPlayer() {
    ReleaseVoice();
}

void CSoundPlayer::ReleaseVoice() {
    if (m_voice >= 0)
        m_mixer->Retire(m_voice);
    m_voice = -1;
}

bool CSoundPlayer::OpenBuffered(const std::shared_ptr<ISound>& sound, bool isStatic, int milliseconds) {
    Close();
    if (!sound || !m_mixer || milliseconds <= 0)
        return true;
    const CAudioFormat format{sound->GetSamplesPerSec(), sound->GetChannels(), sound->GetBitsPerSample()};
    // A sound already in the mix format is decoded straight into the voice's samples.
    if (!(format == kMixFormat)) {
        std::string error;
        m_converter = CreateAudioConverter(format, kMixFormat, error);
        if (!m_converter)
            return true;
    }
    const auto blockAlign = static_cast<std::size_t>(format.BlockAlign());
    const std::size_t chunkFrames = std::max<std::size_t>(1, kChunkTarget / blockAlign);
    m_chunkBytes = chunkFrames * blockAlign;
    m_chunk.resize(m_chunkBytes);
    m_halfFrames = static_cast<std::uint64_t>(kMixFormat.rate) * static_cast<std::uint64_t>(milliseconds) / 1000;
    if (m_halfFrames == 0) {
        Close();
        return true;
    }
    m_sound = sound;
    m_static = isStatic;
    return false;
}

void CSoundPlayer::Close() {
    ReleaseVoice();
    m_sound.reset();
    m_converter.reset();
    m_chunk = {};
    m_static = false;
    m_chunkBytes = 0;
    m_halfFrames = 0;
    m_written = 0;
    m_state = kStopped;
    m_startTime = 0;
    m_countdown = 0;
}

std::int64_t CSoundPlayer::DecodeDirect(std::int16_t* out, std::size_t frames, bool loop) {
    std::size_t got = 0;
    bool delivered = false;
    bool justRewound = false;
    while (got < frames) {
        const std::size_t wanted = (frames - got) * kMixFrameBytes;
        const std::int64_t read = m_sound->Read(out + got * 2, wanted);
        if (read < 0 && !delivered && got == 0)
            return -1;
        if (read > 0) {
            delivered = true;
            got += static_cast<std::size_t>(read) / kMixFrameBytes;
        }
        if (read == static_cast<std::int64_t>(wanted))
            break;
        if (loop && !(justRewound && read <= 0)) {
            m_sound->Rewind();
            justRewound = true;
            continue;
        }
        break;
    }
    return static_cast<std::int64_t>(got);
}

std::int64_t CSoundPlayer::Decode(std::int16_t* out, std::size_t frames, bool loop) {
    if (!m_converter)
        return DecodeDirect(out, frames, loop);
    std::size_t got = 0;
    bool ended = false;
    bool delivered = false;
    bool justRewound = false;
    for (;;) {
        const std::size_t ready = std::min(m_converter->Available() / kMixFrameBytes, frames - got);
        if (ready > 0)
            got += m_converter->Get(out + got * 2, ready * kMixFrameBytes) / kMixFrameBytes;
        if (got == frames || ended)
            break;
        const std::int64_t read = m_sound->Read(m_chunk.data(), m_chunkBytes);
        if (read < 0 && !delivered && got == 0)
            return -1;
        if (read > 0) {
            delivered = true;
            if (m_converter->Put(m_chunk.data(), static_cast<std::size_t>(read)))
                return -1;
        }
        if (read == static_cast<std::int64_t>(m_chunkBytes)) {
            justRewound = false;
            continue;
        }
        // The sound has ended. A loop reads on from its loop start, unless even that gives nothing.
        if (loop && !(justRewound && read <= 0)) {
            m_sound->Rewind();
            justRewound = true;
            continue;
        }
        // What the resampler held back comes out now.
        (void)m_converter->Flush();
        ended = true;
    }
    return static_cast<std::int64_t>(got);
}

bool CSoundPlayer::DecodeAll(std::vector<std::int16_t>& out) {
    const std::uint64_t limit = static_cast<std::uint64_t>(kMixFormat.rate) * kMaxStaticSeconds;
    std::uint64_t frames = 0;
    for (;;) {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(m_halfFrames, limit - frames));
        out.resize((frames + piece) * 2);
        const std::int64_t got = Decode(out.data() + frames * 2, piece, false);
        if (got < 0)
            return true;
        frames += static_cast<std::uint64_t>(got);
        if (static_cast<std::size_t>(got) < piece || frames >= limit)
            break;
    }
    out.resize(frames * 2);
    return frames == 0;
}

bool CSoundPlayer::Play(bool loop) {
    if (!m_sound)
        return true;
    if (m_state != kStopped)
        return false;
    m_voice = m_mixer->Acquire();
    if (m_voice < 0) {
        Close();
        return true;
    }
    m_sound->Rewind();
    if (m_converter)
        m_converter->Clear();
    m_countdown = 0;
    const CChannelGains gains = ChannelGains(VolumeToAttenuation(m_volume), PanToAttenuation(m_pan));
    if (m_static) {
        std::vector<std::int16_t> samples;
        if (DecodeAll(samples)) {
            Close();
            return true;
        }
        m_mixer->Start(m_voice, std::move(samples), loop ? CMixer::kLoop : CMixer::kOnce, 0, gains);
    } else {
        std::vector<std::int16_t> ring(static_cast<std::size_t>(m_halfFrames) * 4);
        const std::int64_t got = Decode(ring.data(), static_cast<std::size_t>(m_halfFrames), loop);
        if (got <= 0) {
            Close();
            return true;
        }
        // The rest of the half is already silence; a sound that ends in its first half counts down from here.
        if (static_cast<std::uint64_t>(got) < m_halfFrames && !loop)
            m_countdown = 2;
        m_written = m_halfFrames;
        m_mixer->Start(m_voice, std::move(ring), CMixer::kStream, m_written, gains);
    }
    m_state = loop ? kPlayingLoop : kPlayingOnce;
    m_startTime = m_clock ? m_clock() : 0;
    return false;
}

void CSoundPlayer::Stop() {
    ReleaseVoice();
    m_state = kStopped;
    m_startTime = 0;
    m_countdown = 0;
    m_written = 0;
}

void CSoundPlayer::Finish() {
    Stop();
    // A copy: the callback may run a script that replaces or destroys this player.
    const CFinishCallback callback = m_finish;
    if (callback)
        callback();
}

bool CSoundPlayer::Refill() {
    std::int16_t* ring = m_mixer->Samples(m_voice);
    std::int16_t* half = ring + (m_written % (m_halfFrames * 2)) * 2;
    const auto halfFrames = static_cast<std::size_t>(m_halfFrames);
    if (m_countdown > 0) {
        // The end has been read: the last data and one half of silence play out before the player stops.
        if (--m_countdown == 0) {
            Finish();
            return false;
        }
        std::fill_n(half, halfFrames * 2, std::int16_t(0));
    } else {
        const std::int64_t got = Decode(half, halfFrames, m_state == kPlayingLoop);
        if (got < 0) {
            // Nothing can be decoded any more (the decoder could not be reopened): the sound counts as finished,
            // without a callback, like a failed device.
            Close();
            return false;
        }
        const auto delivered = static_cast<std::size_t>(got);
        std::fill(half + delivered * 2, half + halfFrames * 2, std::int16_t(0));
        if (delivered < halfFrames && m_state == kPlayingOnce)
            m_countdown = 2;
    }
    m_written += m_halfFrames;
    m_mixer->SetWritten(m_voice, m_written);
    return true;
}

void CSoundPlayer::Update() {
    if (m_state == kStopped || m_voice < 0)
        return;
    if (m_static) {
        if (m_state == kPlayingOnce && m_mixer->Ended(m_voice))
            Finish();
        return;
    }
    // The half written last is the one the output plays once it has passed the other: refill as soon as it has.
    if (m_mixer->Consumed(m_voice) + m_halfFrames >= m_written)
        (void)Refill();
}

void CSoundPlayer::PushGains() {
    if (m_voice >= 0)
        m_mixer->SetGains(m_voice, ChannelGains(VolumeToAttenuation(m_volume), PanToAttenuation(m_pan)));
}

void CSoundPlayer::SetVolume(int volume) {
    m_volume = volume;
    PushGains();
}

void CSoundPlayer::SetPan(int pan) {
    m_pan = pan;
    PushGains();
}

} // namespace velmora
