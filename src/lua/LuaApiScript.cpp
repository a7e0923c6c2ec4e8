// Engine-API methods of the engine core: tags, the script position and its wait state, loaded script blocks, the
// debug skip, filters, event handlers, variables and the random generator.
#include "lua/DebugSkipTarget.h"
#include "lua/Lua.h"
#include "lua/LuaApi.h"
#include "lua/LuaMessages.h"
#include "lua/LuaValues.h"

#include <lua.hpp>

#include <utility>
#include <vector>

namespace velmora {
namespace {

ILuaEngine* Engine(lua_State* L) {
    return LuaApiHost(L).Services().engine;
}

// Blocks built by Lua carry line -1, or while debug mode is on the negated line of the calling Lua code and its
// source, so that traces and errors point into the Lua code.
void MarkLuaOrigin(lua_State* L, CLuaTagBlock& block) {
    block.line = -1;
    ILuaLog* log = LuaApiHost(L).Services().log;
    if (!log || !log->IsDebugMode())
        return;
    const CLuaLocation location = LuaCallerLocation(L);
    if (!location.known)
        return;
    if (location.line > 0)
        block.line = -location.line;
    block.sourceFile = location.source;
}

int RunTag(lua_State* L, bool enqueue) {
    CLuaTagBlock block;
    // ReadLuaTagBlock returns true on a bad argument, whether a table or a name was given.
    if (ReadLuaTagBlock(L, kLuaFirstArg, block))
        return LuaArgumentError(L, "tag");
    MarkLuaOrigin(L, block);
    // The same marked block goes to one of two engine calls, chosen by enqueue. With no engine
    // nothing happens, and the method returns nothing either way.
    if (ILuaEngine* engine = Engine(L))
        enqueue ? engine->EnqueueTag(block) : engine->ExecuteTag(block);
    return 0;
}

// tag(tag table | tag name)
int Tag(lua_State* L) {
    return RunTag(L, false);
}

// enqueueTag(tag table | tag name)
int EnqueueTag(lua_State* L) {
    return RunTag(L, true);
}

// getScriptStatus() -> number
int GetScriptStatus(lua_State* L) {
    ILuaEngine* engine = Engine(L);
    // Gives 0 when there is no engine.
    lua_pushnumber(L, engine ? engine->Status() : 0);
    return 1;
}

// setScriptStatus(number)
int SetScriptStatus(lua_State* L) {
    if (lua_type(L, kLuaFirstArg) != LUA_TNUMBER)
        return LuaArgumentError(L, "setScriptStatus");
    if (ILuaEngine* engine = Engine(L))
        engine->SetStatus(LuaNumberToInt32(lua_tonumber(L, kLuaFirstArg)));
    return 0;
}

// getScriptWaitReason() -> {time, textTween, textClearTween, sound, video}
int GetScriptWaitReason(lua_State* L) {
    lua_newtable(L);
    ILuaEngine* engine = Engine(L);
    if (!engine)
        return 1;
    // Each field is set only when that reason is present; text and page clear become the number 1.
    // An empty table means no reason, or no engine.
    const CLuaWaitReason reason = engine->WaitReason();
    if (reason.time) {
        lua_pushnumber(L, *reason.time);
        lua_setfield(L, -2, "time");
    }
    if (reason.text) {
        lua_pushnumber(L, 1);
        lua_setfield(L, -2, "textTween");
    }
    if (reason.pageClear) {
        lua_pushnumber(L, 1);
        lua_setfield(L, -2, "textClearTween");
    }
    if (reason.sound) {
        lua_pushlstring(L, reason.sound->data(), reason.sound->size());
        lua_setfield(L, -2, "sound");
    }
    if (reason.video) {
        lua_pushlstring(L, reason.video->data(), reason.video->size());
        lua_setfield(L, -2, "video");
    }
    return 1;
}

// getScriptStack() -> {{file, index, reservedCommands = {block, ...}}, ...}
int GetScriptStack(lua_State* L) {
    ILuaEngine* engine = Engine(L);
    const std::vector<CLuaStackEntry> stack = engine ? engine->ScriptStack() : std::vector<CLuaStackEntry>();
    // The outer array is presized and filled at 1 through n in the engine's order. Each entry
    // holds its reserved blocks as its own 1-based array.
    lua_createtable(L, static_cast<int>(stack.size()), 0);
    int position = 0;
    for (const CLuaStackEntry& entry : stack) {
        lua_createtable(L, 0, 3);
        lua_pushlstring(L, entry.file.data(), entry.file.size());
        lua_setfield(L, -2, "file");
        lua_pushnumber(L, entry.index);
        lua_setfield(L, -2, "index");
        lua_createtable(L, static_cast<int>(entry.reserved.size()), 0);
        int reserved = 0;
        for (const CLuaTagBlock& block : entry.reserved) {
            PushLuaTagBlock(L, block);
            lua_rawseti(L, -2, ++reserved);
        }
        lua_setfield(L, -2, "reservedCommands");
        // After reservedCommands is set, the entry table is on top with the outer array below it,
        // hence index -2.
        lua_rawseti(L, -2, ++position);
    }
    return 1;
}

// Reads {file = string, index = number}; true when the argument is not that.
bool ReadPosition(lua_State* L, std::string& outFile, std::int32_t& outIndex) {
    // Shared by setScriptStack and getScriptBlock. Both fields must be present with the right
    // types, and index goes through LuaNumberToInt32.
    if (lua_type(L, kLuaFirstArg) != LUA_TTABLE)
        return true;
    double index = 0;
    if (LuaStringField(L, kLuaFirstArg, "file", outFile) != ELuaField::Present ||
        LuaNumberField(L, kLuaFirstArg, "index", index) != ELuaField::Present)
        return true;
    outIndex = LuaNumberToInt32(index);
    return false;
}

// setScriptStack{file = string, index = number}
int SetScriptStack(lua_State* L) {
    std::string file;
    std::int32_t index = 0;
    if (ReadPosition(L, file, index))
        return LuaArgumentError(L, "setScriptStack");
    if (ILuaEngine* engine = Engine(L))
        engine->SetScriptPosition(file, index);
    return 0;
}

// getScriptBlock{file = string, index = number} -> block table
int GetScriptBlock(lua_State* L) {
    std::string file;
    std::int32_t index = 0;
    if (ReadPosition(L, file, index))
        return LuaArgumentError(L, "getScriptBlock");
    ILuaEngine* engine = Engine(L);
    CLuaTagBlock block;
    // ScriptBlock returns true when the block is not found. The caller then gets a debug message
    // and an empty table, not nil.
    if (!engine || engine->ScriptBlock(file, index, block)) {
        LuaApiHost(L).PrintFrom(L, 1, LuaEngineText(kLuaBlockNotFound), false);
        lua_newtable(L);
        return 1;
    }
    PushLuaTagBlock(L, block);
    return 1;
}

// debugSkip{index = number | line = number | label = string}
int DebugSkip(lua_State* L) {
    if (lua_type(L, kLuaFirstArg) != LUA_TTABLE)
        return LuaArgumentError(L, "debugSkip");
    CDebugSkipRequest request;
    double number = 0;
    std::string label;
    // All three fields are read before any check. One field of the wrong type rejects the call
    // even if another is valid, and at least one field must be present. number is reused, but each
    // value is copied out right after its read.
    const ELuaField index = LuaNumberField(L, kLuaFirstArg, "index", number);
    if (index == ELuaField::Present)
        request.index = LuaNumberToInt32(number);
    const ELuaField line = LuaNumberField(L, kLuaFirstArg, "line", number);
    if (line == ELuaField::Present)
        request.line = LuaNumberToInt32(number);
    const ELuaField labelField = LuaStringField(L, kLuaFirstArg, "label", label);
    if (labelField == ELuaField::Present)
        request.label = label;
    if (index == ELuaField::WrongType || line == ELuaField::WrongType || labelField == ELuaField::WrongType ||
        (!request.index && !request.line && !request.label))
        return LuaArgumentError(L, "debugSkip");
    ILuaEngine* engine = Engine(L);
    if (!engine)
        return 0;
    // Precedence is applied by ResolveDebugSkipTarget: {index = 5, label = "x"} goes to block 5
    // whatever the label. With no target, a message is printed and the engine's skip target is not
    // set.
    const std::optional<std::int32_t> target = ResolveDebugSkipTarget(request, *engine);
    if (!target) {
        LuaApiHost(L).PrintFrom(L, 1, LuaEngineText(kLuaSkipTargetNotFound), false);
        return 0;
    }
    engine->SetDebugSkipTarget(*target);
    return 0;
}

// setTagFilter(table)
int SetTagFilter(lua_State* L) {
    if (lua_type(L, kLuaFirstArg) != LUA_TTABLE)
        return LuaArgumentError(L, "setTagFilter");
    // The table is kept by registry reference and CallTagFilter looks up entries on each call, so
    // later edits to the same table in Lua change what is filtered.
    LuaApiHost(L).SetTagFilter(L, kLuaFirstArg);
    return 0;
}

// setLogFilter(function)
int SetLogFilter(lua_State* L) {
    if (lua_type(L, kLuaFirstArg) != LUA_TFUNCTION)
        return LuaArgumentError(L, "setLogFilter");
    // Replaces any earlier log filter. Replace releases the old reference.
    LuaApiHost(L).SetLogFilter(L, kLuaFirstArg);
    return 0;
}

// setEventHandler{onEnterFrame = name, ...}
int SetEventHandler(lua_State* L) {
    if (lua_type(L, kLuaFirstArg) != LUA_TTABLE)
        return LuaArgumentError(L, "setEventHandler");
    // Checked whole before anything is set, so a wrong entry sets nothing.
    std::vector<std::pair<ELuaEvent, std::string>> names;
    lua_pushnil(L);
    while (lua_next(L, kLuaFirstArg)) {
        // Keys that are not strings or not event names are skipped. Only a known event with a
        // non-string value rejects the call, so {onEnterFrame = "tick", foo = 1} sets one handler.
        const std::optional<ELuaEvent> event =
            lua_type(L, -2) == LUA_TSTRING ? LuaEventForKey(LuaString(L, -2)) : std::nullopt;
        if (event) {
            if (lua_type(L, -1) != LUA_TSTRING) {
                // Pops both key and value so the stack is back to the argument before the error is
                // reported.
                lua_pop(L, 2);
                return LuaArgumentError(L, "setEventHandler");
            }
            names.emplace_back(*event, LuaString(L, -1));
        }
        lua_pop(L, 1);
    }
    CLuaEventHandlers& handlers = LuaApiHost(L).EventHandlers();
    // Only the named events change; any event left out keeps its current handler.
    for (auto& [event, name] : names)
        handlers[event] = std::move(name);
    return 0;
}

// var(name) -> string
int Var(lua_State* L) {
    if (lua_type(L, kLuaFirstArg) != LUA_TSTRING)
        return LuaArgumentError(L, "var");
    ILuaVariables* variables = LuaApiHost(L).Services().variables;
    // With no variables service the result is nil, while any looked-up variable is returned as a
    // string.
    if (!variables) {
        lua_pushnil(L);
        return 1;
    }
    const std::string value = variables->Value(LuaString(L, kLuaFirstArg));
    lua_pushlstring(L, value.data(), value.size());
    return 1;
}

// random() -> 0 … 65535
int Random(lua_State* L) {
    ILuaEngine* engine = Engine(L);
    // Gives 0 when there is no engine.
    lua_pushnumber(L, engine ? engine->Random() : 0);
    return 1;
}

} // namespace

void AddLuaScriptMethods(lua_State* L, CLua& host) {
    AddLuaMethods(L, host,
                  {
                      {"tag", &Tag},
                      {"enqueueTag", &EnqueueTag},
                      {"getScriptStatus", &GetScriptStatus},
                      {"setScriptStatus", &SetScriptStatus},
                      {"getScriptWaitReason", &GetScriptWaitReason},
                      {"getScriptStack", &GetScriptStack},
                      {"setScriptStack", &SetScriptStack},
                      {"getScriptBlock", &GetScriptBlock},
                      {"debugSkip", &DebugSkip},
                      {"setTagFilter", &SetTagFilter},
                      {"setLogFilter", &SetLogFilter},
                      {"setEventHandler", &SetEventHandler},
                      {"var", &Var},
                      {"random", &Random},
                  });
}

} // namespace velmora
