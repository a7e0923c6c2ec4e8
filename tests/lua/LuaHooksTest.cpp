// Event handlers with their one-shot failure rule, and the tag and log filters with theirs.
#include "FakeLuaServices.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Collects the block names in order, so a test can compare the whole sequence of enqueued tags
// with one vector.
std::vector<std::string> Names(const std::vector<CLuaTagBlock>& blocks) {
    std::vector<std::string> names;
    for (const CLuaTagBlock& block : blocks)
        names.push_back(block.name);
    return names;
}

// Each test gets a fresh fixture whose Lua state already holds the handlers f, g, bad and
// hooks.save. Each of these enqueues a tag named after itself or raises, so tests read what ran
// from fx.engine.enqueued.
class LuaHooks : public ::testing::Test {
protected:
    LuaHooks() {
        // Handlers leave a trace as enqueued tags named after themselves.
        EXPECT_FALSE(fx.Run(R"(
            function f(e) e:enqueueTag('f') end
            function g(e) e:enqueueTag('g') end
            function bad(e) error('boom') end
            hooks = {}
            function hooks.save(e, t) e:enqueueTag{'save', file = t.file, count = select('#', e, t)} end
        )"));
    }

    // Members are built in declaration order, so this scope exists before fx is constructed and is
    // destroyed after it.
    CCharCodeScope m_code{kCharCodeUtf8};
    CLuaFixture fx;
};

// Each case clears every handler slot and the enqueued list first, so the result of one key cannot
// carry over to the next.
TEST_F(LuaHooks, EachKeySetsItsEventsHandler) {
    struct CCase {
        const char* key;
        ELuaEvent event;
    };
    static const CCase kCases[] = {
        {"onEnterFrame", ELuaEvent::EnterFrame},
        {"onClickWaitIn", ELuaEvent::ClickWaitIn},
        {"onClickWait", ELuaEvent::ClickWaitIn},
        {"onClickWaitOut", ELuaEvent::ClickWaitOut},
        {"onSave", ELuaEvent::Save},
        {"onLoad", ELuaEvent::Load},
        {"onDebugSkipOut", ELuaEvent::DebugSkipOut},
    };
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.key);
        fx.lua->EventHandlers().Clear();
        fx.engine.enqueued.clear();
        // Run returns false on success. The unknown key onSomethingElse must fill no slot and, as
        // the final check shows, produce no report.
        ASSERT_FALSE(fx.Run(std::string("e:setEventHandler{") + c.key + " = 'f', onSomethingElse = 'g'}"));
        // Walks every event by index so that any slot other than the expected one is checked to be
        // empty.
        for (std::size_t i = 0; i < kLuaEventCount; ++i) {
            const auto event = static_cast<ELuaEvent>(i);
            EXPECT_EQ(fx.lua->EventHandlers()[event], event == c.event ? "f" : "");
        }
        // A file name is passed to every event, but f only takes e, so the result must be exactly
        // one "f".
        fx.lua->RunEventHandler(c.event, "slot1.dat");
        EXPECT_EQ(Names(fx.engine.enqueued), std::vector<std::string>{"f"});
    }
    EXPECT_TRUE(fx.log.reports.empty());
}

// onClickWait and onClickWaitIn write the same slot, so the later setting ('g') is the one that
// runs.
TEST_F(LuaHooks, ClickWaitAndClickWaitInAreOneHandler) {
    ASSERT_FALSE(fx.Run("e:setEventHandler{onClickWait = 'f'}"));
    ASSERT_FALSE(fx.Run("e:setEventHandler{onClickWaitIn = 'g'}"));
    fx.lua->RunEventHandler(ELuaEvent::ClickWaitIn);
    EXPECT_EQ(Names(fx.engine.enqueued), std::vector<std::string>{"g"});
}

// select('#', e, t) counts both named arguments and so is always 2. Save and Load receive a table
// holding file, which stays empty for Load's "". EnterFrame passes no table, so t is nil.
TEST_F(LuaHooks, SaveAndLoadHandlersReceiveTheFileAndOthersNoTable) {
    ASSERT_FALSE(
        fx.Run("e:setEventHandler{onSave = 'hooks.save', onLoad = 'hooks.save', onEnterFrame = 'hooks.save'}"));
    fx.lua->RunEventHandler(ELuaEvent::Save, "save003.dat");
    fx.lua->RunEventHandler(ELuaEvent::Load, "");
    ASSERT_EQ(fx.engine.enqueued.size(), 2u);
    EXPECT_EQ(fx.engine.enqueued[0].params, (CLuaParams{{"count", "2"}, {"file", "save003.dat"}}));
    EXPECT_EQ(fx.engine.enqueued[1].params, (CLuaParams{{"count", "2"}, {"file", ""}}));
    // Without a table the handler indexes nil and fails.
    fx.lua->RunEventHandler(ELuaEvent::EnterFrame);
    ASSERT_EQ(fx.log.reports.size(), 1u);
    // rfind with position 0 matches only at the start, making this a prefix check on the report.
    EXPECT_EQ(fx.log.reports[0].second.rfind("[Lua] onEnterFrame hooks.save: ", 0), 0u) << fx.log.reports[0].second;
}

