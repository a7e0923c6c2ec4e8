// The command-line parser.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// One parse case: the raw command line and the exact map expected from it. Options are keyed by
// their name without the leading / or -, and positional words are keyed "0", "1" and so on in
// order.
struct CommandLineCase {
    const char* name;
    std::string line;
    CommandLineMap expected;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << c.name;
}

class CommandLineCases : public ::testing::TestWithParam<CommandLineCase> {};

// An option followed by a word that is not an option takes that word as its value, as in "/fsr
// \"C:\\my game\" x", which gives fsr = C:\my game with x at "0". An option followed by another
// option, or by the end of the line, gets an empty value.
TEST_P(CommandLineCases, ParsesTheWindowsForm) {
    EXPECT_EQ(ParseCommandLine(GetParam().line), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, CommandLineCases,
                         ::testing::Values(CommandLineCase{"OptionQuotedValueAndPositional",
                                                           "/fsr \"C:\\my game\" x",
                                                           {{"fsr", "C:\\my game"}, {"0", "x"}}},
                                           CommandLineCase{"OptionsWithoutValues", "-a -b", {{"a", ""}, {"b", ""}}},
                                           CommandLineCase{
                                               "SingleQuotes", "-t 'a b'  c d", {{"t", "a b"}, {"0", "c"}, {"1", "d"}}},
                                           CommandLineCase{"CaseSensitiveKeys", "/s /S 5", {{"s", ""}, {"S", "5"}}},
                                           CommandLineCase{"LaterKeyReplaces", "-k 1 -k 2", {{"k", "2"}}},
                                           CommandLineCase{"LeadingAndTrailingSpaces", "   x   ", {{"0", "x"}}},
                                           CommandLineCase{"UnclosedQuoteRunsToEnd", "\"a b", {{"0", "a b"}}},
                                           CommandLineCase{"OptionAtEnd", "x /p", {{"0", "x"}, {"p", ""}}},
                                           CommandLineCase{"Empty", "", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Under the engine syntax "/home/me/my game" stays positional "0" rather than becoming an option.
// "-fsr" keeps an empty value although a word follows it, while "-frames" takes "10".
TEST(CommandLine, EngineSyntaxKeepsAbsolutePathsPositionalAndSwitchesBare) {
    const CommandLineMap map =
        ParseCommandLine(JoinArguments({"-fsr", "/home/me/my game", "-frames", "10"}), EngineCommandLineSyntax());
    const CommandLineMap expected = {{"fsr", ""}, {"0", "/home/me/my game"}, {"frames", "10"}};
    EXPECT_EQ(map, expected);
}

// Only words with a space, or empty words, get double quotes. A word that holds double quotes is
// wrapped in single quotes instead, so its own quotes pass through unescaped.
TEST(CommandLine, JoinQuotesWordsWithSpacesOrEmpty) {
    EXPECT_EQ(JoinArguments({"a", "b c", "", "say \"hi\""}), "a \"b c\" \"\" 'say \"hi\"'");
}

} // namespace
} // namespace velmora
