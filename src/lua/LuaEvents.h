// The six Lua event handlers the engine calls by name, and the names they go by.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Keep in the order of kLuaEventInfo.
enum class ELuaEvent : int { EnterFrame, ClickWaitIn, ClickWaitOut, Save, Load, DebugSkipOut };
inline constexpr std::size_t kLuaEventCount = 6;

struct CLuaEventInfo {
    std::string_view key;    // the key setEventHandler reads
    std::string_view report; // the name a failure report gives
};
// ORDER ELuaEvent
inline constexpr std::array<CLuaEventInfo, kLuaEventCount> kLuaEventInfo{{
    {"onEnterFrame", "onEnterFrame"},
    {"onClickWaitIn", "onClickWaitIn"},
    {"onClickWaitOut", "onClickWaitOut"},
    {"onSave", "onSave"},
    {"onLoad", "onLoad"},
    {"onDebugSkipOut", "luaOnDebugSkipOut"},
}};

// The event a setEventHandler key sets; "onClickWait" is a second name of onClickWaitIn. Empty for other keys.
std::optional<ELuaEvent> LuaEventForKey(std::string_view key);

// The handler names, empty = none. Saved with the game, cleared by a reset.
class CLuaEventHandlers {
public:
    std::string& operator[](ELuaEvent event) { return m_names[static_cast<std::size_t>(event)]; }
    const std::string& operator[](ELuaEvent event) const { return m_names[static_cast<std::size_t>(event)]; }
    void Clear() { m_names = {}; }

private:
    std::array<std::string, kLuaEventCount> m_names;
};

} // namespace velmora
