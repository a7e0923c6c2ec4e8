// One Lua state with a memory ceiling and an instruction budget.
#include "lua/LuaState.h"

#include "lua/LuaMessages.h"

#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace velmora {
namespace {

// Instructions between two budget checks: rare enough to cost nothing, often enough to stop within microseconds.
constexpr int kHookInterval = 1000;

} // namespace

CLuaState::CLuaState(const CLimits& limits) : m_limits(limits) {
    m_state = lua_newstate(&CLuaState::Allocate, this);
    if (!m_state)
        return;
    lua_atpanic(m_state, &CLuaState::Panic);
    // Coroutines copy the hook of the thread that creates them, so every thread of the state counts.
    if (m_limits.instructions != 0 || m_limits.milliseconds != 0)
        lua_sethook(m_state, &CLuaState::CountHook, LUA_MASKCOUNT, kHookInterval);
}

CLuaState::~CLuaState() {
    if (!m_state)
        return;
    // Finalizers run while the state closes; they get a budget of their own.
    m_instructions = 0;
    m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_limits.milliseconds);
    lua_close(m_state);
}

void* CLuaState::Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize) {
    auto& state = *static_cast<CLuaState*>(self);
    if (newSize == 0) {
        std::free(block);
        state.m_bytes -= oldSize;
        return nullptr;
    }
    // Lua counts on shrinking never failing; only growth is held to the ceiling.
    const std::size_t ceiling = state.m_limits.memoryBytes + (state.m_collecting ? state.m_limits.memoryBytes / 8 : 0);
    if (newSize > oldSize && state.m_limits.memoryBytes != 0 && state.m_bytes - oldSize + newSize > ceiling)
        return nullptr;
    void* grown = std::realloc(block, newSize);
    if (!grown)
        return newSize <= oldSize ? block : nullptr;
    state.m_bytes = state.m_bytes - oldSize + newSize;
    return grown;
}

void CLuaState::CountHook(lua_State* L, lua_Debug*) {
    void* self = nullptr;
    lua_getallocf(L, &self);
    auto& state = *static_cast<CLuaState*>(self);
    const int interval = lua_gethookcount(L);
    state.m_instructions += static_cast<std::uint64_t>(interval);
    const bool outOfInstructions =
        state.m_limits.instructions != 0 && state.m_instructions > state.m_limits.instructions;
    const bool outOfTime = state.m_limits.milliseconds != 0 && std::chrono::steady_clock::now() > state.m_deadline;
    if (!outOfInstructions && !outOfTime) {
        if (interval != kHookInterval)
            lua_sethook(L, &CLuaState::CountHook, LUA_MASKCOUNT, kHookInterval);
        return;
    }
    // From here every instruction fails, so a pcall inside the runaway code cannot swallow the error for good:
    // the first instruction its caller runs fails too.
    if (interval != 1)
        lua_sethook(L, &CLuaState::CountHook, LUA_MASKCOUNT, 1);
    // Level 0 is the Lua function the hook interrupted: the error points at the runaway code.
    luaL_where(L, 0);
    const std::string_view text = outOfInstructions ? kLuaInstructionLimit : kLuaTimeLimit;
    lua_pushlstring(L, text.data(), text.size());
    lua_concat(L, 2);
    lua_error(L);
}

int CLuaState::Panic(lua_State* L) {
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", ErrorText(L, -1).c_str());
    return 0;
}

namespace {

struct CWorkCall {
    const CLuaState::CWork* work;
    std::string failure; // a C++ exception's text, raised as a Lua error once its handler has ended
};

} // namespace

int CLuaState::RunWork(lua_State* L) {
    auto& call = *static_cast<CWorkCall*>(lua_touserdata(L, 1));
    lua_pop(L, 1);
    // Lua's own errors are not std::exception and pass through; only ours are turned into Lua errors.
    try {
        (*call.work)(L);
        return 0;
    } catch (const std::exception& e) {
        call.failure = e.what();
    }
    return luaL_error(L, "%s", call.failure.c_str());
}

bool CLuaState::Protect(const CWork& work, std::string& outError) {
    if (!m_state) {
        outError = "not enough memory";
        return true;
    }
    if (m_depth == 0) {
        m_instructions = 0;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_limits.milliseconds);
    }
    ++m_depth;
    CWorkCall call{&work, {}};
    const int top = lua_gettop(m_state);
    const int status = lua_cpcall(m_state, &CLuaState::RunWork, &call);
    --m_depth;
    if (status == 0) {
        lua_settop(m_state, top);
        return false;
    }
    outError = ErrorText(m_state, -1);
    lua_settop(m_state, top);
    // Lua 5.1 does not collect before it gives up on an allocation; the failed work is garbage now, and the next
    // call should not meet the ceiling it left behind. The collection itself allocates a little (it resizes the
    // string table), so it may go an eighth past the ceiling; finalizers may run, so it is protected too.
    if (status == LUA_ERRMEM) {
        m_collecting = true;
        (void)lua_cpcall(m_state, &CLuaState::Collect, nullptr);
        m_collecting = false;
        lua_settop(m_state, top);
    }
    return true;
}

int CLuaState::Collect(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

std::string CLuaState::ErrorText(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
    case LUA_TSTRING: {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, idx, &length);
        return std::string(text, length);
    }
    case LUA_TNUMBER: {
        // Formatted here: lua_tostring would turn the value into a string inside the state.
        char text[64];
        std::snprintf(text, sizeof text, LUA_NUMBER_FMT, lua_tonumber(L, idx));
        return text;
    }
    default:
        return std::string("(error object is a ") + luaL_typename(L, idx) + " value)";
    }
}

} // namespace velmora
