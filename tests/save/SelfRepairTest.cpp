// Finding a saved position again in an edited scenario: blocks are equal when line, tag and parameters are, and the
// first equal block of the file is taken when the one at the saved index differs; lines added above are followed.
#include "SaveTestSupport.h"

#include "save/SelfRepair.h"
#include "script/VelmoraParser.h"

namespace velmora::test {
namespace {

class SelfRepair : public SaveTest {};

// Keeps only the blocks of a UTF-8 parse; warnings and labels are dropped, so a script here is
// judged by its blocks alone.
std::vector<CScriptBlock> Parse(const std::string& text) {
    return CVelmoraParser::ParseText(text, kCharCodeUtf8).m_blocks;
}

// Short-circuit makes nth count down only on blocks with the name, so nth is the zero-based count
// of matches to skip: with two waits and nth 1, the first match tests 1 == 0 and leaves nth at 0,
// and the second tests 0 == 0 and is returned.
std::int32_t IndexOf(const std::vector<CScriptBlock>& blocks, const std::string& name, int nth = 0) {
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].Name() == name && nth-- == 0)
            return static_cast<std::int32_t>(i);
    // -1 when fewer than nth + 1 blocks carry the name.
    return -1;
}

const char kScript[] = "*start\n"
                       "[cm][cm][cm][cm]\n"
                       "Hello[r]\n"
                       "[wait time=10][wait time=10]\n"
                       "Bye[p]\n";

TEST_F(SelfRepair, SavedBlockIsFoundAgainByTheRulesOfEquality) {
    const std::vector<CScriptBlock> original = Parse(kScript);
    const std::int32_t first = IndexOf(original, "wait");
    ASSERT_GE(first, 0);
    struct CCase {
        const char* what;
        std::string edited;
        std::int32_t savedIndex; // in the original
        std::int32_t expected;   // in the edited script
        const char* message;
    };
    const std::vector<CScriptBlock> moreTags = Parse("*start\n[cm][cm][cm][cm][cm][cm]\nHello[r]\n"
                                                     "[wait time=10][wait time=10]\nBye[p]\n");
    // Two lines of one cm each, inserted after the label, push the waits down two lines and right
    // two indexes.
    const std::string linesAdded =
        "*start\n[cm]\n[cm]\n[cm][cm][cm][cm]\nHello[r]\n[wait time=10][wait time=10]\nBye[p]\n";
    const std::string equalBelow =
        "*start\n[cm]\n[cm][cm][cm][cm]\nHello[r]\n[wait time=20][wait time=10]\nBye[p]\n[wait time=10]\n";
    // A null message means nothing may be logged. The second-of-two-equal case saves first + 1 yet
    // expects the first wait, since the first equal block of the file wins. An empty line adds no
    // block, so the index stays first though the line moved, and a repair is still logged. When
    // the block is gone the index is left as saved.
    const CCase cases[] = {
        {"unchanged", kScript, first, first, nullptr},
        {"tags added on an earlier line",
         "*start\n[cm][cm][cm][cm][cm][cm]\nHello[r]\n[wait time=10][wait time=10]\nBye[p]\n", first,
         IndexOf(moreTags, "wait"), "ロードデータを自己修復しました file:main.iet index:"},
        {"the first of two equal blocks is taken",
         "*start\n[cm][cm][cm][cm][cm][cm]\nHello[r]\n[wait time=10][wait time=10]\nBye[p]\n", first + 1,
         IndexOf(moreTags, "wait"), "ロードデータを自己修復しました"},
        {"an empty line inserted above moves the block to another line at the same index",
         "*start\n\n[cm][cm][cm][cm]\nHello[r]\n[wait time=10][wait time=10]\nBye[p]\n", first, first,
         "ロードデータを自己修復しました file:main.iet index:"},
        {"lines of tags inserted above: the block on its new line", linesAdded, first,
         IndexOf(Parse(linesAdded), "wait"), "ロードデータを自己修復しました"},
        {"an equal block further down is not taken for the moved one", equalBelow, first,
         IndexOf(Parse(equalBelow), "wait", 1), "ロードデータを自己修復しました"},
        {"the block is gone", "*start\n[cm][cm][cm][cm]\nHello[r]\n[wait time=20]\nBye[p]\n", first, first,
         "ロードデータの自己修復に失敗しました"},
        {"the saved index lies beyond the shortened file", "*start\n[cm]\nHello[r]\n[wait time=10]\n", first,
         IndexOf(Parse("*start\n[cm]\nHello[r]\n[wait time=10]\n"), "wait"), "ロードデータを自己修復しました"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The caret starts at the saved index; RepairPosition changes m_index in place.
        CCaret caret("main.iet", c.savedIndex);
        // The copied block is what the edited script is searched for.
        caret.m_savedBlock = original[static_cast<std::size_t>(c.savedIndex)];
        CLogLines log;
        RepairPosition(caret, Parse(c.edited), log);
        EXPECT_EQ(caret.m_index, c.expected);
        if (!c.message) {
            EXPECT_TRUE(log.lines.empty());
            continue;
        }
        // Exactly one log line per repair or failure; asserting keeps the loop from reading
        // lines[0] of an empty log.
        ASSERT_EQ(log.lines.size(), 1u);
        // rfind from position 0 can only match at the start, so this checks that the line begins
        // with "1 ".
        EXPECT_EQ(log.lines[0].rfind("1 ", 0), 0u) << log.lines[0];
        // Contains matches a substring, so cases that give only the leading part of the message do
        // not check the file and index tail.
        EXPECT_TRUE(log.Contains(c.message)) << log.lines[0];
    }
}

TEST_F(SelfRepair, MessagesNameTheFileAndBothIndexes) {
    const std::vector<CScriptBlock> original = Parse(kScript);
    const std::vector<CScriptBlock> edited =
        Parse("*start\n[cm][cm][cm][cm][cm]\nHello[r]\n[wait time=10][wait time=10]\nBye[p]\n");
    const std::int32_t from = IndexOf(original, "wait");
    CCaret caret("main.iet", from);
    caret.m_savedBlock = original[static_cast<std::size_t>(from)];
    CLogLines log;
    RepairPosition(caret, edited, log);
    EXPECT_EQ(caret.m_index, from + 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"1 ロードデータを自己修復しました file:main.iet index:" +
                                                   std::to_string(from) + "->" + std::to_string(from + 1)}));

    CCaret lost("main.iet", 120);
    lost.m_savedBlock = Block("print", {{"data", "nowhere"}}, 99);
    // Clearing keeps the first call's line out of this comparison.
    log.lines.clear();
    RepairPosition(lost, edited, log);
    EXPECT_EQ(lost.m_index, 120);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"1 ロードデータの自己修復に失敗しました file:main.iet index:120"}));
}

TEST_F(SelfRepair, CaretWithoutSavedBlockIsLeftAlone) {
    CCaret fresh("main.iet", 3);
    CLogLines log;
    RepairPosition(fresh, Parse(kScript), log);
    EXPECT_EQ(fresh.m_index, 3);
    EXPECT_TRUE(log.lines.empty());
    // A default block counts as not saved; setting only its line to 1 is enough to make
    // HasSavedBlock true.
    EXPECT_FALSE(HasSavedBlock(fresh));
    fresh.m_savedBlock.SetLine(1);
    EXPECT_TRUE(HasSavedBlock(fresh));
}

} // namespace
} // namespace velmora::test
