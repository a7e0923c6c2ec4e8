// CLua: the Lua host.
#include "lua/Lua.h"

#include "lua/LuaApi.h"
#include "lua/LuaMessages.h"
#include "lua/LuaValues.h"
#include "lua/Pluto.h"

#include <lua.hpp>

#include <random>

namespace velmora {
namespace {

// The text __tostring returns for the engine object, so tostring on it in Lua gives this fixed
// label.
constexpr char kEngineObjectText[] = "Engine Object";

int EngineObjectToString(lua_State* L) {
    lua_pushstring(L, kEngineObjectText);
    return 1;
}

// Fills 32 bytes, each the low eight bits of one random_device draw. The constructor makes this
// the first persist key, so each host starts with its own key until SetPersistKey replaces it.
std::string RandomKey() {
    std::random_device device;
    std::string key(32, '\0');
    for (char& byte : key)
        byte = static_cast<char>(device() & 0xFF);
    return key;
}

// Pushes what a dotted name reaches from the globals through nested tables; false (nothing pushed) when a step is
// not a table or the end is not a function.
bool PushFunctionByName(lua_State* L, const std::string& name) {
    // Starts from the globals table. Each pass looks up one dot-separated part in the table on
    // top, then removes that table, so only one value is left on the stack. Example: "a.b.c" gets
    // a, then a.b, then a.b.c. If a.b is not a table, the next pass pops it and returns false.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    std::size_t start = 0;
    for (;;) {
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            return false;
        }
        const std::size_t dot = name.find('.', start);
        const std::string part = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        lua_getfield(L, -1, part.c_str());
        lua_remove(L, -2);
        // The last part has no dot after it, so the loop ends holding the final value without
        // checking that it is a table.
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    if (lua_isfunction(L, -1))
        return true;
    lua_pop(L, 1);
    return false;
}

} // namespace

// m_persistKey is declared before m_state, so the key exists before Setup runs. Setup runs under
// Protect, so a Lua error while opening the libraries is reported at level 1 instead of leaving
// the constructor.
CLua::CLua(const CLuaServices& services, const CLuaState::CLimits& limits)
    : m_services(services), m_persistKey(RandomKey()), m_state(limits) {
    std::string error;
    if (m_state.Protect([this](lua_State* L) { Setup(L); }, error))
        Report(1, "[Lua] " + error);
}

// Runs before any member is destroyed, so both filter references are dropped while m_state, the
// last member and so the first destroyed, is still open.
CLua::~CLua() {
    Release(m_tagFilter);
    Release(m_logFilter);
}

void CLua::Setup(lua_State* L) {
    luaL_openlibs(L);

    // The library table is stored both as the global pluto and as package.loaded.pluto, so require
    // "pluto" gives the same table. The final pop of three drops the library table, package and
    // package.loaded.
    PushPlutoLibrary(L, &m_persistKey);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "pluto");
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, "pluto");
    lua_pop(L, 3);

    // The methods are also the global CLua, as a bound class of that name would be.
    lua_newuserdata(L, 0);
    // The engine object is a zero-size userdata whose metatable's __index is the method table, so
    // e:method() finds the methods while the object holds no data. The method table is duplicated
    // so one copy becomes the global and the other becomes __index.
    lua_createtable(L, 0, 2);
    PushLuaEngineMethods(L, *this);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "CLua");
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &EngineObjectToString);
    lua_setfield(L, -2, "__tostring");
    lua_setmetatable(L, -2);
    // luaL_ref pops the userdata into the registry, leaving the stack as Setup found it;
    // PushEngineObject pushes it again by this reference.
    m_engineObject = luaL_ref(L, LUA_REGISTRYINDEX);

    // The LuaSocket core is opened with the state, as the socket helper module expects to find it; a machine
    // without it still runs everything else.
    lua_getglobal(L, "require");
    lua_pushliteral(L, "socket.core");
    // A failed require leaves one error value, which is reported and popped. On success, nresults
    // 0 leaves nothing.
    if (lua_pcall(L, 1, 0, 0) != 0) {
        Report(1, "[Lua] " + CLuaState::ErrorText(L, -1));
        lua_pop(L, 1);
    }
}

void CLua::PushEngineObject(lua_State* L) const {
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_engineObject);
}

bool CLua::RunString(const std::string& source) {
    std::string error;
    const bool failed = m_state.Protect(
        [&](lua_State* L) {
            // A load error leaves its message on the stack; lua_error raises it so Protect
            // collects compile and runtime errors the same way. The source text itself is the
            // chunk name.
            if (luaL_loadbuffer(L, source.data(), source.size(), source.c_str()) != 0)
                lua_error(L);
            PushEngineObject(L);
            lua_call(L, 1, 0);
        },
        error);
    if (failed)
        m_text = error;
    return failed;
}

bool CLua::CallFunction(const std::string& name, const CLuaParams& params) {
    bool found = false;
    std::string error;
    const bool failed = m_state.Protect(
        [&](lua_State* L) {
            // A missing function is not a Lua error: found stays false and CallFunction still
            // returns true, with the not-found message as the text. A Lua error's text takes
            // priority over that message.
            if (!PushFunctionByName(L, name))
                return;
            found = true;
            PushEngineObject(L);
            int args = 1;
            // The handler receives either (engine) or (engine, params). The params table is never
            // passed empty.
            if (!params.empty()) {
                PushLuaParams(L, params);
                ++args;
            }
            lua_call(L, args, 0);
        },
        error);
    if (failed) {
        m_text = error;
        return true;
    }
    if (!found) {
        m_text = LuaEngineText(kLuaFunctionNotFound);
        return true;
    }
    return false;
}

