// The precompiled script format: "VSB", a skipped byte, a zero byte, then counted records of blocks and labels.
#pragma once

#include "script/ParsedScript.h"

#include <string>
#include <string_view>

namespace velmora {

// Bytes 0-2 are "VSB" and byte 4 is 0.
bool IsPrecompiledScript(std::string_view bytes);

// Appends the blocks and labels stored in `bytes`. Reading stops at the first value that would run past the end,
// so truncated files keep what was read before and never make the reader loop over missing records.
void ReadPrecompiledScript(std::string_view bytes, CParsedScript& outScript);

// The same blocks (hidden jumps included) and labels in the precompiled form; labels stand before the block they
// name, labels naming the end after the last block.
std::string WritePrecompiledScript(const CParsedScript& script);

} // namespace velmora
