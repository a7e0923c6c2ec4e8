// CSoundManager: the playing sounds of one kind (music, or effects and voices) by integer handle, with a master
// volume, gain factors per sound, fades and pans as tweens, muting and the finish callbacks.
#pragma once

#include "sound/ISoundPlayer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace velmora {

class CSoundLoaders;
class CSoundManagerSet;
class CTweenManager;
class ISound;

class CSoundManager {
public:
    // Gain and tween keys of a sound object.
    enum EKey : int {
        kKeyPan = -2,      // the pan tween (no gain)
        kKeyFade = -1,     // fade-in, fade-out and cross-fade envelope
        kKeyTagGain = 0,   // the gain the sound tags set
        kKeyEffectGain = 1 // the per-effect gain of the effect's s.segain variable
    };
    static constexpr int kUnity = 1000;

    class CSoundObject {
    public:
        CSoundObject(CSoundManager& manager, std::shared_ptr<ISoundPlayer> player, std::shared_ptr<ISound> sound)
            : m_manager(manager), m_player(std::move(player)), m_sound(std::move(sound)) {}
        // Cancels every running tween of the sound.
        ~CSoundObject();
        CSoundObject(const CSoundObject&) = delete;
        CSoundObject& operator=(const CSoundObject&) = delete;

        // The master volume times every gain, set on the player unless the manager is muted.
        void ApplyVolume();
        int Gain(int key) const;
        void CancelTween(int key);

        ISoundPlayer& Player() { return *m_player; }
        const std::shared_ptr<ISoundPlayer>& SharedPlayer() const { return m_player; }
        const ISound& Sound() const { return *m_sound; }

        std::map<int, int> m_gains;
        std::map<int, int> m_tweens;

    private:
        CSoundManager& m_manager;
        std::shared_ptr<ISoundPlayer> m_player;
        std::shared_ptr<ISound> m_sound;
    };

    // The manager joins `managers` until it is destroyed; it must be destroyed before `tweens`.
    CSoundManager(std::shared_ptr<ISoundPlayerFactory> players, std::shared_ptr<CSoundLoaders> loaders,
                  CTweenManager& tweens, std::shared_ptr<CSoundManagerSet> managers);
    virtual ~CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // Loads the sound and prepares a player (silent until Start); the new handle, or 0 on failure.
    int Play(const std::string& name, bool isStatic);
    // Starts output with a fade-in of `fade` ms; true when the handle is unknown or the sound cannot start.
    [[nodiscard]] bool Start(int handle, int fade, bool loop);
    // Stops and forgets the sound now (0 ms), or fades it out and stops it then.
    void Stop(int handle, int fade);
    void SetGain(int handle, int key, int gain, int ms);
    void SetPan(int handle, int pan, int ms);
    void SetMute(bool mute);
    bool IsMuted() const { return m_muted; }
    // The player's state: 0 stopped (also for unknown handles), 1 playing once, 2 looping.
    int IsPlaying(int handle) const;
    // The tag gain (1000 when never set); -1 for an unknown handle.
    int GetGain(int handle) const;
    int GetPan(int handle) const;
    // The clock when the sound started; 0 when it is stopped or unknown.
    std::uint32_t GetStartTime(int handle) const;
    // When a sound played once will have ended (start time plus its length); 0 when looping, stopped or unknown.
    std::uint32_t GetEndTime(int handle) const;
    void SetFinishCallback(int handle, ISoundPlayer::CFinishCallback callback);
    void ClearFinishCallback(int handle);
    void UpdateAll();
    void ApplyVolume();
    int GetMasterVolume() const { return m_masterVolume; }
    // Stores the master volume and, unless muted, applies it to every sound.
    void SetMasterVolume(int volume);
    // Forgets every sound whose player has stopped.
    void Reap();
    std::size_t Count() const { return m_objects.size(); }
    CSoundObject* Find(int handle) const;

private:
    // Tweens gain[key] linearly from its present value to `gain` over `ms`; `then` runs when it completes.
    void TweenGain(const std::shared_ptr<CSoundObject>& object, int key, int gain, int ms,
                   std::function<void()> then = nullptr);

    std::shared_ptr<ISoundPlayerFactory> m_players;
    std::shared_ptr<CSoundLoaders> m_loaders;
    CTweenManager& m_tweens;
    std::shared_ptr<CSoundManagerSet> m_managers;
    // Ordered by handle, so players update and finish in the order they were started.
    std::map<int, std::shared_ptr<CSoundObject>> m_objects;
    int m_nextHandle = 1;
    int m_masterVolume = kUnity;
    bool m_muted = false;
};

} // namespace velmora