bool CLua::CallTagFilter(const CLuaTagBlock& block) {
    // A negative line marks a block built by Lua, because MarkLuaOrigin sets -1 or a negated line.
    // Such blocks never reach the filter, and with no filter set nothing is dropped.
    if (block.line < 0 || m_tagFilter < 0)
        return false;
    bool drop = false;
    std::string error;
    const bool failed = m_state.Protect(
        [&](lua_State* L) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, m_tagFilter);
            lua_pushlstring(L, block.name.data(), block.name.size());
            // The filter is a table keyed by tag name, and an entry that is not a function lets
            // the tag run. Only a nonzero number result drops the tag: returning 1 drops it, while
            // 0, true or nil keep it.
            lua_gettable(L, -2);
            if (!lua_isfunction(L, -1))
                return;
            PushEngineObject(L);
            PushLuaParams(L, block.params);
            lua_call(L, 2, 1);
            drop = lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) != 0;
        },
        error);
    if (!failed)
        return drop;
    Report(1, "[Lua] TagFilter " + block.name + ": " + error);
    return false;
}

bool CLua::CallLogFilter(const std::string& text) {
    // Lines logged while the filter itself runs pass unfiltered rather than calling it again from within.
    if (m_logFilter < 0 || m_inLogFilter)
        return false;
    bool suppress = false;
    std::string error;
    // The flag is set just around Protect and cleared after it on either outcome, so a later line
    // is filtered normally even after a failure.
    m_inLogFilter = true;
    const bool failed = m_state.Protect(
        [&](lua_State* L) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, m_logFilter);
            PushEngineObject(L);
            lua_pushlstring(L, text.data(), text.size());
            lua_call(L, 2, 1);
            // As with the tag filter, only a nonzero number suppresses; any other result lets the
            // line show.
            suppress = lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) != 0;
        },
        error);
    m_inLogFilter = false;
    if (!failed)
        return suppress;
    // Removed before the report, which goes through the log and so would meet the filter again.
    Release(m_logFilter);
    Report(1, "[Lua] LogFilter: " + error);
    return false;
}

void CLua::RunEventHandler(ELuaEvent event, const std::string& saveFile) {
    // A copy: the handler may set handlers itself while it runs.
    const std::string name = m_handlers[event];
    if (name.empty())
        return;
    CLuaParams params;
    // Only save and load events pass the file table. Other handlers get just the engine object.
    if (event == ELuaEvent::Save || event == ELuaEvent::Load)
        params.emplace("file", saveFile);
    // CallFunction returns false on success. A name that no longer reaches a function also counts
    // as a failure here: it is reported with the not-found text and cleared.
    if (!CallFunction(name, params))
        return;
    // The event's numeric value indexes kLuaEventInfo directly, so that table's order must follow
    // ELuaEvent.
    const CLuaEventInfo& info = kLuaEventInfo[static_cast<std::size_t>(event)];
    Report(1, "[Lua] " + std::string(info.report) + " " + name + ": " + m_text);
    // A handler that installed a replacement before it failed keeps the replacement.
    if (m_handlers[event] == name)
        m_handlers[event].clear();
}

void CLua::Print(int level, std::string_view text, bool raw) {
    WriteDebugLine(level, nullptr, text, raw);
}

void CLua::PrintFrom(lua_State* L, int level, std::string_view text, bool raw) {
    const CLuaLocation location = LuaCallerLocation(L);
    WriteDebugLine(level, &location, text, raw);
}

void CLua::WriteDebugLine(int level, const CLuaLocation* location, std::string_view text, bool raw) {
    ILuaLog* log = m_services.log;
    // A line is dropped when there is no log, debug mode is off, or the log's level is below the
    // one asked for. Level 1 output needs DebugLevel 1 or more.
    if (!log || !log->IsDebugMode() || log->DebugLevel() < level)
        return;
    // The indent is two spaces per call level, so CallDepth 3 gives six spaces. raw skips only the
    // prefix, never the indent.
    std::string line(log->CallDepth() * 2, ' ');
    if (!raw) {
        // A named caller gives "source(line): ", for example "init.lua(12): "; any other caller
        // gets "Lua: ".
        if (location && location->named)
            line += location->source + "(" + std::to_string(location->line) + "): ";
        else
            line += "Lua: ";
    }
    line += text;
    log->WriteConsole(line);
}

void CLua::Report(int level, const std::string& text) {
    if (m_services.log)
        m_services.log->Report(level, text);
}

// The new value is referenced before the old reference is released, and ref ends up holding the
// new one. A negative ref means there was nothing to release.
void CLua::Replace(lua_State* L, int idx, int& ref) {
    lua_pushvalue(L, idx);
    const int added = luaL_ref(L, LUA_REGISTRYINDEX);
    if (ref >= 0)
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
    ref = added;
}

void CLua::Release(int& ref) {
    if (ref < 0)
        return;
    const int old = ref;
    // ref is set to -1 before the unref, so HasTagFilter and HasLogFilter report none whatever the
    // unref does. Any error from the unref is discarded.
    ref = -1;
    std::string error;
    (void)m_state.Protect([old](lua_State* L) { luaL_unref(L, LUA_REGISTRYINDEX, old); }, error);
}

bool CLua::CheckSyntax(const std::string& source, const std::string& chunkName, std::string& outError) {
    // Compiles in a separate, freshly made state with default limits, so no CLua instance is
    // needed and no host state is touched. The chunk is loaded but never run.
    CLuaState state(CLuaState::CLimits{});
    std::string error;
    const bool failed = state.Protect(
        [&](lua_State* L) {
            if (luaL_loadbuffer(L, source.data(), source.size(), chunkName.c_str()) != 0)
                lua_error(L);
        },
        error);
    if (failed)
        outError = error;
    return failed;
}

} // namespace velmora
