// Broken and hostile scripts: warnings instead of failures, no reads outside the text, consistent jumps.
#include "ScriptDump.h"

#include "file/CharCode.h"
#include "script/VelmoraParser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace velmora {
namespace {

// Every hidden index names a block of the script or its end, and lines stay inside the text.
void ExpectConsistent(const CParsedScript& result, const std::string& script) {
    // One more line than there are newlines: "a\nb" gives 2, and a text ending in "\n" also counts
    // the empty line after it.
    const int lines = 1 + static_cast<int>(std::count(script.begin(), script.end(), '\n'));
    for (const auto& block : result.m_blocks) {
        EXPECT_GE(block.Line(), 0);
        // Blocks may carry any line from 0 up to the counted last line.
        EXPECT_LE(block.Line(), lines);
        if (const std::string* index = block.FindParam(kHiddenIndex)) {
            // atoi gives 0 for non-numeric text, so a malformed index passes the lower bound and
            // only an out-of-range number fails.
            const int target = std::atoi(index->c_str());
            EXPECT_GE(target, 0);
            // An index equal to the block count is allowed, since it names the end of the script.
            EXPECT_LE(target, static_cast<int>(result.m_blocks.size()));
        }
    }
    // Labels may likewise point one past the last block.
    for (const auto& [name, index] : result.m_labels)
        EXPECT_LE(index, static_cast<int>(result.m_blocks.size()));
}

// An unterminated tag or quote loses the rest of the text, so it is survived and said.
TEST(BrokenInput, UnterminatedConstructsAreSurvived) {
    // blocks and warnings are the dumps' joined forms, with " | " between entries and "" for none;
    // a block reads name(params)@line.
    struct CCase {
        std::string script;
        std::string blocks;
        std::string warnings;
    };
    // An unclosed block comment silently drops what follows, while text before it stays a print
    // block. A half-written closing tag inside lua stays script text. Closers without openers each
    // warn and make no block. The NUL case is built with an explicit length so the byte stays
    // inside the tag name. Incomplete multibyte bytes become text, yet inside a tag they do not
    // hide the unterminated-tag or unterminated-quote warning.
    const std::vector<CCase> cases = {
        {"[", "", "(1): unterminated tag: the tag and the rest of the file are ignored (close it with ])"},
        {"[a b=\"never closed", "",
         "(1): unterminated quote: the tag and the rest of the file are ignored (close it with \")"},
        {"[a b=\"x\\", "", "(1): unterminated quote: the tag and the rest of the file are ignored (close it with \")"},
        {"/* never closed [l]", "", ""},
        {" text /* never closed", "print(data=text )@1", ""},
        {"[lua]", "lua(script=)@1", ""},
        {"[lua]x[/lu", "lua(script=x[/lu)@1", ""},
        {"\\", "", ""},
        {" \\", "", ""},
        {"*", "", ""},
        {"[/if][/loop][else][elseif]", "",
         "(1): /if に対応する if が見つかりません。 | (1): /loop に対応する loop が見つかりません。 | "
         "(1): else に対応する if が見つかりません。 | (1): elseif に対応する if が見つかりません。"},
        {std::string("[a\0b]", 5), std::string("a\0b@1", 5), ""},
        {"\xe3\x81", "print(data=\xe3\x81)@1", ""},
        {"[a v=\xe3", "", "(1): unterminated tag: the tag and the rest of the file are ignored (close it with ])"},
        {"[a v=\"\xe3", "", "(1): unterminated quote: the tag and the rest of the file are ignored (close it with \")"},
    };
    for (const auto& c : cases) {
        const CParsedScript result = CVelmoraParser::ParseText(c.script, kCharCodeUtf8);
        EXPECT_EQ(test::DumpBlocks(result.m_blocks), c.blocks) << c.script;
        EXPECT_EQ(test::DumpWarnings(result.m_warnings), c.warnings) << c.script;
        // Checked after every case, including the ones expected to produce nothing.
        ExpectConsistent(result, c.script);
    }
}

TEST(BrokenInput, BrokenMultibyteSequencesDoNotSwallowSyntax) {
    const CParsedScript utf8 = CVelmoraParser::ParseText("\xff[l]\xe3\x81\n[r]\xe3", kCharCodeUtf8);
    EXPECT_EQ(test::DumpBlocks(utf8.m_blocks),
              "print(data=\xff)@1 | l@1 | print(data=\xe3\x81)@1 | r@2 | print(data=\xe3)@2");
    // A Shift_JIS lead byte before a newline stays one byte, so the next line is still a line (and line 2).
    const CParsedScript sjis = CVelmoraParser::ParseText(" \x83\nwait\n", kCharCodeShiftJis);
    // The leading space is not part of the print data, as with the text before the unclosed
    // comment above.
    EXPECT_EQ(test::DumpBlocks(sjis.m_blocks), "print(data=\x83)@1 | wait@2");
}

// 20000 levels of if holding loop, then all the closers: 80000 tags on one line.
TEST(BrokenInput, DeepNestingCompilesWithoutLimits) {
    std::string script;
    for (int i = 0; i < 20000; ++i)
        script += "[if estimate=1][loop estimate=0]";
    for (int i = 0; i < 20000; ++i)
        script += "[/loop][/if]";
    const CParsedScript result = CVelmoraParser::ParseText(script, kCharCodeUtf8);
    // No warning means no depth limit is reported even at this depth.
    EXPECT_TRUE(result.m_warnings.empty());
    // 60000 is three blocks per level, 3 × 20000, for four tags per level.
    EXPECT_EQ(result.m_blocks.size(), 60000u);
    ExpectConsistent(result, script);
}

// Random mixtures of the language's syntax bytes, multibyte lead bytes and control tags, in both codes.
TEST(BrokenInput, RandomScriptsStayConsistent) {
    // Pieces mix lone syntax bytes, control and directive tags, and multibyte bytes; "\x5c" is the
    // same byte as "\\", so after "\x83" it can act as a Shift_JIS trail byte.
    const std::vector<std::string> pieces = {"[",
                                             "]",
                                             "@",
                                             "\n",
                                             "\r",
                                             "\t",
                                             " ",
                                             "\\",
                                             "\"",
                                             "=",
                                             ";",
                                             "//",
                                             "/*",
                                             "*/",
                                             "*",
                                             "&",
                                             ",",
                                             "a",
                                             "if",
                                             "[if estimate=1]",
                                             "[elseif]",
                                             "[else]",
                                             "[/if]",
                                             "[loop]",
                                             "[/loop]",
                                             "[lua]",
                                             "[/lua]",
                                             "\x83",
                                             "\x5c",
                                             "\xe3\x81\x82",
                                             "\xff",
                                             "[&autoinsert target=linehead command=\"[x]\"]",
                                             "[&scpsupport mode=add command=l]",
                                             "[&linetag allow=1 prefix=#]",
                                             "#",
                                             "\0"};
    // A fixed seed makes every run parse the same 3000 scripts, so a failure reproduces.
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        std::string script;
        // Each script joins 0 to 39 pieces, chosen with replacement.
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i)
            script += pieces[random() % pieces.size()];
        // The same bytes are parsed under both character codes; only consistency is checked, since
        // the output for random text has no fixed expectation.
        for (int code : {kCharCodeShiftJis, kCharCodeUtf8}) {
            const CParsedScript result = CVelmoraParser::ParseText(script, code);
            ExpectConsistent(result, script);
        }
    }
}

} // namespace
} // namespace velmora
