// The save, load and autosave tags, as far as they need no more than the save data.
#pragma once

#include "save/SaveData.h"
#include "script/ScriptBlock.h"

#include <cstdint>

namespace velmora {

// save: the game to `file` when given (with the backlog), the global files always.
void RunSaveTag(CSaveData& saves, const CScriptBlock& block);
// load: reads `file` after writing the global files. True when it loaded: the caller then shows the loaded screen,
// with the transition the block names when it has a `type` (handing the block to `trans`), else at once.
bool RunLoadTag(CSaveData& saves, const CScriptBlock& block);
// autosave: "0", "1" or "2" in `allow` set the mode; anything else keeps `mode`.
std::int32_t AutosaveModeOf(const CScriptBlock& block, std::int32_t mode);

} // namespace velmora
