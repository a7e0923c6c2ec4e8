// CMixer: the voices every playing sound hands its PCM to (already in the mix format), summed with their gains
// into the output. The engine thread owns each voice's samples; the output's thread only reads them. Hand-over is
// lock-free: a voice becomes visible with a release store of its state and is freed only after the mixing thread
// has seen it retired, so the mixer never blocks and never allocates.
#pragma once

#include "platform/AudioSource.h"
#include "sound/SoundLaws.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace velmora {

class CMixer : public IAudioSource {
public:
    static constexpr int kVoices = 128;
    // How a voice runs through its samples.
    enum EMode : int {
        kOnce,   // from start to end, then it has ended
        kLoop,   // round and round
        kStream, // a ring refilled by the engine: plays up to what has been written, then waits for more
    };

    CMixer();
    CMixer(const CMixer&) = delete;
    CMixer& operator=(const CMixer&) = delete;

    // Engine thread. A free voice, or -1 when every voice is busy.
    int Acquire();
    // Starts an acquired voice on `samples` (stereo frames of the mix format). For a stream, `written` frames of the
    // ring are valid; other modes play all of them.
    void Start(int voice, std::vector<std::int16_t> samples, EMode mode, std::uint64_t written, CChannelGains gains);
    // The voice's samples, for refilling a stream's ring.
    std::int16_t* Samples(int voice) { return m_voices[voice].storage.data(); }
    // Frames written into a stream's ring since its start; the ring may be rewritten only behind Consumed.
    void SetWritten(int voice, std::uint64_t frames);
    void SetGains(int voice, CChannelGains gains);
    // Frames the output has taken from the voice since its start.
    std::uint64_t Consumed(int voice) const;
    // A once-through voice has played its last frame.
    bool Ended(int voice) const;
    // Stops the voice; it is freed once the mixing thread has let go of it.
    void Retire(int voice);
    // Frees retired voices the mixing thread no longer reads.
    void Collect();
    // Voices started and not yet retired.
    int ActiveVoices() const;

    // Output thread.
    void Render(std::int16_t* out, std::size_t frames) override;

private:
    enum EState : int { kFree, kReserved, kActive, kRetiring, kRetired };

    struct CVoice {
        std::atomic<int> state{kFree};
        // Set before the voice becomes active and not changed while it is.
        const std::int16_t* samples = nullptr;
        std::uint64_t frames = 0;
        EMode mode = kOnce;
        std::atomic<std::uint64_t> written{0};
        std::atomic<std::uint64_t> consumed{0};
        std::atomic<bool> ended{false};
        std::atomic<std::uint64_t> gains{0};
        // Engine thread only.
        std::vector<std::int16_t> storage;
    };

    static std::uint64_t Pack(CChannelGains gains);
    // Adds `count` frames of the voice from frame `from` (already wrapped into its buffer) to the accumulator.
    static void Accumulate(const CVoice& voice, std::uint64_t from, std::size_t count, std::int32_t* to,
                           std::int32_t left, std::int32_t right);
    void MixVoice(CVoice& voice, std::size_t frames);

    static constexpr std::size_t kBlockFrames = 1024;
    std::array<CVoice, kVoices> m_voices;
    std::vector<std::int32_t> m_accumulator;
};

} // namespace velmora
