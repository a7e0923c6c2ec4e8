// The text form of recorded blocks, as the var operations that list a page's blocks write them into an array.
#pragma once

#include "script/ScriptBlock.h"
#include "text/FontProperty.h"

#include <string>
#include <vector>

namespace velmora {

class CVelmoraVariables;

// name {"," parameter "," value}, with each comma of a value written "\,"; a comma that is the trail byte of a
// multibyte character is left alone.
std::string BlockText(const CScriptBlock& block);

// `name`.size and `name`.0 …: with `allFonts` first the starting fonts (bottom first), then every block.
void WriteBlockTexts(CVelmoraVariables& variables, const std::string& name, const std::vector<CFontProperty>& fonts,
                     const std::vector<CScriptBlock>& blocks, bool allFonts);

} // namespace velmora
