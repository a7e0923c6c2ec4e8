// CSoundService: the sound system as the engine core sees it (the frame's update and volume pass, the waits, avoid
// muting, reset), and the sound state a saved game keeps.
#pragma once

#include "script/EngineServices.h"
#include "sound/SoundSaveState.h"

namespace velmora {

class CSoundSystem;

class CSoundService : public ISoundService {
public:
    explicit CSoundService(CSoundSystem& system) : m_system(system) {}

    CSoundSystem& System() { return m_system; }
    CSoundSaveState& SaveState() { return m_saveState; }

    void Update() override;
    bool HasChannel(const std::string& channel) override;
    std::int32_t ChannelHandle(const std::string& channel) override;
    std::uint32_t ChannelEndTime(const std::string& channel) override;
    bool IsHandlePlaying(std::int32_t handle) override;
    bool IsChannelPlaying(const std::string& channel) override;
    // Without the variables no effect has an s.segain value; the video volume belongs to the video layers.
    void ApplyVolumes(int bgm, int se, int video) override;
    void ApplyVolumeVariables(const CVelmoraVariables& variables) override;
    void PauseAll(bool pause) override;
    // Every sound stops, and with them what a save would keep of them.
    void Recreate() override;

private:
    CSoundSystem& m_system;
    CSoundSaveState m_saveState;
};

} // namespace velmora
