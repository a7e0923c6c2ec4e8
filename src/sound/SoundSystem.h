// CSoundSystem: everything the engine plays sound with: the loader chain, the mixer that the audio output pulls,
// the player factory, and the music and effect managers, with the per-frame work, the volume pass, muting, the
// finish handlers and the queries of waits and get_sound_info.
#pragma once

#include "sound/BgmManager.h"
#include "sound/SeManager.h"
#include "sound/SoundPlayer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace velmora {

class CFileFactory;
class CMixer;
class CSoundLoaders;
class CSoundManagerSet;
class CTweenManager;
class IAudioSource;

// Fields of get_sound_info, each written as the variable name + "." + key: integers, and the ids as text.
using CSoundInfoValue = std::variant<long long, std::string>;
using CSoundInfo = std::vector<std::pair<std::string, CSoundInfoValue>>;

class CSoundSystem {
public:
    // Sounds are read through `files` (the engine's pack files when null); `clock` is the engine clock that start
    // times are taken from. Must be destroyed before `tweens`.
    CSoundSystem(std::shared_ptr<CFileFactory> files, CTweenManager& tweens, CSoundPlayer::CClock clock);
    ~CSoundSystem();
    CSoundSystem(const CSoundSystem&) = delete;
    CSoundSystem& operator=(const CSoundSystem&) = delete;

    // What the audio output pulls.
    IAudioSource& Output();
    CMixer& Mixer() { return *m_mixer; }
    // For players made outside the managers (a movie's sound).
    const std::shared_ptr<CMixer>& SharedMixer() const { return m_mixer; }
    CSoundLoaders& Loaders() { return *m_loaders; }
    CBgmManager& Bgm() { return *m_bgm; }
    CSeManager& Se() { return *m_se; }

    // Each frame: music players, then effect players (refills, ends, finish handlers).
    void Update();
    // Each frame after Update: the master volumes from s.bgmvol and s.sevol and each effect's s.segain.
    void ApplyVolumes(int bgmVolume, int seVolume, const CSeManager::CGainLookup& effectGains);
    // Avoid mode silences everything and restores it.
    void SetMute(bool mute);
    // Fresh managers (engine reset); every sound stops.
    void Recreate();

    // setonsoundfinish and delonsoundfinish: the handler of the effect `id`, or of the current music when `id` is
    // empty; a null handler removes it. True when the id names no sound.
    [[nodiscard]] bool SetFinishHandler(const std::string& id, ISoundPlayer::CFinishCallback handler);

    // wait se= and the auto-mode channels: effect channels by id.
    bool HasChannel(const std::string& id) const { return m_se->HasId(id); }
    int ChannelHandle(const std::string& id) const { return m_se->Handle(id); }
    std::uint32_t ChannelEndTime(const std::string& id) const { return m_se->GetEndTime(m_se->Handle(id)); }
    bool IsHandlePlaying(int handle) const { return m_se->IsPlaying(handle) != 0; }
    bool IsChannelPlaying(const std::string& id) const { return m_se->IsPlaying(m_se->Handle(id)) != 0; }

    // get_sound_info: one effect's playing, gain and pan (only playing = 0 for an unknown id); without an id, the
    // music's three fields, "size" and each effect as index, index.playing, index.gain, index.pan.
    CSoundInfo GetSoundInfo(const std::optional<std::string>& id) const;

private:
    void MakeManagers();

    CTweenManager& m_tweens;
    std::shared_ptr<CMixer> m_mixer;
    std::shared_ptr<CSoundLoaders> m_loaders;
    std::shared_ptr<ISoundPlayerFactory> m_players;
    std::shared_ptr<CSoundManagerSet> m_managers;
    std::unique_ptr<CBgmManager> m_bgm;
    std::unique_ptr<CSeManager> m_se;
    bool m_muted = false;
};

} // namespace velmora
