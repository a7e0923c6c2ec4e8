// Engine-API methods over input: key states, the mouse point, touches and key overrides.
#include "lua/Lua.h"
#include "lua/LuaApi.h"
#include "lua/LuaValues.h"

#include <lua.hpp>

#include <cmath>

namespace velmora {
namespace {

// The override table holds the keys 0 … 255; -1 stands for all of them.
constexpr int kHighestOverrideKey = 255;

ILuaInput* Input(lua_State* L) {
    return LuaApiHost(L).Services().input;
}

// Rejects a non-number key. The key is converted by LuaNumberToInt32, and a missing input service
// answers false instead of failing.
int KeyState(lua_State* L, ILuaInput::EKeyQuery query, const char* method) {
    if (lua_type(L, kLuaFirstArg) != LUA_TNUMBER)
        return LuaArgumentError(L, method);
    ILuaInput* input = Input(L);
    lua_pushboolean(L, input && input->KeyState(query, LuaNumberToInt32(lua_tonumber(L, kLuaFirstArg))));
    return 1;
}

// isPush(key) -> boolean, and likewise the four others
int IsPush(lua_State* L) {
    return KeyState(L, ILuaInput::kPush, "isPush");
}
int IsDown(lua_State* L) {
    return KeyState(L, ILuaInput::kDown, "isDown");
}
int IsDownEdge(lua_State* L) {
    return KeyState(L, ILuaInput::kDownEdge, "isDownEdge");
}
int IsUpEdge(lua_State* L) {
    return KeyState(L, ILuaInput::kUpEdge, "isUpEdge");
}
int IsDecide(lua_State* L) {
    return KeyState(L, ILuaInput::kDecide, "isDecide");
}

// Builds {x = x, y = y} with room for the two fields. Used for the mouse point and for each touch.
void PushPoint(lua_State* L, double x, double y) {
    lua_createtable(L, 0, 2);
    lua_pushnumber(L, x);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, y);
    lua_setfield(L, -2, "y");
}

// getMousePoint() -> {x, y} in game coordinates
int GetMousePoint(lua_State* L) {
    ILuaInput* input = Input(L);
    // With no input service the result is a default-constructed CLuaPoint.
    const CLuaPoint point = input ? input->MousePoint() : CLuaPoint();
    PushPoint(L, point.x, point.y);
    return 1;
}

// getTouchCount() -> number
int GetTouchCount(lua_State* L) {
    ILuaInput* input = Input(L);
    lua_pushnumber(L, input ? input->TouchCount() : 0);
    return 1;
}

// getTouchPoint() -> {[touch id] = {x, y}} in game coordinates, rounded to whole units
int GetTouchPoint(lua_State* L) {
    // The result table is created first, so a missing input service still returns an empty table.
    lua_newtable(L);
    ILuaInput* input = Input(L);
    if (!input)
        return 1;
    const CLuaInputGeometry geometry = input->Geometry();
    for (const auto& [id, point] : input->Touches()) {
        // Each coordinate is moved by the offset, scaled, then rounded half up with floor(v +
        // 0.5). Example: x 130 with offsetX 10 and scale 0.5 gives 60 * 1 … (130 − 10) * 0.5 = 60,
        // plus 0.5 floors to 60; x 131 gives 60.5 + 0.5 = 61.
        PushPoint(L, std::floor((point.x - geometry.offsetX) * geometry.scale + 0.5),
                  std::floor((point.y - geometry.offsetY) * geometry.scale + 0.5));
        // Each touch is stored under its id as an integer key, so the table can have gaps when ids
        // are not consecutive.
        lua_rawseti(L, -2, id);
    }
    return 1;
}

// Shared by the two numeric setters; the member pointer picks which ILuaInput setter gets the
// converted number.
int NumberSetting(lua_State* L, const char* method, void (ILuaInput::*set)(int)) {
    if (lua_type(L, kLuaFirstArg) != LUA_TNUMBER)
        return LuaArgumentError(L, method);
    if (ILuaInput* input = Input(L))
        (input->*set)(LuaNumberToInt32(lua_tonumber(L, kLuaFirstArg)));
    return 0;
}

// setUseMultiTouch(number)
int SetUseMultiTouch(lua_State* L) {
    return NumberSetting(L, "setUseMultiTouch", &ILuaInput::SetTouchLimit);
}

// setFlickSensitivity(number)
int SetFlickSensitivity(lua_State* L) {
    return NumberSetting(L, "setFlickSensitivity", &ILuaInput::SetFlickSensitivity);
}

// overrideKey{key = number, status = number}; without key (or with -1) every key
int OverrideKey(lua_State* L) {
    if (lua_type(L, kLuaFirstArg) != LUA_TTABLE)
        return LuaArgumentError(L, "overrideKey");
    // key starts at -1, so a table without key applies to every key. status must always be given.
    double key = -1;
    double status = 0;
    // A missing key is accepted, but a key of another type is rejected. status must be present as
    // a number.
    const ELuaField keyField = LuaNumberField(L, kLuaFirstArg, "key", key);
    if (keyField == ELuaField::WrongType || LuaNumberField(L, kLuaFirstArg, "status", status) != ELuaField::Present)
        return LuaArgumentError(L, "overrideKey");
    // The range is checked after conversion: -1 through 255 pass, while -2 or 256 are rejected.
    const std::int32_t index = LuaNumberToInt32(key);
    if (index < -1 || index > kHighestOverrideKey)
        return LuaArgumentError(L, "overrideKey");
    if (ILuaInput* input = Input(L))
        input->OverrideKey(index, LuaNumberToInt32(status));
    return 0;
}

} // namespace

void AddLuaInputMethods(lua_State* L, CLua& host) {
    AddLuaMethods(L, host,
                  {
                      {"isPush", &IsPush},
                      {"isDown", &IsDown},
                      {"isDownEdge", &IsDownEdge},
                      {"isUpEdge", &IsUpEdge},
                      {"isDecide", &IsDecide},
                      {"getMousePoint", &GetMousePoint},
                      {"getTouchCount", &GetTouchCount},
                      {"getTouchPoint", &GetTouchPoint},
                      {"setUseMultiTouch", &SetUseMultiTouch},
                      {"setFlickSensitivity", &SetFlickSensitivity},
                      {"overrideKey", &OverrideKey},
                  });
}

} // namespace velmora
