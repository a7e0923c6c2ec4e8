// Results of the var tag beyond the string size limit: refused with a message, the variable keeping its value.
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "variables/VarTag.h"
#include "variables/VelmoraVariables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::test {
namespace {

constexpr const char* kTooLong = "文字列が長すぎるため、代入しませんでした（64MiBまで）。";

TEST(VarTagLimit, ResultsOverTheLimitAreRefusedAndTheOldValueStays) {
    SetProcessCharCode(kCharCodeUtf8);
    struct CCase {
        const char* title;
        CVarParams params;
    };
    // A list claiming two billion items joined by a 4 KB delimiter, and a plain assignment one byte too long.
    const std::vector<CCase> cases = {
        {"implode", {{"name", "s"}, {"system", "implode"}, {"source", "list"}, {"delimiter", std::string(4096, ',')}}},
        {"data", {{"name", "s"}, {"data", std::string(kMaxVarStringBytes + 1, 'x')}}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.title);
        CVelmoraVariables variables;
        variables.SetString("s", "old");
        variables.SetInteger("list.size", 0x7FFFFFFF);
        CDynamicVariables settings;
        std::vector<std::string> reports;
        CVarTagContext context{variables,
                               settings,
                               [&](const char* message) { reports.push_back(message); },
                               [] { return 0; },
                               [](const std::string&) { return false; },
                               [](const std::string&) {}};
        RunVarTag(c.params, context);
        EXPECT_EQ(variables.GetString("s"), "old");
        EXPECT_EQ(reports, std::vector<std::string>{kTooLong});
    }
}

} // namespace
} // namespace velmora::test
