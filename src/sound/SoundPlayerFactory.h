// CSoundPlayerFactory: makes players that play on one mixer and read one clock for their start times.
#pragma once

#include "sound/ISoundPlayer.h"
#include "sound/SoundPlayer.h"

#include <memory>

namespace velmora {

class CMixer;

class CSoundPlayerFactory : public ISoundPlayerFactory {
public:
    CSoundPlayerFactory(std::shared_ptr<CMixer> mixer, CSoundPlayer::CClock clock)
        : m_mixer(std::move(mixer)), m_clock(std::move(clock)) {}

    std::shared_ptr<ISoundPlayer> Create() override { return std::make_shared<CSoundPlayer>(m_mixer, m_clock); }

private:
    std::shared_ptr<CMixer> m_mixer;
    CSoundPlayer::CClock m_clock;
};

} // namespace velmora
