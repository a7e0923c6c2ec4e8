// Finding a saved script position again after the scenario file was edited: the block saved with the position is
// looked for at its index and, failing that, from the first block of the file.
#pragma once

#include "save/SaveLog.h"
#include "script/Caret.h"
#include "script/ScriptBlock.h"

#include <vector>

namespace velmora {

// A caret that carries no saved block (a fresh one) is left alone. Otherwise, when the block at its index is not
// the saved one, the first equal block of the file becomes the index and the repair is reported; when there is
// none the index is kept and the failure reported (both at level 1).
void RepairPosition(CCaret& caret, const std::vector<CScriptBlock>& blocks, ISaveLog& log);

// True when the caret carries a saved block.
bool HasSavedBlock(const CCaret& caret);

} // namespace velmora
