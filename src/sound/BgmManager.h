// CBgmManager: the music's sound manager with its current track and the track fading out during a cross-fade,
// and the operations of the music tags.
#pragma once

#include "sound/SoundManager.h"
#include "sound/SoundStartParams.h"

namespace velmora {

class ISoundReporter;

class CBgmManager : public CSoundManager {
public:
    using CSoundManager::CSoundManager;

    // splay, sfadein: replaces the music at once. True when the file could not be played (reported).
    [[nodiscard]] bool PlayTrack(const CSoundStartParams& params, ISoundReporter& reporter);
    // sfadeout, sstop.
    void FadeOutTrack(int time);
    // sxfade: the current track fades out while the new one fades in; an older fading track is cut. True when the
    // file could not be played (reported).
    [[nodiscard]] bool CrossFade(const CSoundStartParams& params, ISoundReporter& reporter);
    // sfade: the tag gain of the current track.
    void FadeTrack(int gain, int time);
    // span.
    void PanTrack(int pan, int time);

    int Current() const { return m_current; }
    int FadingOut() const { return m_fadingOut; }

private:
    // Gain, pan and start of a track that has just been prepared.
    void StartTrack(const CSoundStartParams& params);

    int m_current = 0;
    int m_fadingOut = 0;
};

} // namespace velmora
