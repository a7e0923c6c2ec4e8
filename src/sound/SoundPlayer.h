// CSoundPlayer: plays one sound on a mixer voice. A static player decodes the whole sound when it starts; a
// streaming one keeps a ring of two halves (one second each by default) and refills the half the output has just
// left, once per frame. Sounds are converted to the mix format on the way in.
#pragma once

#include "platform/AudioConverter.h"
#include "sound/ISoundPlayer.h"
#include "sound/Silence.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class CMixer;

class CSoundPlayer : public ISoundPlayer {
public:
    using CSilence = velmora::CSilence;
    using CClock = std::function<std::uint32_t()>;

    // Longest sound a static player holds; the rest of a longer one is not played.
    static constexpr std::uint32_t kMaxStaticSeconds = 600;

    CSoundPlayer(std::shared_ptr<CMixer> mixer, CClock clock);
    ~CSoundPlayer() override;
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;

    [[nodiscard]] bool Open(const std::shared_ptr<ISound>& sound, bool isStatic) override {
        return OpenBuffered(sound, isStatic, 1000);
    }
    void Close() override;
    void Update() override;
    [[nodiscard]] bool Play(bool loop) override;
    void Stop() override;
    int GetState() const override { return m_state; }
    std::uint32_t GetStartTime() const override { return m_startTime; }
    int GetVolume() const override { return m_volume; }
    int GetPan() const override { return m_pan; }
    CFinishCallback GetFinishCallback() const override { return m_finish; }
    void SetVolume(int volume) override;
    void SetPan(int pan) override;
    void SetFinishCallback(CFinishCallback callback) override { m_finish = std::move(callback); }
    void ClearFinishCallback() override { m_finish = nullptr; }
    [[nodiscard]] bool OpenBuffered(const std::shared_ptr<ISound>& sound, bool isStatic, int milliseconds) override;

    // Mix frames in one half of a streaming ring.
    std::uint64_t HalfFrames() const { return m_halfFrames; }

private:
    // Converted frames of the sound into out: up to `frames`, fewer when the sound ends without looping; -1 when
    // the sound can deliver nothing at all.
    std::int64_t Decode(std::int16_t* out, std::size_t frames, bool loop);
    // The same for a sound in the mix format, which needs no converter.
    std::int64_t DecodeDirect(std::int16_t* out, std::size_t frames, bool loop);
    // The whole sound, converted; true when it delivers nothing.
    [[nodiscard]] bool DecodeAll(std::vector<std::int16_t>& out);
    // Refills the next half of the ring; false when the player stopped instead.
    bool Refill();
    void PushGains();
    void ReleaseVoice();
    // Stops and then runs the finish callback; the player may be gone once the callback returns.
    void Finish();

    std::shared_ptr<CMixer> m_mixer;
    CClock m_clock;
    std::shared_ptr<ISound> m_sound;
    std::unique_ptr<IAudioConverter> m_converter; // null when the sound is in the mix format
    bool m_static = false;
    std::size_t m_chunkBytes = 0;
    std::uint64_t m_halfFrames = 0;
    int m_voice = -1;
    std::uint64_t m_written = 0;
    int m_state = kStopped;
    std::uint32_t m_startTime = 0;
    int m_volume = 1000;
    int m_pan = 0;
    CFinishCallback m_finish;
    int m_countdown = 0;
    std::vector<std::uint8_t> m_chunk;
};

} // namespace velmora
