// The sound system behind the engine core's sound interface.
#include "sound/SoundService.h"

#include "sound/SoundSystem.h"
#include "variables/Variant.h"

namespace velmora {

void CSoundService::Update() {
    m_system.Update();
}

bool CSoundService::HasChannel(const std::string& channel) {
    return m_system.HasChannel(channel);
}

std::int32_t CSoundService::ChannelHandle(const std::string& channel) {
    return m_system.ChannelHandle(channel);
}

std::uint32_t CSoundService::ChannelEndTime(const std::string& channel) {
    return m_system.ChannelEndTime(channel);
}

bool CSoundService::IsHandlePlaying(std::int32_t handle) {
    return m_system.IsHandlePlaying(handle);
}

bool CSoundService::IsChannelPlaying(const std::string& channel) {
    return m_system.IsChannelPlaying(channel);
}

void CSoundService::ApplyVolumes(int bgm, int se, int) {
    // The video volume is dropped, and {} is an empty gain lookup.
    m_system.ApplyVolumes(bgm, se, {});
}

void CSoundService::ApplyVolumeVariables(const CVelmoraVariables& variables) {
    // The lookup captures `variables` by reference, so it must not be kept past this call.
    m_system.ApplyVolumes(variables.GetInteger("s.bgmvol"), variables.GetInteger("s.sevol"),
                          [&variables](const std::string& id) -> std::optional<int> {
                              // An effect id "rain" is looked up as s.segain.rain; a missing
                              // variable gives nullopt rather than a gain, which keeps it apart
                              // from a variable holding 0.
                              const CVariant* gain = variables.Find("s.segain." + id);
                              if (!gain)
                                  return std::nullopt;
                              return gain->AsInteger();
                          });
}

void CSoundService::PauseAll(bool pause) {
    // Pause and resume are a mute, which CSoundSystem remembers across Recreate.
    m_system.SetMute(pause);
}

void CSoundService::Recreate() {
    m_system.Recreate();
    // The save state is emptied along with the sounds, so a later save keeps no blocks of sounds
    // that no longer play.
    m_saveState.Clear();
}

} // namespace velmora
