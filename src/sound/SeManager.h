// CSeManager: the sound manager of effects and voices, addressed by the string ids of the scripts, and the
// operations of the effect tags.
#pragma once

#include "sound/SoundManager.h"
#include "sound/SoundStartParams.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace velmora {

class ISoundReporter;

class CSeManager : public CSoundManager {
public:
    enum class EPlayResult { kPlayed, kSkipped, kFailed };
    // The integer value of the variable "s.segain." + id, when it exists.
    using CGainLookup = std::function<std::optional<int>(const std::string& id)>;

    using CSoundManager::CSoundManager;

    // seplay, sefadein, voice: an older sound of the id stops at once, even when `skip` (a skippable effect while
    // skipping) then leaves the rest undone. Looping effects stream, others are decoded whole. `effectGain` is the
    // id's s.segain value. A file that cannot be played is reported.
    EPlayResult PlayEffect(const std::string& id, const CSoundStartParams& params, bool skip,
                           std::optional<int> effectGain, ISoundReporter& reporter);
    // sefadeout, sestop: the id stays in the table until the volume pass sees its sound has stopped.
    void FadeOutEffect(const std::string& id, int time);
    // sefade.
    void FadeEffect(const std::string& id, int gain, int time);
    // sepan.
    void PanEffect(const std::string& id, int pan, int time);
    // The volume pass: each playing effect takes its s.segain value; ids whose sound has stopped are dropped.
    void ApplyEffectGains(const CGainLookup& lookup);

    // The handle the id plays, 0 when the id is unknown.
    int Handle(const std::string& id) const;
    bool HasId(const std::string& id) const { return m_ids.count(id) != 0; }
    // In the byte order of the ids.
    const std::map<std::string, int>& Ids() const { return m_ids; }

private:
    std::map<std::string, int> m_ids;
};

} // namespace velmora
