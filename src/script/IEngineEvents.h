// The handler blocks the engine runs on its own events and on keys pressed while the script waits.
#pragma once

namespace velmora {

class CScriptBlock;

// Engine events with one handler block each.
enum EEngineEvent : int {
    kEventAutoModeIn,
    kEventAutoModeOut,
    kEventCommandSkipIn,
    kEventCommandSkipOut,
    kEventControlSkipIn,
    kEventControlSkipOut,
    kEventHideIn,
    kEventHideOut,
    kEventBacklogIn,
    kEventBacklogOut,
    kEventWindowButton,
    kEventDirChg,
    kEngineEventCount
};

class IEngineEvents {
public:
    virtual ~IEngineEvents() = default;

    // An empty block removes the handler.
    virtual void SetEventHandler(EEngineEvent event, const CScriptBlock& handler) = 0;
    // The handler of a key decided (repeating: pushed, with key repeat) while the script waits.
    virtual void SetKeyHandler(int key, bool repeating, const CScriptBlock& handler) = 0;
    // Both handlers of the key.
    virtual void RemoveKeyHandlers(int key) = 0;
};

} // namespace velmora
