// The sound tags: each reads its parameters, acts on the music or effect manager, and keeps what a save needs.
#include "sound/SoundTags.h"

#include "script/IEngineModes.h"
#include "script/IScriptMachine.h"
#include "script/IScriptReport.h"
#include "script/ScriptBlock.h"
#include "script/TagParams.h"
#include "sound/SoundReporter.h"
#include "sound/SoundService.h"
#include "sound/SoundSystem.h"
#include "variables/Variant.h"
#include "variables/VelmoraVariables.h"

namespace velmora {

namespace {

// Layer event kind of a finished sound.
constexpr int kSoundFinishEvent = 0;

// Problems of a sound tag go to the log with the tag's position.
class CBlockReporter : public ISoundReporter {
public:
    // Holds references only, so a reporter must not outlive the report or the block; each one here
    // lives only for a single tag call.
    CBlockReporter(IScriptReport& report, const CScriptBlock& block) : m_report(report), m_block(block) {}
    // Every problem is logged as an error at level 1 against the block, with the message passed as
    // the argument of a "%s" format rather than as the format itself.
    void Report(const char* message) override { m_report.Error(1, m_block, "%s", message); }

private:
    IScriptReport& m_report;
    const CScriptBlock& m_block;
};

// The finder captures the block by reference, so it is only valid while that block lives; both
// callers use it at once to read the start parameters.
CSoundParamFinder FinderOf(const CScriptBlock& block) {
    return [&block](std::string_view name) { return block.FindParam(name); };
}

} // namespace

// Only the system and save-state references are taken from the service, so the service must
// outlive these tags.
CSoundTags::CSoundTags(const CTagContext& context, CSoundService& service, CWake wake, CCurrentLayer currentLayer)
    : m_context(context), m_system(service.System()), m_state(service.SaveState()), m_wake(std::move(wake)),
      m_currentLayer(std::move(currentLayer)) {}

// The registered lambda captures this, so these tags must outlive the registry entries; the
// registry's replaying flag is passed straight through to the handler.
void CSoundTags::Bind(const char* name, CTagParameters parameters, THandler handler, CCallSite where) {
    m_context.tags.Add(
        name, std::move(parameters),
        [this, handler](const CScriptBlock& block, bool replaying) { (this->*handler)(block, replaying); }, where);
}

// A handler never learns which tag name ran it, so splay and sfadein (and likewise each other
// pair) behave the same for the same parameters. get_sound_info writes its results under the
// variable name the script gives.
void CSoundTags::Register() {
    Bind("splay", {"file", "loop", "gain", "pan", "time"}, &CSoundTags::PlayMusic);
    Bind("sfadein", {"file", "loop", "gain", "pan", "time"}, &CSoundTags::PlayMusic);
    Bind("sfadeout", {"time"}, &CSoundTags::StopMusic);
    Bind("sstop", {"time"}, &CSoundTags::StopMusic);
    Bind("sxfade", {"file", "loop", "time", "gain", "pan"}, &CSoundTags::CrossFadeMusic);
    Bind("sfade", {"time", "gain"}, &CSoundTags::FadeMusic);
    Bind("span", {"time", "pan"}, &CSoundTags::PanMusic);
    Bind("seplay", {"id", "file", "loop", "skippable", "gain", "pan", "time"}, &CSoundTags::PlayEffect);
    Bind("sefadein", {"id", "file", "loop", "skippable", "gain", "pan", "time"}, &CSoundTags::PlayEffect);
    Bind("sefadeout", {"id", "time"}, &CSoundTags::StopEffect);
    Bind("sestop", {"id", "time"}, &CSoundTags::StopEffect);
    Bind("sefade", {"id", "time", "gain"}, &CSoundTags::FadeEffect);
    Bind("sepan", {"id", "time", "pan"}, &CSoundTags::PanEffect);
    Bind("voice", {"id", "file", "loop", "skippable", "gain", "pan", "time"}, &CSoundTags::Voice);
    Bind("/voice", {}, &CSoundTags::EndVoice);
    m_context.tags.AddVarOperation(
        "get_sound_info", [this](const CScriptBlock& block, const std::string& name) { WriteSoundInfo(block, name); });
}

// A debug skip returns false, which the callers treat as success, so the block is still kept for a
// save although nothing plays. m_wake runs before the play or cross-fade call.
bool CSoundTags::StartMusic(const CScriptBlock& block, bool crossFade) {
    // A debug skip runs through the script without a sound, but keeps what a save would.
    if (m_context.modes.IsDebugSkipping())
        return false;
    if (m_wake)
        m_wake();
    CBlockReporter reporter(m_context.report, block);
    const CSoundStartParams params = ReadMusicStart(FinderOf(block));
    return crossFade ? m_system.Bgm().CrossFade(params, reporter) : m_system.Bgm().PlayTrack(params, reporter);
}

// Only a looping track is kept for a save. A non-looping one just clears bgmPlaying and leaves the
// previous kept block in place.
void CSoundTags::KeepMusic(const CScriptBlock& block, bool loop) {
    m_state.bgmPlaying = loop;
    if (loop)
        m_state.bgm = block;
}

// splay, sfadein: file [loop gain pan time]
void CSoundTags::PlayMusic(const CScriptBlock& block, bool replaying) {
    // A failed start keeps nothing. A replayed block changes the sound but leaves the kept state
    // as it is.
    if (StartMusic(block, false) || replaying)
        return;
    KeepMusic(block, ParamSwitch(block, "loop"));
}

// sxfade: file [loop time gain pan]
void CSoundTags::CrossFadeMusic(const CScriptBlock& block, bool replaying) {
    if (StartMusic(block, true) || replaying)
        return;
    KeepMusic(block, ParamSwitch(block, "loop"));
}

// sfadeout, sstop: [time]
void CSoundTags::StopMusic(const CScriptBlock& block, bool replaying) {
    // Stopping clears only bgmPlaying; the kept bgm block stays, so a later sfade or span still
    // edits it.
    m_system.Bgm().FadeOutTrack(ParamInt(block, "time"));
    if (!replaying)
        m_state.bgmPlaying = false;
}

// sfade: [time gain]
void CSoundTags::FadeMusic(const CScriptBlock& block, bool replaying) {
    // The gain text goes into the kept bgm block, so a restored save starts the track at the new
    // gain.
    m_system.Bgm().FadeTrack(ParamInt(block, "gain"), ParamInt(block, "time"));
    if (!replaying)
        m_state.bgm.SetParam("gain", ParamText(block, "gain"));
}

// span: [time pan]
void CSoundTags::PanMusic(const CScriptBlock& block, bool replaying) {
    m_system.Bgm().PanTrack(ParamInt(block, "pan"), ParamInt(block, "time"));
    if (!replaying)
        m_state.bgm.SetParam("pan", ParamText(block, "pan"));
}

// seplay, sefadein: [id] file [loop skippable gain pan time]
void CSoundTags::PlayEffect(const CScriptBlock& block, bool replaying) {
    const std::string& id = ParamText(block, "id");
    // An effect is skipped only when it is marked skippable and the engine is skipping.
    const bool skip = ParamInt(block, "skippable") != 0 && m_context.modes.IsSkipping();
    const CSoundStartParams params = ReadEffectStart(FinderOf(block));
    // In a debug skip no sound starts, but the effect is still kept unless it would have been
    // skipped.
    if (!m_context.modes.IsDebugSkipping()) {
        if (m_wake && !skip)
            m_wake();
        std::optional<int> effectGain;
        // The per-id variable s.<segain>.<id> is passed along only when it exists; otherwise the
        // optional stays empty.
        if (const CVariant* gain = m_context.variables.Find("s.segain." + id))
            effectGain = gain->AsInteger();
        CBlockReporter reporter(m_context.report, block);
        // Any result other than kPlayed returns before the bookkeeping, so nothing is kept.
        if (m_system.Se().PlayEffect(id, params, skip, effectGain, reporter) != CSeManager::EPlayResult::kPlayed)
            return;
    } else if (skip) {
        return;
    }
    // A non-looping effect stores an empty block, which replaces any looping block kept under that
    // id. For example, seplay id=rain loop=1 keeps its block, and a later one-shot seplay id=rain
    // empties it.
    if (!replaying)
        m_state.effects[id] = params.loop ? block : CScriptBlock();
}

// sefadeout, sestop: id [time]
void CSoundTags::StopEffect(const CScriptBlock& block, bool replaying) {
    // StopEffect removes the id from the kept effects entirely.
    const std::string& id = ParamText(block, "id");
    m_system.Se().FadeOutEffect(id, ParamInt(block, "time"));
    if (!replaying)
        m_state.effects.erase(id);
}

void CSoundTags::KeepEffectParam(const CScriptBlock& block, const char* name) {
    // operator[] creates an empty entry when the id is not kept, so sefade on such an id keeps a
    // block holding only this one parameter.
    m_state.effects[ParamText(block, "id")].SetParam(name, ParamText(block, name));
}

// sefade: id [time gain]
void CSoundTags::FadeEffect(const CScriptBlock& block, bool replaying) {
    m_system.Se().FadeEffect(ParamText(block, "id"), ParamInt(block, "gain"), ParamInt(block, "time"));
    if (!replaying)
        KeepEffectParam(block, "gain");
}

// sepan: id [time pan]
void CSoundTags::PanEffect(const CScriptBlock& block, bool replaying) {
    m_system.Se().PanEffect(ParamText(block, "id"), ParamInt(block, "pan"), ParamInt(block, "time"));
    if (!replaying)
        KeepEffectParam(block, "pan");
}

// voice: as seplay; the block also waits in the current message layer's voice list for the backlog.
void CSoundTags::Voice(const CScriptBlock& block, bool replaying) {
    // ReplayVoice calls PlayEffect directly, so a backlog replay never reaches this handler and
    // never grows the voice list. The voice block is added to that list even when PlayEffect
    // returned early.
    if (replaying)
        return;
    PlayEffect(block, false);
    EndVoice(block, false);
}

// /voice: marks the end of a voiced passage in the voice list.
void CSoundTags::EndVoice(const CScriptBlock& block, bool replaying) {
    // Without a current-layer callback, nothing is kept. voice and /voice blocks go into the same
    // list in script order.
    if (replaying || !m_currentLayer)
        return;
    m_state.voices[m_currentLayer()].push_back(block);
}

// The list is moved out and erased, so a second call for the same layer returns empty until new
// blocks arrive; an unknown layer also returns empty.
std::vector<CScriptBlock> CSoundTags::TakeVoiceBlocks(const std::string& layer) {
    const auto it = m_state.voices.find(layer);
    if (it == m_state.voices.end())
        return {};
    std::vector<CScriptBlock> blocks = std::move(it->second);
    m_state.voices.erase(it);
    return blocks;
}

// var system=get_sound_info [id]
void CSoundTags::WriteSoundInfo(const CScriptBlock& block, const std::string& name) {
    // A missing id parameter is passed as an absent optional, not as an empty string.
    std::optional<std::string> id;
    if (const std::string* value = block.FindParam("id"))
        id = *value;
    CVelmoraVariables& variables = m_context.variables;
    // Each entry becomes the variable name.key; with name tf.s, a key k is written as tf.s.k.
    for (const auto& [key, value] : m_system.GetSoundInfo(id)) {
        const std::string variable = name + "." + key;
        // Integer values are narrowed to 32 bits before they are stored.
        if (const auto* number = std::get_if<long long>(&value))
            variables.SetInteger(variable, static_cast<std::int32_t>(*number));
        else
            variables.SetString(variable, std::get<std::string>(value));
    }
}

void CSoundTags::SetFinishHandler(const std::string& id, const CScriptBlock* handler) {
    ISoundPlayer::CFinishCallback callback;
    if (handler) {
        IScriptMachine* machine = &m_context.machine;
        // The handler block is copied into the callback, so the caller's block need not outlive
        // it; the machine must outlive the sound. A null handler leaves the callback empty, which
        // is what delonsoundfinish passes.
        callback = [machine, block = *handler] { machine->DeliverLayerEvent(kSoundFinishEvent, true, block); };
    }
    // An id that names no sound leaves nothing to hook.
    (void)m_system.SetFinishHandler(id, std::move(callback));
}

} // namespace velmora
