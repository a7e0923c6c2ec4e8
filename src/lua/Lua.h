// CLua: the Lua host. One Lua state for the whole run with the standard libraries, the LuaSocket core and the
// pluto persistence library, and one engine object whose methods form the engine API.
#pragma once

#include "lua/LuaEvents.h"
#include "lua/LuaServices.h"
#include "lua/LuaState.h"

#include <string>
#include <string_view>

struct lua_State;

namespace velmora {

struct CLuaLocation;

class CLua {
public:
    explicit CLua(const CLuaServices& services, const CLuaState::CLimits& limits = {});
    ~CLua();
    CLua(const CLua&) = delete;
    CLua& operator=(const CLua&) = delete;

    // Compiles and runs a chunk, which receives the engine object as its argument; true on failure, with the error
    // kept as the text.
    [[nodiscard]] bool RunString(const std::string& source);
    // Calls the function a dotted name (a.b.c) reaches from the globals through nested tables, with the engine
    // object and, when params is not empty, a table of them. True on failure, with the error kept as the text.
    [[nodiscard]] bool CallFunction(const std::string& name, const CLuaParams& params = {});
    // Whether the tag filter drops a block that came from a scenario file (blocks built by Lua are never offered).
    // A failing filter is reported and the tag runs.
    bool CallTagFilter(const CLuaTagBlock& block);
    // Whether the log filter suppresses a log line. A failing filter is removed and reported, and the line shows.
    bool CallLogFilter(const std::string& text);
    // Calls the event's handler if one is set (onSave and onLoad get a table whose `file` is the save file). A
    // failure is reported at level 1 and clears the handler, so a broken handler runs once.
    void RunEventHandler(ELuaEvent event, const std::string& saveFile = {});
    // Debug output from the engine's side: gated by the debug mode and level, indented by the call depth, with the
    // "Lua: " prefix unless raw.
    void Print(int level, std::string_view text, bool raw);

    // The text slot: the last error, or the response Lua code set for the running debug-server request.
    const std::string& Text() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    void ClearText() { m_text.clear(); }

    CLuaEventHandlers& EventHandlers() { return m_handlers; }
    const CLuaEventHandlers& EventHandlers() const { return m_handlers; }
    bool HasTagFilter() const { return m_tagFilter >= 0; }
    bool HasLogFilter() const { return m_logFilter >= 0; }

    // The key that signs function bytecode in persisted strings; only strings signed with it unpersist functions.
    // A fresh random key is chosen at construction.
    void SetPersistKey(std::string key) { m_persistKey = std::move(key); }

    // Compiles a chunk without running it; true on a syntax error, described in outError.
    [[nodiscard]] static bool CheckSyntax(const std::string& source, const std::string& chunkName,
                                          std::string& outError);

    // Used by the engine API while Lua code runs (L is the running thread).
    const CLuaServices& Services() const { return m_services; }
    void PrintFrom(lua_State* L, int level, std::string_view text, bool raw);
    void PushEngineObject(lua_State* L) const;
    // Replaces a filter with the value at idx (a table for tags, a function for the log).
    void SetTagFilter(lua_State* L, int idx) { Replace(L, idx, m_tagFilter); }
    void SetLogFilter(lua_State* L, int idx) { Replace(L, idx, m_logFilter); }

private:
    void Setup(lua_State* L);
    void Report(int level, const std::string& text);
    void WriteDebugLine(int level, const CLuaLocation* location, std::string_view text, bool raw);
    static void Replace(lua_State* L, int idx, int& ref);
    void Release(int& ref);

    CLuaServices m_services;
    std::string m_text;
    CLuaEventHandlers m_handlers;
    std::string m_persistKey;
    bool m_inLogFilter = false;
    // Registry references; negative = none. The destructor releases the filters before the state closes.
    int m_engineObject = -1;
    int m_tagFilter = -1;
    int m_logFilter = -1;
    CLuaState m_state;
};

} // namespace velmora
