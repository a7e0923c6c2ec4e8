// CParsedScript: what parsing one script yields (blocks by index, labels, warnings).
#pragma once

#include "file/StringHash.h"
#include "script/ScriptBlock.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmora {

struct CParsedScript {
    using CLabels = std::unordered_map<std::string, int, CStringHasher, std::equal_to<>>;

    std::vector<CScriptBlock> m_blocks;
    // Label name to the index of the first block after the label; a later label of the same name wins.
    CLabels m_labels;
    // "(" line "): " message, in the script's character code.
    std::vector<std::string> m_warnings;
};

} // namespace velmora
