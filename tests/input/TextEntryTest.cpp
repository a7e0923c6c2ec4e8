// The text of an entry, edited by whole UTF-8 characters: Backspace, Delete, caret moves, selection and limits.
#include "input/TextEntry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace velmora {
namespace {

TEST(TextEntry, EditsRemoveAndMoveByWholeCharacters) {
    struct CCase {
        const char* name;
        std::string start;
        std::function<void(CTextEntry&)> edit;
        std::string text;
        std::size_t caret;
    };
    // The caret is a byte offset, and SetText leaves it at the end. "ミ" puts it at 3. In "aミb" the
    // caret starts at 5: two left moves pass b and then the whole three-byte ミ to stop at 1. A
    // byte that is not part of a full character is removed on its own.
    const CCase cases[] = {
        {"backspace takes all three bytes", "abミ", [](CTextEntry& e) { e.Backspace(); }, "ab", 2},
        {"backspace on nothing", "", [](CTextEntry& e) { e.Backspace(); }, "", 0},
        {"backspace takes a four-byte character", "a😀", [](CTextEntry& e) { e.Backspace(); }, "a", 1},
        {"delete after a left move", "aミb",
         [](CTextEntry& e) {
             e.Left(false);
             e.Left(false);
             e.Delete();
         },
         "ab", 1},
        {"delete at the end", "ab", [](CTextEntry& e) { e.Delete(); }, "ab", 2},
        {"home then insert", "bc",
         [](CTextEntry& e) {
             e.Home(false);
             e.Insert("a");
         },
         "abc", 1},
        {"right stops at the end", "ミ",
         [](CTextEntry& e) {
             e.Home(false);
             e.Right(false);
             e.Right(false);
         },
         "ミ", 3},
        {"shift selection replaced by typing", "abcd",
         [](CTextEntry& e) {
             // The caret moves to 3, then two shifted moves select "bc". The typed X replaces the
             // selection and leaves the caret after it, at 2.
             e.Left(false);
             e.Left(true);
             e.Left(true);
             e.Insert("X");
         },
         "aXd", 2},
        {"backspace removes the selection", "abcd",
         [](CTextEntry& e) {
             e.Home(false);
             e.End(true);
             e.Backspace();
         },
         "", 0},
        {"left collapses a selection to its start", "abcd",
         [](CTextEntry& e) {
             // This selects bytes 2 to 4. The plain Left stops at 2 rather than moving one further
             // to 1.
             e.Left(true);
             e.Left(true);
             e.Left(false);
         },
         "abcd", 2},
        {"a byte offset inside a character snaps to its start", "aミb", [](CTextEntry& e) { e.MoveTo(2, false); },
         "aミb", 1},
        {"stray continuation bytes go one at a time", std::string("a\x80\x80"), [](CTextEntry& e) { e.Backspace(); },
         std::string("a\x80"), 2},
    };
    for (const CCase& c : cases) {
        CTextEntry entry;
        entry.SetText(c.start);
        c.edit(entry);
        EXPECT_EQ(entry.Text(), c.text) << c.name;
        EXPECT_EQ(entry.Caret(), c.caret) << c.name;
    }
}

TEST(TextEntry, SelectionTextAndComposition) {
    CTextEntry entry;
    // Each of these four characters takes three bytes, so two shifted Right moves from Home select
    // bytes 0 to 6.
    entry.SetText("名前です");
    entry.Home(false);
    entry.Right(true);
    entry.Right(true);
    EXPECT_EQ(entry.SelectedText(), "名前");
    entry.SetComposition("みお", 5);
    EXPECT_EQ(entry.CompositionCursor(), 2); // clamped to the composition's characters
    // Insert replaces the selection with the committed text and clears the pending composition.
    entry.Insert("美緒");
    EXPECT_EQ(entry.Text(), "美緒です");
    EXPECT_TRUE(entry.Composition().empty());
}

TEST(TextEntry, LimitsCutOnCharacterBoundaries) {
    struct CCase {
        std::string text;
        std::size_t limit;
        int charCode;
        std::string cut;
    };
    // The limit counts characters, not bytes, and 0 means no limit. These cases read charCode 2 as
    // UTF-8 and 0 as Shift_JIS.
    const CCase cases[] = {
        {"あいうえお", 4, 2, "あいうえ"},
        {"abc", 0, 2, "abc"},
        {"abc", 5, 2, "abc"},
        {"aあb", 2, 2, "aあ"},
        // Shift_JIS: a lead byte takes its trail byte along.
        {"\x82\xA0\x82\xA2"
         "a",
         2, 0, "\x82\xA0\x82\xA2"},
        {"a\x82\xA0", 1, 0, "a"},
        // A character cut short at the end of the text is dropped.
        {"a\xE3\x81", 2, 2, "a"},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(CTextEntry::CutToCharacters(c.text, c.limit, c.charCode), c.cut) << c.text << " " << c.limit;

    CTextEntry entry;
    entry.SetText("ab");
    // With a limit, Insert keeps what fits, 4 characters here, and returns true. Once the text is
    // full it refuses "g", returns false and leaves the text unchanged.
    EXPECT_TRUE(entry.Insert("cdef", 4));
    EXPECT_EQ(entry.Text(), "abcd");
    EXPECT_FALSE(entry.Insert("g", 4));
    EXPECT_EQ(entry.Text(), "abcd");
}

} // namespace
} // namespace velmora
