// The engine API: the methods of the engine object Lua code receives, and what their implementations share.
#pragma once

#include <initializer_list>
#include <string_view>

struct lua_State;

namespace velmora {

class CLua;

// Methods take their arguments after the engine object (e:method(arg) passes the object first).
inline constexpr int kLuaFirstArg = 2;

struct CLuaMethod {
    const char* name;
    int (*function)(lua_State* L);
};

// Pushes the table of every engine-API method, each bound to host.
void PushLuaEngineMethods(lua_State* L, CLua& host);
// Adds methods bound to host to the table at the top of the stack.
void AddLuaMethods(lua_State* L, CLua& host, std::initializer_list<CLuaMethod> methods);
// The host a method is bound to.
CLua& LuaApiHost(lua_State* L);
// Prints "<method>の引数が不正です" as debug output at level 1 and returns nil to Lua.
int LuaArgumentError(lua_State* L, std::string_view method);

// The method groups, one per service.
void AddLuaScriptMethods(lua_State* L, CLua& host);
void AddLuaHostMethods(lua_State* L, CLua& host);
void AddLuaFileMethods(lua_State* L, CLua& host);
void AddLuaInputMethods(lua_State* L, CLua& host);

} // namespace velmora
