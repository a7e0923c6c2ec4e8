// Finding a saved script position again after the scenario file was edited: the block saved with the position is
// looked for at its index, failing that from the first block of the file, and then on other lines.
#pragma once

#include "save/SaveLog.h"
#include "script/Caret.h"
#include "script/ScriptBlock.h"

#include <vector>

namespace velmora {

// A caret that carries no saved block (a fresh one) is left alone. Otherwise, when the block at its index is not
// the saved one, the first equal block of the file becomes the index and the repair is reported; without one, a
// block that differs only in its line (lines were added or removed above it) is taken, the one on the nearest
// line. When there is none the index is kept and the failure reported (both at level 1).
void RepairPosition(CCaret& caret, const std::vector<CScriptBlock>& blocks, ISaveLog& log);

// True when the caret carries a saved block.
bool HasSavedBlock(const CCaret& caret);

} // namespace velmora