// Running the bad handler twice gives one level-1 report and an empty slot, so the second run
// finds nothing to call.
TEST_F(LuaHooks, AFailingHandlerIsReportedOnceAndCleared) {
    struct CCase {
        ELuaEvent event;
        const char* report;
    };
    static const CCase kCases[] = {
        {ELuaEvent::EnterFrame, "[Lua] onEnterFrame "},
        {ELuaEvent::ClickWaitIn, "[Lua] onClickWaitIn "},
        {ELuaEvent::ClickWaitOut, "[Lua] onClickWaitOut "},
        {ELuaEvent::Save, "[Lua] onSave "},
        {ELuaEvent::Load, "[Lua] onLoad "},
        {ELuaEvent::DebugSkipOut, "[Lua] luaOnDebugSkipOut "},
    };
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.report);
        fx.log.reports.clear();
        fx.lua->EventHandlers()[c.event] = "bad";
        fx.lua->RunEventHandler(c.event, "x.dat");
        fx.lua->RunEventHandler(c.event, "x.dat");
        ASSERT_EQ(fx.log.reports.size(), 1u);
        EXPECT_EQ(fx.log.reports[0].first, 1);
        const std::string& text = fx.log.reports[0].second;
        // The Lua error text starts with its chunk location, "[string ...", ahead of the message,
        // so only the start and ": boom" are checked.
        EXPECT_EQ(text.rfind(std::string(c.report) + "bad: [string ", 0), 0u) << text;
        EXPECT_NE(text.find(": boom"), std::string::npos) << text;
        EXPECT_EQ(fx.lua->EventHandlers()[c.event], "");
    }
}

// A name that does not resolve to a function counts as a failure: it gets the not-found report and
// its slot is cleared, the same as a raised error.
TEST_F(LuaHooks, AMissingHandlerFunctionIsAFailureToo) {
    fx.lua->EventHandlers()[ELuaEvent::Load] = "nothing.here";
    fx.lua->RunEventHandler(ELuaEvent::Load, "a.dat");
    ASSERT_EQ(fx.log.reports.size(), 1u);
    EXPECT_EQ(fx.log.reports[0].second, "[Lua] onLoad nothing.here: 指定されたfunctionが見つかりません");
    EXPECT_EQ(fx.lua->EventHandlers()[ELuaEvent::Load], "");
}

// The slot is cleared only while it still holds the failing name. Here the handler set 'f' before
// raising, so 'f' stays and runs on the next frame.
TEST_F(LuaHooks, AHandlerThatReplacesItselfBeforeFailingKeepsTheReplacement) {
    ASSERT_FALSE(fx.Run("function swap(e) e:setEventHandler{onEnterFrame = 'f'} error('late') end"));
    fx.lua->EventHandlers()[ELuaEvent::EnterFrame] = "swap";
    fx.lua->RunEventHandler(ELuaEvent::EnterFrame);
    EXPECT_EQ(fx.log.reports.size(), 1u);
    EXPECT_EQ(fx.lua->EventHandlers()[ELuaEvent::EnterFrame], "f");
    fx.lua->RunEventHandler(ELuaEvent::EnterFrame);
    EXPECT_EQ(Names(fx.engine.enqueued), std::vector<std::string>{"f"});
}

