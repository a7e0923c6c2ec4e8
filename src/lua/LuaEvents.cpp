// The names of the Lua event handlers.
#include "lua/LuaEvents.h"

namespace velmora {

std::optional<ELuaEvent> LuaEventForKey(std::string_view key) {
    if (key == "onClickWait")
        return ELuaEvent::ClickWaitIn;
    for (std::size_t i = 0; i < kLuaEventCount; ++i) {
        if (kLuaEventInfo[i].key == key)
            return static_cast<ELuaEvent>(i);
    }
    return std::nullopt;
}

} // namespace velmora
