// What the save data asks of the engine: its global state, its scripts, its Lua handlers, its part of the game
// record, and the steps of rebuilding a loaded game that only the running engine can take.
#pragma once

#include "script/AlreadyRead.h"
#include "script/ParsedScript.h"
#include "script/ScriptBlock.h"
#include "text/FontProperty.h"
#include "variables/VelmoraVariables.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CSerializer;
struct CGameRecord;

// The Lua handlers the save data calls; the file name reaches Lua as the field `file` of a table.
enum class ESaveHandler { kOnSave, kOnLoad, kOnDebugSkipOut };

class ISaveEngine {
public:
    virtual ~ISaveEngine() = default;

    // Global state: the variable store ("g." and "s." names and the global-changed flag) and the already-read table.
    virtual CVelmoraVariables& Variables() = 0;
    virtual CAlreadyReadTable& ReadTable() = 0;

    // A script already in the script cache (null when it is not), and a script loaded when needed (null when it
    // cannot be loaded; the engine reports that itself).
    virtual std::shared_ptr<const CParsedScript> FindLoadedScript(const std::string& name) = 0;
    virtual std::shared_ptr<const CParsedScript> LoadScript(const std::string& name) = 0;

    // Calls a Lua handler; a handler that is not set is no failure. True on failure, with the handler's name and
    // the error text (the save data reports it and then clears the handler).
    [[nodiscard]] virtual bool CallLuaHandler(ESaveHandler handler, const std::string& file, std::string& outName,
                                              std::string& outError) = 0;
    virtual void ClearLuaHandler(ESaveHandler handler) = 0;

    // Saving: fills the engine's members of the record, pointing `displayTree` at the tree to write and
    // `backlog` at the engine's backlog (the save data drops it when the save does not ask for it).
    virtual void CaptureGame(CGameRecord& outRecord) = 0;

    // Restoring a loaded game, called in this order.
    // 1. The reset of the load (the volume variables keep their values).
    virtual void ResetForLoad() = 0;
    // 2. The display tree, read from the stream at its key (the engine reads its root object there).
    virtual void ReadDisplayTree(CSerializer& reader) = 0;
    // 2. Every engine member of the record; the key configuration, the variables and the backlog are taken from it
    //    (a record without a backlog leaves a fresh, empty one).
    virtual void ApplyGame(CGameRecord& record) = 0;
    // 4. The loading wait: no status change is accepted until FinishLoad.
    virtual void EnterLoadingWait() = 0;
    // 5-8. Message layers: made if missing (and put into the layer tree when asked), their font stacks taken with
    //      the last record of each applied, one made current, its page finished after its blocks were replayed.
    virtual void EnsureMessageLayer(const std::string& name, bool putInTree) = 0;
    virtual void SetFontStacks(const std::map<std::string, std::deque<CFontProperty>>& stacks) = 0;
    virtual void SelectMessageLayer(const std::string& name) = 0;
    virtual void FinishPage(bool hidden) = 0;
    // Runs a tag handler with the replay flag set.
    virtual void Replay(const CScriptBlock& block) = 0;
    // 11. Layers named by the click-wait glyphs are refreshed.
    virtual void RefreshLayers(const std::vector<std::string>& names) = 0;
    // 13. Final engine updates; the status leaves the loading wait for the one saved with the caret.
    virtual void FinishLoad() = 0;
};

} // namespace velmora