// Installs a tag filter table. lyc records each id it sees and returns 1 only for 'drop'. bad
// raises. yes returns a boolean, text returns a string, and notafunction is not callable.
class LuaFilters : public LuaHooks {
protected:
    LuaFilters() {
        EXPECT_FALSE(fx.Run(R"(
            seen = {}
            e:setTagFilter{
                lyc = function(e, p) seen[#seen + 1] = p.id if p.id == 'drop' then return 1 end return 0 end,
                bad = function() error('tag filter broke') end,
                yes = function() return true end,
                text = function() return '1' end,
                notafunction = 5,
            }
        )"));
    }
};

TEST_F(LuaFilters, TagFilterDropsOnlyOnANonzeroNumber) {
    struct CCase {
        const char* name;
        const char* id;
        std::int32_t line;
        bool dropped;
    };
    static const CCase kCases[] = {
        {"lyc", "drop", 3, true}, {"lyc", "keep", 3, false}, {"lyc", "drop", 0, true},       {"lyc", "drop", -1, false},
        {"yes", "", 1, false},    {"text", "", 1, false},    {"notafunction", "", 1, false}, {"unknown", "", 1, false},
    };
    for (const CCase& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.id + " " + std::to_string(c.line));
        // The block is built as {name, params, line, ...}. The line number is what marks a block
        // built by Lua.
        EXPECT_EQ(fx.lua->CallTagFilter({c.name, {{"id", c.id}}, c.line, {}}), c.dropped);
    }
    // Blocks built by Lua (negative lines) never reach the filter.
    EXPECT_EQ(fx.Eval("seen"), "{1=\"drop\",2=\"keep\",3=\"drop\"}");
    EXPECT_TRUE(fx.log.reports.empty());
}

// Unlike event handlers, a failing tag filter is reported on every call and remains installed.
// Other tag names keep being filtered afterwards.
TEST_F(LuaFilters, AFailingTagFilterIsReportedAndStays) {
    EXPECT_FALSE(fx.lua->CallTagFilter({"bad", {}, 2, {}}));
    EXPECT_FALSE(fx.lua->CallTagFilter({"bad", {}, 2, {}}));
    ASSERT_EQ(fx.log.reports.size(), 2u);
    EXPECT_EQ(fx.log.reports[0].first, 1);
    EXPECT_EQ(fx.log.reports[0].second.rfind("[Lua] TagFilter bad: [string ", 0), 0u);
    EXPECT_NE(fx.log.reports[0].second.find("tag filter broke"), std::string::npos);
    EXPECT_TRUE(fx.lua->HasTagFilter());
    EXPECT_TRUE(fx.lua->CallTagFilter({"lyc", {{"id", "drop"}}, 2, {}}));
}

// A second setTagFilter replaces the whole table, so lyc is no longer filtered. The new entry
// returns -1, which is nonzero, so wait is dropped.
TEST_F(LuaFilters, ASecondTagFilterReplacesTheFirst) {
    ASSERT_FALSE(fx.Run("e:setTagFilter{wait = function() return -1 end}"));
    EXPECT_FALSE(fx.lua->CallTagFilter({"lyc", {{"id", "drop"}}, 2, {}}));
    EXPECT_TRUE(fx.lua->CallTagFilter({"wait", {}, 2, {}}));
}

// With no filter set, nothing is suppressed. A filter returning nil keeps the line, and the text
// reaches Lua unchanged, leading spaces included.
TEST_F(LuaFilters, LogFilterSuppressesOnANonzeroNumber) {
    EXPECT_FALSE(fx.lua->CallLogFilter("anything"));
    ASSERT_FALSE(fx.Run(R"(
        lines = {}
        e:setLogFilter(function(e, text) lines[#lines + 1] = text if text:find('secret') then return 1 end end)
    )"));
    EXPECT_TRUE(fx.lua->HasLogFilter());
    EXPECT_TRUE(fx.lua->CallLogFilter("  a secret line"));
    EXPECT_FALSE(fx.lua->CallLogFilter("a plain line"));
    EXPECT_EQ(fx.Eval("lines"), "{1=\"  a secret line\",2=\"a plain line\"}");
}

// The filter is removed before its failure is reported. The report, offered to the filter again
// through onReport, therefore passes (false), and calls stays 1 even after a second line.
TEST_F(LuaFilters, AFailingLogFilterIsRemovedBeforeItsReportIsLogged) {
    // The engine's log offers every report to the filter again, as the real log does.
    std::vector<bool> nested;
    fx.log.onReport = [&](const std::string& text) { nested.push_back(fx.lua->CallLogFilter(text)); };
    ASSERT_FALSE(fx.Run("calls = 0 e:setLogFilter(function() calls = calls + 1 error('log filter broke') end)"));
    EXPECT_FALSE(fx.lua->CallLogFilter("line one"));
    EXPECT_FALSE(fx.lua->CallLogFilter("line two"));
    EXPECT_FALSE(fx.lua->HasLogFilter());
    ASSERT_EQ(fx.log.reports.size(), 1u);
    EXPECT_EQ(fx.log.reports[0].first, 1);
    EXPECT_EQ(fx.log.reports[0].second.rfind("[Lua] LogFilter: [string ", 0), 0u);
    EXPECT_NE(fx.log.reports[0].second.find("log filter broke"), std::string::npos);
    EXPECT_EQ(nested, std::vector<bool>{false});
    EXPECT_EQ(fx.Eval("calls"), "1");
}

// A line logged while the filter is running bypasses the filter instead of calling it again. calls
// stays 1, and the outer line is still suppressed by the return value 1.
TEST_F(LuaFilters, LinesLoggedWhileTheLogFilterRunsPassUnfiltered) {
    std::vector<bool> nested;
    fx.engine.onExecute = [&](const CLuaTagBlock&) { nested.push_back(fx.lua->CallLogFilter("from the tag")); };
    ASSERT_FALSE(fx.Run("calls = 0 e:setLogFilter(function(e) calls = calls + 1 e:tag('print') return 1 end)"));
    EXPECT_TRUE(fx.lua->CallLogFilter("outer"));
    EXPECT_EQ(nested, std::vector<bool>{false});
    EXPECT_EQ(fx.Eval("calls"), "1");
}

} // namespace
} // namespace velmora::test
