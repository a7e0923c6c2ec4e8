// Debug-skip target resolution.
#include "lua/DebugSkipTarget.h"

#include <algorithm>

namespace velmora {

std::optional<std::int32_t> ResolveDebugSkipTarget(const CDebugSkipRequest& request, ILuaEngine& engine) {
    if (request.index)
        return request.index;
    if (request.line) {
        const std::vector<std::int32_t> lines = engine.CurrentScriptLines();
        const auto it = std::find(lines.begin(), lines.end(), *request.line);
        if (it == lines.end())
            return std::nullopt;
        return static_cast<std::int32_t>(it - lines.begin());
    }
    if (request.label) {
        const std::int32_t index = engine.FindCurrentLabel(*request.label);
        if (index < 0)
            return std::nullopt;
        return index;
    }
    return std::nullopt;
}

} // namespace velmora
