// What a saved game keeps of its sound: the block that started the looping music, the blocks of the effects by id,
// and the voice blocks of each message layer waiting for the backlog. The sound tags keep it as they run.
#pragma once

#include "script/ScriptBlock.h"

#include <map>
#include <string>
#include <vector>

namespace velmora {

struct CSoundSaveState {
    bool bgmPlaying = false;
    CScriptBlock bgm;
    // Effect id -> the seplay block of a looping effect, or an empty block.
    std::map<std::string, CScriptBlock> effects;
    // Message layer name -> its voice and /voice blocks.
    std::map<std::string, std::vector<CScriptBlock>> voices;

    void Clear() { *this = CSoundSaveState(); }
};

} // namespace velmora
