// The checker's rules for one block's parameters: the names its tag declares, and values that must come from a
// fixed set (easing names, tween properties, layer modes, switches), each with the fix in a few words.
#pragma once

#include <string>
#include <vector>

namespace velmora {

class CScriptBlock;
class CTagParameters;

namespace tool {

struct CBlockFinding {
    bool error = true;
    std::string message; // in the script's character code, as the parameter values are
};

// Names the tag does not take, with the nearest name it does take when one is close.
std::vector<CBlockFinding> CheckParameterNames(const CScriptBlock& block, const CTagParameters& declared);

// Literal values outside the set their parameter reads.
std::vector<CBlockFinding> CheckParameterValues(const CScriptBlock& block);

// Parameters computed from an expression ("$...") whose expression does not parse.
std::vector<CBlockFinding> CheckExpressions(const CScriptBlock& block, int charCode);

} // namespace tool
} // namespace velmora
