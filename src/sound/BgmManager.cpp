// The music tags' operations.
#include "sound/BgmManager.h"

#include "sound/SoundMessages.h"
#include "sound/SoundReporter.h"

namespace velmora {

void CBgmManager::StartTrack(const CSoundStartParams& params) {
    // Gain and pan are set at once only when the parameters carry them; the result of Start is
    // ignored.
    if (params.gain)
        SetGain(m_current, kKeyTagGain, *params.gain, 0);
    if (params.pan)
        SetPan(m_current, *params.pan, 0);
    (void)Start(m_current, params.time, params.loop);
}

bool CBgmManager::PlayTrack(const CSoundStartParams& params, ISoundReporter& reporter) {
    // Both tracks stop at once and the fading slot is cleared; if the new file fails, m_current
    // stays 0 and nothing plays.
    Stop(m_current, 0);
    Stop(m_fadingOut, 0);
    m_fadingOut = 0;
    m_current = Play(params.file, false);
    if (m_current == 0) {
        reporter.Report(soundmsg::kFileNotFound);
        return true;
    }
    StartTrack(params);
    return false;
}

void CBgmManager::FadeOutTrack(int time) {
    Stop(m_current, time);
}

bool CBgmManager::CrossFade(const CSoundStartParams& params, ISoundReporter& reporter) {
    // An older fading track is cut at once, and the current one fades out over params.time even if
    // the new file fails to play.
    Stop(m_fadingOut, 0);
    m_fadingOut = m_current;
    m_current = Play(params.file, false);
    Stop(m_fadingOut, params.time);
    if (m_current == 0) {
        reporter.Report(soundmsg::kFileNotFound);
        return true;
    }
    StartTrack(params);
    return false;
}

void CBgmManager::FadeTrack(int gain, int time) {
    // Only the tag gain key changes, over `time`.
    SetGain(m_current, kKeyTagGain, gain, time);
}

void CBgmManager::PanTrack(int pan, int time) {
    SetPan(m_current, pan, time);
}

} // namespace velmora
