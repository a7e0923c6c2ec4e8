// Sound objects, their gains and tweens, and the manager's table of them.
#include "sound/SoundManager.h"

#include "display/Tween.h"
#include "display/TweenManager.h"
#include "sound/ISound.h"
#include "sound/SoundLoaders.h"
#include "sound/SoundManagerSet.h"

#include <cmath>
#include <vector>

namespace velmora {

// Tweens still registered for this object are stopped so none outlives it in the tween manager.
CSoundManager::CSoundObject::~CSoundObject() {
    for (const auto& [key, id] : m_tweens)
        m_manager.m_tweens.Stop(id);
}

// An unset key counts as kUnity, so it leaves the product in ApplyVolume unchanged.
int CSoundManager::CSoundObject::Gain(int key) const {
    const auto it = m_gains.find(key);
    return it == m_gains.end() ? kUnity : it->second;
}

void CSoundManager::CSoundObject::CancelTween(int key) {
    const auto it = m_tweens.find(key);
    if (it == m_tweens.end())
        return;
    m_manager.m_tweens.Stop(it->second);
    m_tweens.erase(it);
}

// While muted the player stays at 0, but m_gains keeps changing. Example: master 1000, tag gain
// 500 and fade 500 give 1000 * 0.5 * 0.5 = 250.
void CSoundManager::CSoundObject::ApplyVolume() {
    if (m_manager.m_muted)
        return;
    // Single precision, gains in key order, rounded half up: keep as it is so volumes land where scripts expect.
    float volume = static_cast<float>(m_manager.m_masterVolume);
    for (const auto& [key, gain] : m_gains)
        volume *= static_cast<float>(gain) / 1000.0f;
    m_player->SetVolume(static_cast<int>(std::floor(volume + 0.5f)));
}

// Joining the shared set lets a Play on any manager in it reap this manager's finished sounds too.
CSoundManager::CSoundManager(std::shared_ptr<ISoundPlayerFactory> players, std::shared_ptr<CSoundLoaders> loaders,
                             CTweenManager& tweens, std::shared_ptr<CSoundManagerSet> managers)
    : m_players(std::move(players)), m_loaders(std::move(loaders)), m_tweens(tweens), m_managers(std::move(managers)) {
    if (m_managers)
        m_managers->Add(this);
}

CSoundManager::~CSoundManager() {
    if (m_managers)
        m_managers->Remove(this);
    // Objects are destroyed here, after leaving the set, so each one stops its tweens through
    // m_manager while the manager is still whole.
    m_objects.clear();
}

CSoundManager::CSoundObject* CSoundManager::Find(int handle) const {
    const auto it = m_objects.find(handle);
    return it == m_objects.end() ? nullptr : it->second.get();
}

void CSoundManager::Reap() {
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (it->second->Player().GetState() == ISoundPlayer::kStopped)
            it = m_objects.erase(it);
        else
            ++it;
    }
}

// Reaping every manager in the set, or this one alone, frees finished sounds before a new one is
// loaded.
int CSoundManager::Play(const std::string& name, bool isStatic) {
    if (m_managers) {
        for (CSoundManager* manager : m_managers->Managers())
            manager->Reap();
    } else {
        Reap();
    }
    std::shared_ptr<ISound> sound;
    // The loader and the player's Open both return true on failure; 0 is the failure handle
    // callers test for.
    if (!m_loaders || m_loaders->Load(sound, name))
        return 0;
    std::shared_ptr<ISoundPlayer> player = m_players ? m_players->Create() : nullptr;
    if (!player || player->Open(sound, isStatic))
        return 0;
    const int handle = m_nextHandle++;
    m_objects[handle] = std::make_shared<CSoundObject>(*this, std::move(player), std::move(sound));
    return handle;
}

// The tween holds only a weak pointer, so an object erased mid-tween is not kept alive and later
// steps do nothing; it starts from the key's current gain, and its id replaces the key's entry so
// CancelTween and the destructor can stop it.
void CSoundManager::TweenGain(const std::shared_ptr<CSoundObject>& object, int key, int gain, int ms,
                              std::function<void()> then) {
    const std::weak_ptr<CSoundObject> weak = object;
    auto tween = std::make_shared<TTween<int>>(
        [weak, key](int value) {
            if (const auto target = weak.lock()) {
                target->m_gains[key] = value;
                target->ApplyVolume();
            }
        },
        object->Gain(key), gain, ms);
    if (then)
        tween->SetEndHandler(std::move(then));
    object->m_tweens[key] = m_tweens.Register(tween);
}

bool CSoundManager::Start(int handle, int fade, bool loop) {
    const auto it = m_objects.find(handle);
    if (it == m_objects.end())
        return true;
    const std::shared_ptr<CSoundObject>& object = it->second;
    object->CancelTween(kKeyFade);
    // With a fade, the fade gain drops to 0 and is applied before Play so the first samples are
    // silent, then rises to unity.
    if (fade > 0) {
        object->m_gains[kKeyFade] = 0;
        object->ApplyVolume();
        TweenGain(object, kKeyFade, kUnity, fade);
    } else {
        object->ApplyVolume();
    }
    return object->Player().Play(loop);
}

