// A sound player: one sound bound to one mixer voice, held whole (static) or streamed through a ring of two
// halves, with volume, pan and a finish callback.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace velmora {

class ISound;

class ISoundPlayer {
public:
    using CFinishCallback = std::function<void()>;
    enum EState : int { kStopped = 0, kPlayingOnce = 1, kPlayingLoop = 2 };

    // Keep the operations in this order. Destroying a player never calls its finish callback.
    virtual ~ISoundPlayer() = default;
    // OpenBuffered with half buffers of 1000 ms. True on failure.
    [[nodiscard]] virtual bool Open(const std::shared_ptr<ISound>& sound, bool isStatic) = 0;
    // Releases the voice and the sound; volume and pan keep their values.
    virtual void Close() = 0;
    // Every frame: refills a streaming ring, or notices that a static sound has ended.
    virtual void Update() = 0;
    // Decodes the start of the sound and starts output; true on failure.
    [[nodiscard]] virtual bool Play(bool loop) = 0;
    // Stops output; the next Play starts from the beginning.
    virtual void Stop() = 0;
    virtual int GetState() const = 0;
    // The clock at the last Play, 0 when stopped.
    virtual std::uint32_t GetStartTime() const = 0;
    virtual int GetVolume() const = 0;
    virtual int GetPan() const = 0;
    virtual CFinishCallback GetFinishCallback() const = 0;
    // 0..1000.
    virtual void SetVolume(int volume) = 0;
    // -1000 (left) .. 1000 (right).
    virtual void SetPan(int pan) = 0;
    virtual void SetFinishCallback(CFinishCallback callback) = 0;
    virtual void ClearFinishCallback() = 0;
    // Prepares the player for `sound`: static holds the whole sound, otherwise two halves of `milliseconds` each.
    [[nodiscard]] virtual bool OpenBuffered(const std::shared_ptr<ISound>& sound, bool isStatic, int milliseconds) = 0;
};

class ISoundPlayerFactory {
public:
    virtual ~ISoundPlayerFactory() = default;
    virtual std::shared_ptr<ISoundPlayer> Create() = 0;
};

} // namespace velmora
