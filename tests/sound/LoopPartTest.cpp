// Names of loop parts: "_a" at the end of the stem becomes "_b".
#include "sound/LoopPart.h"
#include "file/CharCode.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(LoopPart, CompanionNameReplacesTheStemsFinalA) {
    const struct {
        const char* name;
        int code;
        const char* companion; // null: none
    } cases[] = {
        {"bgm/theme_a.ogg", kCharCodeUtf8, "bgm/theme_b.ogg"},
        {"bgm\\theme_a.OGG", kCharCodeShiftJis, "bgm\\theme_b.OGG"},
        {"_a.wav", kCharCodeUtf8, "_b.wav"},
        {"se/_a.wav", kCharCodeUtf8, "se/_b.wav"},
        {"theme_a", kCharCodeUtf8, "theme_b."},
        {"dir_a/theme.ogg", kCharCodeUtf8, nullptr},
        {"theme_A.ogg", kCharCodeUtf8, nullptr},
        {"theme_b.ogg", kCharCodeUtf8, nullptr},
        {"a.ogg", kCharCodeUtf8, nullptr},
        {"theme.a.ogg", kCharCodeUtf8, nullptr},
        // The trail byte of a Shift_JIS character is not an underscore.
        {"\x83\x5F"
         "a.ogg",
         kCharCodeShiftJis, nullptr},
        {"\x83\x5F_a.ogg", kCharCodeShiftJis, "\x83\x5F_b.ogg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto companion = LoopPartName(c.name, c.code);
        if (c.companion) {
            ASSERT_TRUE(companion.has_value());
            EXPECT_EQ(*companion, c.companion);
        } else {
            EXPECT_FALSE(companion.has_value());
        }
    }
}

} // namespace
} // namespace velmora
