// Conversions between engine values and Lua values, and the readers the engine API checks its arguments with.
#pragma once

#include "lua/LuaServices.h"

#include <cstdint>
#include <string>

struct lua_State;

namespace velmora {

// A Lua number as an int32: the integer part, clamped to the range; NaN gives 0.
std::int32_t LuaNumberToInt32(double number);
// The integer part of a Lua number in decimal, clamped to int64; NaN gives "0".
std::string LuaIntegerPartText(double number);

// The string at idx (a string value, or a number in Lua's form); empty for other types.
std::string LuaString(lua_State* L, int idx);
// A value's string form as tostring gives it (honouring __tostring).
std::string LuaValueText(lua_State* L, int idx);

// How a table field looked: missing (nil), of the expected type, or of another type.
enum class ELuaField { Absent, Present, WrongType };
// Read t[key] of the table at idx (through metatables, as Lua code reads fields).
ELuaField LuaStringField(lua_State* L, int idx, const char* key, std::string& outValue);
ELuaField LuaNumberField(lua_State* L, int idx, const char* key, double& outValue);

// Pushes a table of parameter name -> value.
void PushLuaParams(lua_State* L, const CLuaParams& params);
// Pushes {command = name, line = line, parameter = {...}}.
void PushLuaTagBlock(lua_State* L, const CLuaTagBlock& block);
// Reads a tag given to tag or enqueueTag: a tag name, or a table whose element 1 is the name and whose string keys
// are the parameters (numbers as their integer part, other values in their string form). True when it is neither.
[[nodiscard]] bool ReadLuaTagBlock(lua_State* L, int idx, CLuaTagBlock& outBlock);

// Where the Lua code that called the running C function stands.
struct CLuaLocation {
    bool known = false; // a Lua function called it
    bool named = false; // its chunk came from a named source (a file)
    std::string source; // the file name without its '@', or Lua's short form of the chunk name
    int line = -1;      // the current line, -1 when unknown
};
CLuaLocation LuaCallerLocation(lua_State* L);

} // namespace velmora