void CSoundManager::Stop(int handle, int fade) {
    const auto it = m_objects.find(handle);
    if (it == m_objects.end())
        return;
    const std::shared_ptr<CSoundObject> object = it->second;
    object->CancelTween(kKeyFade);
    // Without a fade the entry is erased; the object dies with the local copy, and its destructor
    // stops its remaining tweens.
    if (fade <= 0) {
        m_objects.erase(it);
        return;
    }
    // The sound stays in the table, stopped, until the next Play reaps it.
    const std::weak_ptr<ISoundPlayer> player = object->SharedPlayer();
    // The fade ends at 0 and its end handler stops the player, held weakly so the tween does not
    // keep it alive.
    TweenGain(object, kKeyFade, 0, fade, [player] {
        if (const auto target = player.lock())
            target->Stop();
    });
}

void CSoundManager::SetGain(int handle, int key, int gain, int ms) {
    const auto it = m_objects.find(handle);
    if (it == m_objects.end())
        return;
    const std::shared_ptr<CSoundObject>& object = it->second;
    // Cancelling first keeps a running tween on the same key from overwriting the new value at its
    // next step.
    object->CancelTween(key);
    if (ms <= 0) {
        object->m_gains[key] = gain;
        object->ApplyVolume();
        return;
    }
    TweenGain(object, key, gain, ms);
}

void CSoundManager::SetPan(int handle, int pan, int ms) {
    const auto it = m_objects.find(handle);
    if (it == m_objects.end())
        return;
    const std::shared_ptr<CSoundObject>& object = it->second;
    object->CancelTween(kKeyPan);
    if (ms <= 0) {
        // Pan goes straight to the player and is never kept in m_gains, so ApplyVolume does not
        // touch it.
        object->Player().SetPan(pan);
        return;
    }
    const std::weak_ptr<ISoundPlayer> player = object->SharedPlayer();
    auto tween = std::make_shared<TTween<int>>(
        [player](int value) {
            if (const auto target = player.lock())
                target->SetPan(value);
        },
        object->Player().GetPan(), pan, ms);
    object->m_tweens[kKeyPan] = m_tweens.Register(tween);
}

void CSoundManager::SetMute(bool mute) {
    // Muting zeroes each player directly and ApplyVolume then returns early, so gain changes still
    // land in m_gains while silent; unmuting recomputes every volume from them.
    if (mute) {
        for (const auto& [handle, object] : m_objects)
            object->Player().SetVolume(0);
        m_muted = true;
        return;
    }
    m_muted = false;
    ApplyVolume();
}

int CSoundManager::IsPlaying(int handle) const {
    const CSoundObject* object = Find(handle);
    return object ? object->SharedPlayer()->GetState() : 0;
}

int CSoundManager::GetGain(int handle) const {
    const CSoundObject* object = Find(handle);
    // -1 for an unknown handle, since 0 is a valid gain.
    return object ? object->Gain(kKeyTagGain) : -1;
}

int CSoundManager::GetPan(int handle) const {
    const CSoundObject* object = Find(handle);
    return object ? object->SharedPlayer()->GetPan() : 0;
}

std::uint32_t CSoundManager::GetStartTime(int handle) const {
    const CSoundObject* object = Find(handle);
    return object ? object->SharedPlayer()->GetStartTime() : 0;
}

std::uint32_t CSoundManager::GetEndTime(int handle) const {
    const CSoundObject* object = Find(handle);
    // Only a sound playing once has an end; looping or stopped sounds give 0.
    if (!object || object->SharedPlayer()->GetState() != ISoundPlayer::kPlayingOnce)
        return 0;
    const ISound& sound = object->Sound();
    // Example: 44100 Hz, 2 channels and 16 bits make 176400 bytes per second, so 352800 bytes end
    // 2000 ms after the start time.
    const auto bytesPerSecond = static_cast<std::uint64_t>(sound.GetSamplesPerSec()) *
                                static_cast<std::uint64_t>(sound.GetChannels() * (sound.GetBitsPerSample() / 8));
    if (bytesPerSecond == 0)
        return 0;
    // Played once, an intro is followed by its loop part one time.
    const std::uint64_t bytes = sound.GetLength() + sound.GetLoopPartLength();
    return object->SharedPlayer()->GetStartTime() + static_cast<std::uint32_t>(bytes * 1000 / bytesPerSecond);
}

void CSoundManager::SetFinishCallback(int handle, ISoundPlayer::CFinishCallback callback) {
    if (CSoundObject* object = Find(handle))
        object->Player().SetFinishCallback(std::move(callback));
}

void CSoundManager::ClearFinishCallback(int handle) {
    if (CSoundObject* object = Find(handle))
        object->Player().ClearFinishCallback();
}

void CSoundManager::UpdateAll() {
    // A finish callback may run a script that starts or stops sounds, so the players are gathered first.
    std::vector<std::shared_ptr<ISoundPlayer>> players;
    players.reserve(m_objects.size());
    for (const auto& [handle, object] : m_objects)
        players.push_back(object->SharedPlayer());
    // Sounds a callback starts are updated only at the next call; ones it erases are still updated
    // once, kept alive by the copied pointer.
    for (const auto& player : players)
        player->Update();
}

void CSoundManager::ApplyVolume() {
    for (const auto& [handle, object] : m_objects)
        object->ApplyVolume();
}

void CSoundManager::SetMasterVolume(int volume) {
    // Stored even while muted, so the new level takes effect at unmute.
    m_masterVolume = volume;
    if (!m_muted)
        ApplyVolume();
}

} // namespace velmora
