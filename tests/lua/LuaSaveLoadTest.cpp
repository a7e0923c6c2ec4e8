// Lua state carried across a save and a load by the game's own onSave and onLoad handlers: pluto turns the state
// into a string kept in an engine variable, and a fresh engine with a fresh Lua state brings it back.
#include "app/StandaloneEngine.h"
#include "lua/Lua.h"
#include "script/Velmora.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// What both runs of the game define: hex text for the variable, and the handlers.
constexpr const char* kGameLua = R"(
local function hex(s) return (s:gsub(".", function(c) return string.format("%02x", c:byte()) end)) end
local function unhex(s) return (s:gsub("%x%x", function(h) return string.char(tonumber(h, 16)) end)) end
function onSave(e, p)
    e:tag{"var", name = "t.luastate", data = hex(pluto.persist({}, state))}
    e:tag{"var", name = "t.savedto", data = p.file}
end
function onLoad(e, p)
    state = pluto.unpersist({}, unhex(e:var("t.luastate")))
    e:tag{"var", name = "t.loadedfrom", data = p.file}
end
local e = ...
e:setEventHandler{onSave = "onSave", onLoad = "onLoad"}
)";

std::unique_ptr<CStandaloneEngine> MakeEngine() {
    return CStandaloneEngine::Create(64, 48, CStageSettings{});
}

TEST(LuaSaveLoad, TheGamesLuaStateComesBackThroughOnSaveAndOnLoad) {
    const std::string key(32, 'k');
    std::string saved;
    {
        auto first = MakeEngine();
        ASSERT_NE(first, nullptr);
        CLua& lua = first->Assembly().Lua();
        lua.SetPersistKey(key);
        ASSERT_FALSE(lua.RunString(kGameLua)) << lua.Text();
        ASSERT_FALSE(lua.RunString(R"(
            local shared = {name = "shared"}
            state = {score = 42, flags = {true, false}, a = shared, b = shared, counter = 0}
            state.self = state
            local step = 5
            state.bump = function(t) t.counter = t.counter + step return t.counter end
            state:bump()
        )")) << lua.Text();
        lua.RunEventHandler(ELuaEvent::Save, "save01.dat");
        saved = first->Engine().Variables().GetString("t.luastate");
        EXPECT_EQ(first->Engine().Variables().GetString("t.savedto"), "save01.dat");
        ASSERT_FALSE(saved.empty());
    }
    auto second = MakeEngine();
    ASSERT_NE(second, nullptr);
    CLua& lua = second->Assembly().Lua();
    lua.SetPersistKey(key);
    ASSERT_FALSE(lua.RunString(kGameLua)) << lua.Text();
    // What the save record would bring back: the variable.
    second->Engine().Variables().SetString("t.luastate", saved);
    lua.RunEventHandler(ELuaEvent::Load, "save01.dat");
    EXPECT_EQ(second->Engine().Variables().GetString("t.loadedfrom"), "save01.dat");
    ASSERT_FALSE(lua.RunString(R"(
        assert(state.score == 42 and state.flags[1] == true and state.flags[2] == false)
        assert(state.a == state.b and state.a.name == "shared" and state.self == state)
        assert(state.counter == 5 and state:bump() == 10, "the function kept its upvalue")
    )")) << lua.Text();
    EXPECT_TRUE(lua.EventHandlers()[ELuaEvent::Load] == "onLoad");
}

TEST(LuaSaveLoad, AHandlerThatFailsOnLoadIsReportedAndForgotten) {
    auto engine = MakeEngine();
    ASSERT_NE(engine, nullptr);
    CLua& lua = engine->Assembly().Lua();
    ASSERT_FALSE(lua.RunString(kGameLua)) << lua.Text();
    // A damaged string: unpersist raises a Lua error, the handler is cleared, nothing crashes.
    engine->Engine().Variables().SetString("t.luastate", "00ff00ff");
    lua.RunEventHandler(ELuaEvent::Load, "save02.dat");
    EXPECT_EQ(lua.EventHandlers()[ELuaEvent::Load], "");
    EXPECT_EQ(engine->Engine().Variables().GetString("t.loadedfrom"), "");
    EXPECT_EQ(lua.EventHandlers()[ELuaEvent::Save], "onSave");
}

} // namespace
} // namespace velmora::test
