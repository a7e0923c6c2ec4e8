// Conversions between engine values and Lua values.
#include "lua/LuaValues.h"

#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <limits>

namespace velmora {
namespace {

// Turns a negative stack index into an absolute one, so it still names the same slot after later
// pushes; pseudo-indices (the registry and those below it) and positive indices pass through
// unchanged. With 5 values on the stack, -2 becomes 4.
int Absolute(lua_State* L, int idx) {
    return idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(L) + idx + 1 : idx;
}

// Truncates toward zero before clamping, so -2.7 gives -2, and 3e10 as an int32 gives 2147483647.
template <typename T> T ClampedIntegerPart(double number) {
    if (std::isnan(number))
        return 0;
    const double whole = std::trunc(number);
    if (whole <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    // The largest int64 is not a double; anything at or above 2^63 clamps.
    if (whole >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(whole);
}

// Uses Lua's own number format, so a number reads as the same text tostring would give it.
std::string NumberText(double number) {
    char text[64];
    std::snprintf(text, sizeof text, LUA_NUMBER_FMT, number);
    return text;
}

void SetStringField(lua_State* L, const char* key, const std::string& value) {
    lua_pushlstring(L, value.data(), value.size());
    lua_setfield(L, -2, key);
}

} // namespace

std::int32_t LuaNumberToInt32(double number) {
    return ClampedIntegerPart<std::int32_t>(number);
}

std::string LuaIntegerPartText(double number) {
    return std::to_string(ClampedIntegerPart<std::int64_t>(number));
}

// Numbers are formatted here rather than through lua_tolstring, which would convert the stack slot
// into a string in place and so could break a lua_next traversal over that key.
std::string LuaString(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TNUMBER)
        return NumberText(lua_tonumber(L, idx));
    if (lua_type(L, idx) != LUA_TSTRING)
        return {};
    std::size_t length = 0;
    const char* text = lua_tolstring(L, idx, &length);
    return std::string(text, length);
}

std::string LuaValueText(lua_State* L, int idx) {
    idx = Absolute(L, idx);
    // luaL_callmeta pushes a result only when a __tostring metamethod exists; a result that is
    // neither a string nor a number is reported by its type name.
    if (luaL_callmeta(L, idx, "__tostring")) {
        std::string text = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER
                               ? LuaString(L, -1)
                               : std::string(luaL_typename(L, -1));
        lua_pop(L, 1);
        return text;
    }
    switch (lua_type(L, idx)) {
    case LUA_TSTRING:
    case LUA_TNUMBER:
        return LuaString(L, idx);
    case LUA_TBOOLEAN:
        return lua_toboolean(L, idx) ? "true" : "false";
    case LUA_TNIL:
        return "nil";
    // Other types read as "type: address", the form tostring gives them.
    default: {
        char text[96];
        std::snprintf(text, sizeof text, "%s: %p", luaL_typename(L, idx), lua_topointer(L, idx));
        return text;
    }
    }
}

// Only a real string counts as Present; a number here is WrongType. outValue is written only when
// Present, and the stack is left as it was found.
ELuaField LuaStringField(lua_State* L, int idx, const char* key, std::string& outValue) {
    lua_getfield(L, idx, key);
    ELuaField result = ELuaField::WrongType;
    if (lua_isnil(L, -1)) {
        result = ELuaField::Absent;
    } else if (lua_type(L, -1) == LUA_TSTRING) {
        outValue = LuaString(L, -1);
        result = ELuaField::Present;
    }
    lua_pop(L, 1);
    return result;
}

// Likewise, a numeric string is WrongType, not converted.
ELuaField LuaNumberField(lua_State* L, int idx, const char* key, double& outValue) {
    lua_getfield(L, idx, key);
    ELuaField result = ELuaField::WrongType;
    if (lua_isnil(L, -1)) {
        result = ELuaField::Absent;
    } else if (lua_type(L, -1) == LUA_TNUMBER) {
        outValue = lua_tonumber(L, -1);
        result = ELuaField::Present;
    }
    lua_pop(L, 1);
    return result;
}

// The new table has no metatable, so rawset stores each pair directly; the hash part is sized to
// the parameter count.
void PushLuaParams(lua_State* L, const CLuaParams& params) {
    lua_createtable(L, 0, static_cast<int>(params.size()));
    for (const auto& [name, value] : params) {
        lua_pushlstring(L, name.data(), name.size());
        lua_pushlstring(L, value.data(), value.size());
        lua_rawset(L, -3);
    }
}

// sourceFile is not exposed to Lua; the line goes in as a number.
void PushLuaTagBlock(lua_State* L, const CLuaTagBlock& block) {
    lua_createtable(L, 0, 3);
    SetStringField(L, "command", block.name);
    lua_pushnumber(L, block.line);
    lua_setfield(L, -2, "line");
    PushLuaParams(L, block.params);
    lua_setfield(L, -2, "parameter");
}

bool ReadLuaTagBlock(lua_State* L, int idx, CLuaTagBlock& outBlock) {
    idx = Absolute(L, idx);
    // Reset first, so a rejected value leaves an empty block and a bare tag name gives a block
    // with no parameters.
    outBlock = CLuaTagBlock();
    if (lua_type(L, idx) == LUA_TSTRING) {
        outBlock.name = LuaString(L, idx);
        return false;
    }
    if (lua_type(L, idx) != LUA_TTABLE)
        return true;
    // Read raw, so an __index metamethod cannot supply the name.
    lua_rawgeti(L, idx, 1);
    const bool named = lua_type(L, -1) == LUA_TSTRING;
    if (named)
        outBlock.name = LuaString(L, -1);
    lua_pop(L, 1);
    if (!named)
        return true;
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        // Only string keys are parameters; the name and any other positional values are not.
        if (lua_type(L, -2) == LUA_TSTRING) {
            std::string value =
                lua_type(L, -1) == LUA_TNUMBER ? LuaIntegerPartText(lua_tonumber(L, -1)) : LuaValueText(L, -1);
            outBlock.params.insert_or_assign(LuaString(L, -2), std::move(value));
        }
        lua_pop(L, 1);
    }
    return false;
}

// Level 1 is absent when no Lua code called the running C function, and the location then stays
// unknown. A source starting with '@' marks a chunk loaded from a file.
CLuaLocation LuaCallerLocation(lua_State* L) {
    CLuaLocation location;
    lua_Debug ar;
    // Level 0 is the running C function, level 1 the code that called it.
    if (!lua_getstack(L, 1, &ar) || !lua_getinfo(L, "Sl", &ar))
        return location;
    location.known = true;
    location.line = ar.currentline;
    if (ar.source && ar.source[0] == '@') {
        location.named = true;
        location.source = ar.source + 1;
    } else {
        location.source = ar.short_src;
    }
    return location;
}

} // namespace velmora
