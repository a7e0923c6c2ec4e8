// The engine API's method table and the helpers its methods share.
#include "lua/LuaApi.h"

#include "lua/Lua.h"
#include "lua/LuaMessages.h"

#include <lua.hpp>

#include <string>

namespace velmora {

// All groups add into the one new table on top, so a name added by a later group would replace an
// earlier one of the same name.
void PushLuaEngineMethods(lua_State* L, CLua& host) {
    lua_newtable(L);
    AddLuaScriptMethods(L, host);
    AddLuaHostMethods(L, host);
    AddLuaFileMethods(L, host);
    AddLuaInputMethods(L, host);
}

void AddLuaMethods(lua_State* L, CLua& host, std::initializer_list<CLuaMethod> methods) {
    for (const CLuaMethod& method : methods) {
        // Each method is a C closure whose one upvalue is a light userdata pointing at host, so
        // the host must outlive the state.
        lua_pushlightuserdata(L, &host);
        lua_pushcclosure(L, method.function, 1);
        lua_setfield(L, -2, method.name);
    }
}

CLua& LuaApiHost(lua_State* L) {
    // Valid only inside a function registered by AddLuaMethods, where upvalue 1 is that host
    // pointer.
    return *static_cast<CLua*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int LuaArgumentError(lua_State* L, std::string_view method) {
    std::string message(method);
    message += kLuaBadArgument;
    LuaApiHost(L).PrintFrom(L, 1, LuaEngineText(message), false);
    lua_pushnil(L);
    return 1;
}

} // namespace velmora
