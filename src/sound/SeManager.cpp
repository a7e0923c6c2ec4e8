// The effect tags' operations and the effect gains of the volume pass.
#include "sound/SeManager.h"

#include "sound/SoundMessages.h"
#include "sound/SoundReporter.h"

namespace velmora {

int CSeManager::Handle(const std::string& id) const {
    const auto it = m_ids.find(id);
    return it == m_ids.end() ? 0 : it->second;
}

CSeManager::EPlayResult CSeManager::PlayEffect(const std::string& id, const CSoundStartParams& params, bool skip,
                                               std::optional<int> effectGain, ISoundReporter& reporter) {
    // Stopping with no fade removes the old sound at once; the id keeps pointing at that handle
    // until a new one is recorded below.
    if (const auto it = m_ids.find(id); it != m_ids.end())
        Stop(it->second, 0);
    if (skip)
        return EPlayResult::kSkipped;
    const int handle = Play(params.file, !params.loop);
    if (handle == 0) {
        reporter.Report(soundmsg::kFileNotFound);
        return EPlayResult::kFailed;
    }
    // Recorded only once Play succeeded, so a failed or skipped play adds no new handle.
    m_ids[id] = handle;
    // Gains and pan are set before Start, whose ApplyVolume then includes them from the first
    // sample.
    if (params.gain)
        SetGain(handle, kKeyTagGain, *params.gain, 0);
    if (params.pan)
        SetPan(handle, *params.pan, 0);
    if (effectGain)
        SetGain(handle, kKeyEffectGain, *effectGain, 0);
    (void)Start(handle, params.time, params.loop);
    return EPlayResult::kPlayed;
}

void CSeManager::FadeOutEffect(const std::string& id, int time) {
    if (const auto it = m_ids.find(id); it != m_ids.end())
        Stop(it->second, time);
}

void CSeManager::FadeEffect(const std::string& id, int gain, int time) {
    if (const auto it = m_ids.find(id); it != m_ids.end())
        SetGain(it->second, kKeyTagGain, gain, time);
}

void CSeManager::PanEffect(const std::string& id, int pan, int time) {
    if (const auto it = m_ids.find(id); it != m_ids.end())
        SetPan(it->second, pan, time);
}

void CSeManager::ApplyEffectGains(const CGainLookup& lookup) {
    for (auto it = m_ids.begin(); it != m_ids.end();) {
        const int handle = it->second;
        if (IsPlaying(handle) == ISoundPlayer::kStopped) {
            it = m_ids.erase(it);
            continue;
        }
        if (lookup) {
            const std::optional<int> gain = lookup(it->first);
            // Comparing with the current gain leaves an unchanged value alone, so the volume is
            // not reapplied on every pass.
            if (gain && *gain != Find(handle)->Gain(kKeyEffectGain))
                SetGain(handle, kKeyEffectGain, *gain, 0);
        }
        ++it;
    }
}

} // namespace velmora
