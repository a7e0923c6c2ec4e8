// lyevent and the seton/delon tags: layer event handlers, the engine's event handlers, key handlers and the
// sound-finish handlers.
#include <cstring>

#include "display/LayerTags.h"
#include "display/VelmoraLayer.h"
#include "script/IEngineEvents.h"
#include "script/IScriptMachine.h"
#include "script/TagParams.h"
#include "script/TagRegistry.h"

namespace velmora {

namespace {

// The six layer event kinds by the words of lyevent's type and of the seton/delon tag names; in the order of
// ELayerEvent.
constexpr const char* kLayerEventWords[kEventKinds] = {"click", "rollover", "rollout", "dragin", "drag", "dragout"};
// The engine events by the words of the seton/delon tag names; in the order of EEngineEvent.
constexpr const char* kEngineEventWords[kEngineEventCount] = {
    "automodein", "automodeout", "commandskipin", "commandskipout", "controlskipin", "controlskipout",
    "hidein",     "hideout",     "backlogin",     "backlogout",     "windowbutton",  "dirchg"};

int LayerEventKind(std::string_view word) {
    for (int kind = 0; kind < kEventKinds; ++kind)
        if (word == kLayerEventWords[kind])
            return kind;
    return -1;
}

int EngineEvent(std::string_view word) {
    for (int event = 0; event < kEngineEventCount; ++event)
        if (word == kEngineEventWords[event])
            return event;
    return -1;
}

bool Penetrating(int kind, const CScriptBlock& block) {
    return (kind == kEventClick || kind == kEventRollover) && ParamFlag(block, "penetration");
}

// "seton…" or "delon…": whether it sets, and the word after the prefix.
bool SplitSetOn(const std::string& name, std::string_view& outWord) {
    outWord = std::string_view(name).substr(name.size() >= 5 ? 5 : name.size());
    return name.compare(0, 5, "seton") == 0;
}

} // namespace

void CLayerTags::RegisterEventTags() {
    Bind("lyevent", CTagParameters::Target({"id", "type", "mode", "penetration"}), &CLayerTags::Lyevent);
    for (const char* kind : kLayerEventWords) {
        Bind((std::string("seton") + kind).c_str(), CTagParameters::Target({"id", "penetration"}),
             &CLayerTags::SetOnLayerEvent);
        Bind((std::string("delon") + kind).c_str(), {"id"}, &CLayerTags::SetOnLayerEvent);
    }
    for (const char* event : kEngineEventWords) {
        Bind((std::string("seton") + event).c_str(), CTagParameters::Target(), &CLayerTags::SetOnEngineEvent);
        Bind((std::string("delon") + event).c_str(), {}, &CLayerTags::SetOnEngineEvent);
    }
    Bind("setonpush", CTagParameters::Target({"key", "keyrepeat"}), &CLayerTags::SetOnPush);
    Bind("delonpush", {"key"}, &CLayerTags::SetOnPush);
    Bind("setonsoundfinish", CTagParameters::Target({"id"}), &CLayerTags::SetOnSoundFinish);
    Bind("delonsoundfinish", {"id"}, &CLayerTags::SetOnSoundFinish);
}

std::function<void()> CLayerTags::MakeEventHandler(int kind, bool penetrating, const CScriptBlock& handler) {
    IScriptMachine* machine = &m_context.machine;
    return [machine, kind, penetrating, handler] { machine->DeliverLayerEvent(kind, penetrating, handler); };
}

// lyevent id type mode [penetration] [file label call handler]
void CLayerTags::Lyevent(const CScriptBlock& block, bool restoring) {
    const std::string& id = ParamText(block, "id");
    std::shared_ptr<CVelmoraLayer> node = FindNode(id);
    const int kind = LayerEventKind(ParamText(block, "type"));
    if (!node || kind < 0)
        return;
    const std::string& mode = ParamText(block, "mode");
    const bool image = node->GetKind() == kKindImage;
    if (mode == "init") {
        node->SetEventHandler(kind, MakeEventHandler(kind, Penetrating(kind, block), block));
        if (image)
            node->SetEventEnabled(kind, true);
    } else if (mode == "reset") {
        node->SetEventHandler(kind, {});
        if (image)
            node->SetEventEnabled(kind, true);
    } else if (mode == "enable" || mode == "disable") {
        node->SetEventEnabled(kind, mode == "enable");
    } else {
        return;
    }
    if (!restoring)
        m_log.Append(id, block);
}

// setonclick … setondragout id [penetration] [target], delonclick … delondragout id. The removal is logged as
// well as the setting, so that a loaded game does not bring back a handler the script took away.
void CLayerTags::SetOnLayerEvent(const CScriptBlock& block, bool restoring) {
    std::string_view word;
    const bool set = SplitSetOn(block.Name(), word);
    const int kind = LayerEventKind(word);
    const std::string& id = ParamText(block, "id");
    std::shared_ptr<CVelmoraLayer> node = FindNode(id);
    if (!node || kind < 0)
        return;
    node->SetEventHandler(kind, set ? MakeEventHandler(kind, Penetrating(kind, block), block) : nullptr);
    if (!restoring)
        m_log.Append(id, block);
}

// setonautomodein … setondirchg [target]; delonautomodein … delondirchg.
void CLayerTags::SetOnEngineEvent(const CScriptBlock& block, bool) {
    std::string_view word;
    const bool set = SplitSetOn(block.Name(), word);
    const int event = EngineEvent(word);
    if (event < 0)
        return;
    m_context.events.SetEventHandler(static_cast<EEngineEvent>(event), set ? block : CScriptBlock());
}

// setonpush key [keyrepeat] [target]; delonpush key.
void CLayerTags::SetOnPush(const CScriptBlock& block, bool) {
    std::string_view word;
    const bool set = SplitSetOn(block.Name(), word);
    const std::int32_t key = ParamInt(block, "key");
    if (!set) {
        m_context.events.RemoveKeyHandlers(key);
        return;
    }
    m_context.events.SetKeyHandler(key, ParamFlag(block, "keyrepeat"), block);
}

// setonsoundfinish [id] [target]; delonsoundfinish [id].
void CLayerTags::SetOnSoundFinish(const CScriptBlock& block, bool) {
    std::string_view word;
    const bool set = SplitSetOn(block.Name(), word);
    if (m_soundFinish)
        m_soundFinish(ParamText(block, "id"), set ? &block : nullptr);
}

} // namespace velmora
