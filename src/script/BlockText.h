// Blocks written as text for the log: the error form and the trace form.
#pragma once

#include "script/ScriptBlock.h"

#include <string>

namespace velmora {

// "[" name, then for every parameter ' name="value"', then "]".
std::string ErrorBlockText(const CScriptBlock& block);

// The parameter text of a trace line: for every parameter whose name does not begin with 0x0B,
// ' name="value as written"', followed by "(prepared value)" for a prepared one. `prepared` may be null.
std::string TraceParameterText(const CScriptBlock& written, const CScriptBlock* prepared);

} // namespace velmora
