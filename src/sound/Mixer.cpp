// Voice hand-over and mixing.
#include "sound/Mixer.h"

#include <algorithm>

namespace velmora {

CMixer::CMixer() : m_accumulator(kBlockFrames * 2) {}

// Left gain in the low 32 bits and right in the high 32, so one atomic store changes both and
// MixVoice never pairs a new left with an old right.
std::uint64_t CMixer::Pack(CChannelGains gains) {
    return static_cast<std::uint32_t>(gains.left) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(gains.right))
                                                        << 32;
}

// Collect runs first so voices the mixing thread has let go of can be reused; kReserved keeps the
// index from being handed out twice before Start, and Render ignores it.
int CMixer::Acquire() {
    Collect();
    for (int i = 0; i < kVoices; ++i) {
        if (m_voices[i].state.load(std::memory_order_relaxed) == kFree) {
            m_voices[i].state.store(kReserved, std::memory_order_relaxed);
            return i;
        }
    }
    return -1;
}

void CMixer::Start(int index, std::vector<std::int16_t> samples, EMode mode, std::uint64_t written,
                   CChannelGains gains) {
    CVoice& voice = m_voices[index];
    voice.storage = std::move(samples);
    voice.samples = voice.storage.data();
    voice.frames = voice.storage.size() / 2;
    // An empty buffer is forced to kOnce, since MixVoice wraps with position % frames; with a
    // limit of 0 its loop never runs and the voice ends in its first block.
    voice.mode = voice.frames == 0 ? kOnce : mode;
    voice.written.store(mode == kStream ? written : voice.frames, std::memory_order_relaxed);
    voice.consumed.store(0, std::memory_order_relaxed);
    voice.ended.store(false, std::memory_order_relaxed);
    voice.gains.store(Pack(gains), std::memory_order_relaxed);
    // This release store publishes every field set above to Render's acquire load of the state.
    voice.state.store(kActive, std::memory_order_release);
}

// Pairs with MixVoice's acquire load, so ring samples written before this call are visible before
// those frames are mixed.
void CMixer::SetWritten(int voice, std::uint64_t frames) {
    m_voices[voice].written.store(frames, std::memory_order_release);
}

void CMixer::SetGains(int voice, CChannelGains gains) {
    m_voices[voice].gains.store(Pack(gains), std::memory_order_relaxed);
}

std::uint64_t CMixer::Consumed(int voice) const {
    return m_voices[voice].consumed.load(std::memory_order_acquire);
}

bool CMixer::Ended(int voice) const {
    return m_voices[voice].ended.load(std::memory_order_acquire);
}

// A reserved voice was never seen by the mixer and is freed at once; an active one waits in
// kRetiring until Render marks it kRetired; other states are left alone.
void CMixer::Retire(int index) {
    CVoice& voice = m_voices[index];
    const int state = voice.state.load(std::memory_order_relaxed);
    if (state == kReserved)
        voice.state.store(kFree, std::memory_order_relaxed);
    else if (state == kActive)
        voice.state.store(kRetiring, std::memory_order_release);
}

// Pairs with Render's release of kRetired, so the mixer's last reads of the samples come before
// they are freed.
void CMixer::Collect() {
    for (CVoice& voice : m_voices) {
        if (voice.state.load(std::memory_order_acquire) != kRetired)
            continue;
        voice.storage = {};
        voice.samples = nullptr;
        voice.frames = 0;
        voice.state.store(kFree, std::memory_order_relaxed);
    }
}

int CMixer::ActiveVoices() const {
    int count = 0;
    for (const CVoice& voice : m_voices)
        count += voice.state.load(std::memory_order_relaxed) == kActive;
    return count;
}

void CMixer::Accumulate(const CVoice& voice, std::uint64_t from, std::size_t count, std::int32_t* to, std::int32_t left,
                        std::int32_t right) {
    const std::int16_t* in = voice.samples + from * 2;
    // Each product fits 32 bits (|sample| <= 2^15, gain <= 2^16); the shift floors the same way everywhere.
    for (std::size_t i = 0; i < count; ++i) {
        // Example: sample 1000 at half gain 32768 adds 32768000 >> 16 = 500; sample -1 adds -1,
        // not 0.
        to[i * 2] += (in[i * 2] * left) >> 16;
        to[i * 2 + 1] += (in[i * 2 + 1] * right) >> 16;
    }
}

// A loop has no limit, a once voice stops at its length, a stream at what has been written. Each
// run ends at the block's end, the wrap point or the limit: 1000 frames, position 900 and a
// 1024-frame block mix 100 frames from 900, then 924 from 0.
void CMixer::MixVoice(CVoice& voice, std::size_t frames) {
    const std::uint64_t packed = voice.gains.load(std::memory_order_relaxed);
    const auto left = static_cast<std::int32_t>(static_cast<std::uint32_t>(packed));
    const auto right = static_cast<std::int32_t>(static_cast<std::uint32_t>(packed >> 32));
    std::uint64_t position = voice.consumed.load(std::memory_order_relaxed);
    std::uint64_t limit = UINT64_MAX;
    if (voice.mode == kOnce)
        limit = voice.frames;
    else if (voice.mode == kStream)
        limit = voice.written.load(std::memory_order_acquire);
    std::size_t done = 0;
    while (done < frames && position < limit) {
        const std::uint64_t at = position % voice.frames;
        const std::uint64_t run = std::min<std::uint64_t>({frames - done, voice.frames - at, limit - position});
        // Silent gains skip the arithmetic but still advance the position, so the voice keeps
        // time.
        if (left != 0 || right != 0)
            Accumulate(voice, at, static_cast<std::size_t>(run), m_accumulator.data() + done * 2, left, right);
        done += static_cast<std::size_t>(run);
        position += run;
    }
    voice.consumed.store(position, std::memory_order_release);
    if (voice.mode == kOnce && position >= voice.frames)
        voice.ended.store(true, std::memory_order_release);
}

void CMixer::Render(std::int16_t* out, std::size_t frames) {
    while (frames > 0) {
        const std::size_t block = std::min(frames, kBlockFrames);
        std::fill_n(m_accumulator.begin(), block * 2, 0);
        for (CVoice& voice : m_voices) {
            const int state = voice.state.load(std::memory_order_acquire);
            // A retiring voice is not mixed; kRetired tells Collect this thread is done with its
            // samples.
            if (state == kRetiring)
                voice.state.store(kRetired, std::memory_order_release);
            else if (state == kActive)
                MixVoice(voice, block);
        }
        for (std::size_t i = 0; i < block * 2; ++i)
            out[i] = static_cast<std::int16_t>(std::clamp(m_accumulator[i], -32768, 32767));
        out += block * 2;
        frames -= block;
    }
}

} // namespace velmora
