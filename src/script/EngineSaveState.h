// What a saved game keeps of the engine core: its switches, position and call stack, macro files, handlers and
// log settings, taken and put back whole.
#pragma once

#include "script/Caret.h"
#include "script/EngineSwitches.h"
#include "script/IEngineEvents.h"
#include "script/ScriptBlock.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace velmora {

struct CEngineSaveState {
    CEngineSwitches switches;
    CCaret caret;
    std::deque<CCaret> callStack;
    std::vector<std::string> macroFiles;
    std::array<CScriptBlock, kEngineEventCount> eventHandlers;
    std::map<std::int32_t, CScriptBlock> keyHandlers;
    std::map<std::int32_t, CScriptBlock> repeatKeyHandlers;
    int debugMode = 0;
    int debugLevel = 0;
};

} // namespace velmora
