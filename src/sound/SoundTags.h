// CSoundTags: the sound tags (music, effects, voices), the get_sound_info operation and the sound-finish handlers,
// with the bookkeeping of what a saved game keeps of them.
#pragma once

#include "script/TagContext.h"
#include "script/TagRegistry.h"

#include <functional>
#include <string>
#include <vector>

namespace velmora {

class CScriptBlock;
class CSoundService;
class CSoundSystem;
struct CSoundSaveState;

class CSoundTags {
public:
    // Called before any tag starts a sound (an output that put off opening its device opens it).
    using CWake = std::function<void()>;
    // The name of the current message layer, whose voice list voice and /voice add to.
    using CCurrentLayer = std::function<std::string()>;

    CSoundTags(const CTagContext& context, CSoundService& service, CWake wake, CCurrentLayer currentLayer);

    // splay, sfadein, sfadeout, sstop, sxfade, sfade, span, seplay, sefadein, sefadeout, sestop, sefade, sepan,
    // voice, /voice and var system=get_sound_info.
    void Register();
    // What setonsoundfinish and delonsoundfinish do: the handler runs as a layer event when the sound ends by itself.
    void SetFinishHandler(const std::string& id, const CScriptBlock* handler);
    // The voice and /voice blocks kept for a message layer since it last took them (its backlog page takes them).
    std::vector<CScriptBlock> TakeVoiceBlocks(const std::string& layer);
    // Plays a voice block again (a voice line clicked in the backlog), on the voice's own channel.
    void ReplayVoice(const CScriptBlock& block) { PlayEffect(block, true); }

private:
    using THandler = void (CSoundTags::*)(const CScriptBlock& block, bool replaying);
    void Bind(const char* name, CTagParameters parameters, THandler handler, CCallSite where = CCallSite::Here());

    void PlayMusic(const CScriptBlock& block, bool replaying);
    void StopMusic(const CScriptBlock& block, bool replaying);
    void CrossFadeMusic(const CScriptBlock& block, bool replaying);
    void FadeMusic(const CScriptBlock& block, bool replaying);
    void PanMusic(const CScriptBlock& block, bool replaying);
    void PlayEffect(const CScriptBlock& block, bool replaying);
    void StopEffect(const CScriptBlock& block, bool replaying);
    void FadeEffect(const CScriptBlock& block, bool replaying);
    void PanEffect(const CScriptBlock& block, bool replaying);
    void Voice(const CScriptBlock& block, bool replaying);
    void EndVoice(const CScriptBlock& block, bool replaying);
    void WriteSoundInfo(const CScriptBlock& block, const std::string& name);

    // Starts the music of a splay or sxfade block; true when the file could not be played.
    [[nodiscard]] bool StartMusic(const CScriptBlock& block, bool crossFade);
    void KeepMusic(const CScriptBlock& block, bool loop);
    // Copies the block's `name` text into the kept block of the effect `id`.
    void KeepEffectParam(const CScriptBlock& block, const char* name);

    CTagContext m_context;
    CSoundSystem& m_system;
    CSoundSaveState& m_state;
    CWake m_wake;
    CCurrentLayer m_currentLayer;
};

} // namespace velmora
