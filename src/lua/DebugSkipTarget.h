// Where a debug skip started from Lua runs to: a block index, the first block on a line, or a label's block.
#pragma once

#include "lua/LuaServices.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

struct CDebugSkipRequest {
    std::optional<std::int32_t> index;
    std::optional<std::int32_t> line;
    std::optional<std::string> label;
};

// The target block index in the current script: index wins over line, which wins over label. Empty when the line or
// the label names no block of the current script (or nothing was asked for).
std::optional<std::int32_t> ResolveDebugSkipTarget(const CDebugSkipRequest& request, ILuaEngine& engine);

} // namespace velmora
