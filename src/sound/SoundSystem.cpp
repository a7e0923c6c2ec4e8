// The engine's sound services.
#include "sound/SoundSystem.h"

#include "sound/Mixer.h"
#include "sound/SoundLoaders.h"
#include "sound/SoundManagerSet.h"
#include "sound/SoundPlayerFactory.h"

namespace velmora {

// m_players is built from m_mixer in the initializer list; this works only because m_mixer is
// declared before m_players, so reordering the members would hand the factory an unconstructed
// mixer.
CSoundSystem::CSoundSystem(std::shared_ptr<CFileFactory> files, CTweenManager& tweens, CSoundPlayer::CClock clock)
    : m_tweens(tweens), m_mixer(std::make_shared<CMixer>()), m_loaders(CSoundLoaders::MakeDefault(std::move(files))),
      m_players(std::make_shared<CSoundPlayerFactory>(m_mixer, std::move(clock))),
      m_managers(std::make_shared<CSoundManagerSet>()) {
    MakeManagers();
}

CSoundSystem::~CSoundSystem() = default;

IAudioSource& CSoundSystem::Output() {
    return *m_mixer;
}

void CSoundSystem::MakeManagers() {
    // The old managers go first, so their sounds stop before the new ones exist.
    m_bgm.reset();
    m_se.reset();
    // Both managers share the one player factory, loader chain, tween manager and manager set, so
    // starting a sound on either reaps both.
    m_bgm = std::make_unique<CBgmManager>(m_players, m_loaders, m_tweens, m_managers);
    m_se = std::make_unique<CSeManager>(m_players, m_loaders, m_tweens, m_managers);
    // A reset while muted keeps the new managers muted too; m_muted is the only record of it.
    if (m_muted) {
        m_bgm->SetMute(true);
        m_se->SetMute(true);
    }
}

void CSoundSystem::Recreate() {
    // Fresh managers start at full master volume; the next volume pass brings them to the variables.
    MakeManagers();
}

void CSoundSystem::Update() {
    m_bgm->UpdateAll();
    m_se->UpdateAll();
}

void CSoundSystem::ApplyVolumes(int bgmVolume, int seVolume, const CSeManager::CGainLookup& effectGains) {
    // SetMasterVolume reapplies the volume to every sound, so it runs only when the value has
    // changed; this pass runs every frame.
    if (m_bgm->GetMasterVolume() != bgmVolume)
        m_bgm->SetMasterVolume(bgmVolume);
    if (m_se->GetMasterVolume() != seVolume)
        m_se->SetMasterVolume(seVolume);
    m_se->ApplyEffectGains(effectGains);
}

void CSoundSystem::SetMute(bool mute) {
    m_muted = mute;
    m_bgm->SetMute(mute);
    m_se->SetMute(mute);
}

bool CSoundSystem::SetFinishHandler(const std::string& id, ISoundPlayer::CFinishCallback handler) {
    // The cast gives both branches of the conditional the common type CSoundManager&.
    CSoundManager& manager = id.empty() ? static_cast<CSoundManager&>(*m_bgm) : *m_se;
    const int handle = id.empty() ? m_bgm->Current() : m_se->Handle(id);
    // When the handle that was looked up names no sound, nothing is set or cleared and true
    // reports it.
    if (!manager.Find(handle))
        return true;
    if (handler)
        manager.SetFinishCallback(handle, std::move(handler));
    else
        manager.ClearFinishCallback(handle);
    return false;
}

CSoundInfo CSoundSystem::GetSoundInfo(const std::optional<std::string>& id) const {
    CSoundInfo info;
    const auto fields = [&info](const CSoundManager& manager, int handle, const std::string& prefix) {
        info.emplace_back(prefix + "playing", manager.IsPlaying(handle));
        info.emplace_back(prefix + "gain", manager.GetGain(handle));
        info.emplace_back(prefix + "pan", manager.GetPan(handle));
    };
    if (id) {
        if (!m_se->HasId(*id))
            info.emplace_back("playing", 0LL);
        else
            fields(*m_se, m_se->Handle(*id), "");
        return info;
    }
    fields(*m_bgm, m_bgm->Current(), "");
    info.emplace_back("size", static_cast<long long>(m_se->Ids().size()));
    long long index = 0;
    // Effects are numbered in the order Ids() iterates. With ids "a" and "b", the entries after
    // size = 2 are 0 = "a", then 0.playing, 0.gain and 0.pan, then 1 = "b" and its three.
    for (const auto& [effect, handle] : m_se->Ids()) {
        const std::string key = std::to_string(index++);
        info.emplace_back(key, effect);
        fields(*m_se, handle, key + ".");
    }
    return info;
}

} // namespace velmora
