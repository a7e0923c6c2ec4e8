// Engine-API methods served by the host itself and the system around it: debug output, the debug-server response,
// the clock, text encodings, the clipboard, and images and font caches kept by the display.
#include "lua/Lua.h"
#include "lua/LuaApi.h"
#include "lua/LuaValues.h"

#include "file/CharCode.h"
#include "file/TextConvert.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"

#include <lua.hpp>

#include <optional>

namespace velmora {
namespace {

// Detection looks at no more than this many bytes.
constexpr std::size_t kDetectBytes = 8192;

// debug(text) or debug{level = number, data = string, raw = boolean}
int Debug(lua_State* L) {
    CLua& host = LuaApiHost(L);
    if (lua_type(L, kLuaFirstArg) == LUA_TSTRING) {
        host.PrintFrom(L, 0, LuaString(L, kLuaFirstArg), false);
        return 0;
    }
    if (lua_type(L, kLuaFirstArg) != LUA_TTABLE)
        return LuaArgumentError(L, "debug");
    int level = 0;
    std::string data;
    bool raw = false;
    lua_pushnil(L);
    while (lua_next(L, kLuaFirstArg)) {
        const std::string key = lua_type(L, -2) == LUA_TSTRING ? LuaString(L, -2) : std::string();
        const int type = lua_type(L, -1);
        if (key == "level" && type == LUA_TNUMBER) {
            level = LuaNumberToInt32(lua_tonumber(L, -1));
        } else if (key == "data" && type == LUA_TSTRING) {
            data = LuaString(L, -1);
        } else if (key == "raw" && type == LUA_TBOOLEAN) {
            raw = lua_toboolean(L, -1) != 0;
        } else {
            lua_pop(L, 2);
            return LuaArgumentError(L, "debug");
        }
        lua_pop(L, 1);
    }
    host.PrintFrom(L, level, data, raw);
    return 0;
}

// setHttpResponse(text)
int SetHttpResponse(lua_State* L) {
    if (lua_type(L, kLuaFirstArg) != LUA_TSTRING)
        return LuaArgumentError(L, "setHttpResponse");
    LuaApiHost(L).SetText(LuaString(L, kLuaFirstArg));
    return 0;
}

// now() -> milliseconds, top bit clear. POSIX clocks count milliseconds already; there is no resolution to raise.
int Now(lua_State* L) {
    IClock* clock = LuaApiHost(L).Services().clock;
    const std::uint64_t now = clock ? clock->Milliseconds() : 0;
    lua_pushnumber(L, static_cast<double>(now & 0x7FFFFFFFu));
    return 1;
}

std::optional<ETextEncoding> EncodingByName(const std::string& name) {
    if (name == "sjis")
        return ETextEncoding::ShiftJis;
    if (name == "euc")
        return ETextEncoding::EucJp;
    if (name == "jis")
        return ETextEncoding::Iso2022Jp;
    if (name == "utf8")
        return ETextEncoding::Utf8;
    return std::nullopt;
}

// convertEncoding{from = name, to = name, source = text} -> text
int ConvertEncoding(lua_State* L) {
    if (lua_type(L, kLuaFirstArg) != LUA_TTABLE)
        return LuaArgumentError(L, "convertEncoding");
    std::string fromName, toName, source;
    const ELuaField from = LuaStringField(L, kLuaFirstArg, "from", fromName);
    if (from == ELuaField::WrongType || LuaStringField(L, kLuaFirstArg, "to", toName) != ELuaField::Present ||
        LuaStringField(L, kLuaFirstArg, "source", source) != ELuaField::Present)
        return LuaArgumentError(L, "convertEncoding");
    const std::optional<ETextEncoding> to = EncodingByName(toName);
    if (!to)
        return LuaArgumentError(L, "convertEncoding");
    std::optional<ETextEncoding> encoding = EncodingByName(fromName);
    if (!encoding) {
        encoding = DetectEncoding(std::string_view(source).substr(0, kDetectBytes));
        // What the detector cannot name is taken for the engine's usual code.
        if (*encoding == ETextEncoding::Unknown)
            encoding = ETextEncoding::ShiftJis;
    }
    std::string converted;
    if (*encoding == *to)
        converted = source;
    else if (ConvertText(source, *encoding, *to, converted))
        converted.clear(); // a text that does not convert gives the empty string
    lua_pushlstring(L, converted.data(), converted.size());
    return 1;
}

// writeClipboard(text): the text is in the game's character code; the clipboard takes UTF-8.
int WriteClipboard(lua_State* L) {
    if (lua_type(L, kLuaFirstArg) != LUA_TSTRING)
        return LuaArgumentError(L, "writeClipboard");
    IClipboard* clipboard = LuaApiHost(L).Services().clipboard;
    if (!clipboard)
        return 0;
    const std::string text = LuaString(L, kLuaFirstArg);
    std::string utf8 = ToUtf8(text, GetProcessCharCode());
    if (utf8.empty() && !text.empty() && IsValidUtf8(text))
        utf8 = text;
    (void)clipboard->SetText(utf8);
    return 0;
}

int DisplayCall(lua_State* L, const char* method, void (ILuaDisplay::*call)(const std::string&)) {
    if (lua_type(L, kLuaFirstArg) != LUA_TSTRING)
        return LuaArgumentError(L, method);
    if (ILuaDisplay* display = LuaApiHost(L).Services().display)
        (display->*call)(LuaString(L, kLuaFirstArg));
    return 0;
}

// bindSurface(name)
int BindSurface(lua_State* L) {
    return DisplayCall(L, "bindSurface", &ILuaDisplay::BindSurface);
}

// unbindSurface(name)
int UnbindSurface(lua_State* L) {
    return DisplayCall(L, "unbindSurface", &ILuaDisplay::UnbindSurface);
}

// restoreFontCache(prefix); its message names the older method name.
int RestoreFontCache(lua_State* L) {
    return DisplayCall(L, "loadFontCache", &ILuaDisplay::RestoreFontCache);
}

} // namespace

void AddLuaHostMethods(lua_State* L, CLua& host) {
    AddLuaMethods(L, host,
                  {
                      {"debug", &Debug},
                      {"setHttpResponse", &SetHttpResponse},
                      {"now", &Now},
                      {"convertEncoding", &ConvertEncoding},
                      {"writeClipboard", &WriteClipboard},
                      {"bindSurface", &BindSurface},
                      {"unbindSurface", &UnbindSurface},
                      {"restoreFontCache", &RestoreFontCache},
                  });
}

} // namespace velmora
