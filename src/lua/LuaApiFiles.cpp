// Engine-API methods over files: include, file, isFileExists and setMagicPath.
#include "lua/Lua.h"
#include "lua/LuaApi.h"
#include "lua/LuaMessages.h"
#include "lua/LuaValues.h"

#include <lua.hpp>

namespace velmora {
namespace {

ILuaFiles* Files(lua_State* L) {
    return LuaApiHost(L).Services().files;
}

// Runs the chunk that a load left on the stack (or the load's error); true on failure, with the error on the stack.
bool RunLoaded(lua_State* L, int loadStatus) {
    if (loadStatus != 0)
        return true;
    LuaApiHost(L).PushEngineObject(L);
    return lua_pcall(L, 1, 0, 0) != 0;
}

// include(name): a plain file first, then the engine's file layer, where an archive may hold a good copy of a file
// that is broken or missing on disk.
int Include(lua_State* L) {
    if (lua_type(L, kLuaFirstArg) != LUA_TSTRING)
        return LuaArgumentError(L, "include");
    CLua& host = LuaApiHost(L);
    const std::string name = LuaString(L, kLuaFirstArg);
    if (!RunLoaded(L, luaL_loadfile(L, name.c_str())))
        return 0;
    lua_pop(L, 1);
    std::string bytes;
    ILuaFiles* files = Files(L);
    if (!files || files->Read(name, bytes)) {
        host.PrintFrom(L, 1, LuaEngineText(kLuaIncludeNotFound), false);
        return 0;
    }
    if (RunLoaded(L, luaL_loadbuffer(L, bytes.data(), bytes.size(), name.c_str()))) {
        host.PrintFrom(L, 1, CLuaState::ErrorText(L, -1), false);
        lua_pop(L, 1);
    }
    return 0;
}

// file(name) -> the whole file
int File(lua_State* L) {
    if (lua_type(L, kLuaFirstArg) != LUA_TSTRING)
        return LuaArgumentError(L, "file");
    std::string bytes;
    ILuaFiles* files = Files(L);
    if (!files || files->Read(LuaString(L, kLuaFirstArg), bytes)) {
        LuaApiHost(L).PrintFrom(L, 1, LuaEngineText(kLuaFileNotFound), false);
        lua_pushnil(L);
        return 1;
    }
    lua_pushlstring(L, bytes.data(), bytes.size());
    return 1;
}

// isFileExists(name) -> boolean
int IsFileExists(lua_State* L) {
    if (lua_type(L, kLuaFirstArg) != LUA_TSTRING)
        return LuaArgumentError(L, "isFileExists");
    ILuaFiles* files = Files(L);
    lua_pushboolean(L, files && files->Exists(LuaString(L, kLuaFirstArg)));
    return 1;
}

// setMagicPath{alias, path}
int SetMagicPath(lua_State* L) {
    if (lua_type(L, kLuaFirstArg) != LUA_TTABLE)
        return LuaArgumentError(L, "setMagicPath");
    lua_rawgeti(L, kLuaFirstArg, 1);
    lua_rawgeti(L, kLuaFirstArg, 2);
    if (lua_type(L, -2) != LUA_TSTRING || lua_type(L, -1) != LUA_TSTRING) {
        lua_pop(L, 2);
        return LuaArgumentError(L, "setMagicPath");
    }
    if (ILuaFiles* files = Files(L))
        files->SetAlias(LuaString(L, -2), LuaString(L, -1));
    lua_pop(L, 2);
    return 0;
}

} // namespace

void AddLuaFileMethods(lua_State* L, CLua& host) {
    AddLuaMethods(L, host,
                  {
                      {"include", &Include},
                      {"file", &File},
                      {"isFileExists", &IsFileExists},
                      {"setMagicPath", &SetMagicPath},
                  });
}

} // namespace velmora
