// debugSkip: which block a debug skip runs to, and what happens when the line or label names none.
#include "FakeLuaServices.h"

#include <gtest/gtest.h>

#include <optional>

namespace velmora::test {
namespace {

TEST(DebugSkip, TargetIsTheIndexElseTheFirstBlockOnTheLineElseTheLabel) {
    struct CCase {
        const char* args;
        std::optional<std::int32_t> target; // none: the target message and no skip
    };
    static const CCase kCases[] = {
        {"{index = 5, line = 3, label = 'start'}", 5},
        {"{index = 0}", 0},
        {"{index = 7.9}", 7},
        {"{line = 3}", 1},
        {"{line = 7, label = 'start'}", 3},
        {"{label = 'start'}", 2},
        {"{line = 99, label = 'start'}", std::nullopt},
        {"{label = 'nowhere'}", std::nullopt},
    };
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.args);
        // UTF-8 is set so the expected message compares byte for byte.
        CCharCodeScope code(kCharCodeUtf8);
        CLuaFixture fx;
        fx.engine.current = "main.iet";
        fx.engine.scripts["main.iet"] = {{"a", {}, 1, {}}, {"b", {}, 3, {}}, {"c", {}, 3, {}}, {"d", {}, 7, {}}};
        fx.engine.labels["start"] = 2;
        // A missing target still leaves the chunk successful, and only the console line tells of
        // it.
        ASSERT_FALSE(fx.Run(std::string("e:debugSkip") + c.args));
        if (c.target) {
            EXPECT_EQ(fx.engine.skipTargets, std::vector<std::int32_t>{*c.target});
            EXPECT_TRUE(fx.log.console.empty());
        } else {
            EXPECT_TRUE(fx.engine.skipTargets.empty());
            EXPECT_EQ(fx.log.console,
                      std::vector<std::string>{"Lua: debugSkipのターゲットを見つけられませんでした。"
                                               "lineパラメータまたはlabelパラメータを確認してください"});
        }
    }
}

} // namespace
} // namespace velmora::test
