// The variable store: erasing by prefix, name spaces, local scopes, change tracking and the saved form.
#include "variables/VelmoraVariables.h"
#include "file/Serializer.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Erase removes a name exactly when that name exists. Otherwise it removes every name that begins
// with the argument plus a dot. An empty argument clears the table.
TEST(Variables, EraseByNameOrByDottedPrefix) {
    CVariables table;
    for (const char* name : {"a", "a.x", "a.y", "ab", "a.x.z"})
        table.SetInteger(name, 1);
    table.Erase("a.x");
    EXPECT_EQ(table.Find("a.x"), nullptr);
    EXPECT_NE(table.Find("a.x.z"), nullptr); // an existing name erases only itself
    // The table now holds a, a.y, ab and a.x.z, and none of them starts with "a..".
    table.Erase("a.");
    EXPECT_EQ(table.Size(), 4u); // "a." names nothing and no name begins with "a.."
    table.SetInteger("q.1", 1);
    // There is no variable named "q", so Erase falls back to the prefix "q." and removes "q.1".
    table.Erase("q");
    EXPECT_EQ(table.Find("q.1"), nullptr);
    table.Erase("");
    EXPECT_EQ(table.Size(), 0u);
    // Reading a missing name gives 0 or the empty string and adds nothing.
    EXPECT_EQ(table.GetInteger("missing"), 0);
    EXPECT_EQ(table.GetString("missing"), "");
}

TEST(VelmoraVariables, NameSpacesSurviveTheirClears) {
    CVelmoraVariables store;
    for (const char* name : {"s.a", "g.b", "t.c", "d"})
        store.SetInteger(name, 1);
    // ClearGameVariables keeps the "s." and "g." names and drops "t." names and names without a
    // prefix.
    store.ClearGameVariables();
    EXPECT_NE(store.Find("s.a"), nullptr);
    EXPECT_NE(store.Find("g.b"), nullptr);
    EXPECT_EQ(store.Find("t.c"), nullptr);
    EXPECT_EQ(store.Find("d"), nullptr);
    // On the store, Erase("") spares "s." names but still removes "g." names.
    store.Erase("");
    EXPECT_NE(store.Find("s.a"), nullptr);
    EXPECT_EQ(store.Find("g.b"), nullptr);
}

// Reads look in the innermost scope and then the main table. Writes through the store go to the
// main table even when a local of that name hides it.
TEST(VelmoraVariables, OnlyTheInnermostScopeShadowsTheMainTable) {
    CVelmoraVariables store;
    store.SetInteger("x", 1);
    store.SetInteger("y", 2);
    store.PushScope();
    store.InnermostScope()->SetString("x", "outer local");
    store.PushScope();
    store.InnermostScope()->SetString("y", "inner local");
    EXPECT_EQ(store.GetInteger("x"), 1); // outer scopes are not consulted
    EXPECT_EQ(store.GetString("y"), "inner local");
    store.SetInteger("y", 5); // assignments go to the main table
    EXPECT_EQ(store.GetString("y"), "inner local");
    store.PopScope();
    EXPECT_EQ(store.GetString("x"), "outer local");
    EXPECT_EQ(store.GetInteger("y"), 5);
    store.PopScope();
    // This third pop finds no scope left.
    store.PopScope(); // popping an empty stack is harmless
    EXPECT_EQ(store.InnermostScope(), nullptr);
    EXPECT_EQ(store.GetInteger("x"), 1);
}

// The flag is raised only by a write to a "g." name that changes its value; a non-global name does
// not raise it.
TEST(VelmoraVariables, OnlyRealGlobalChangesSetTheFlag) {
    CVelmoraVariables store;
    store.SetInteger("x", 1);
    EXPECT_FALSE(store.IsGlobalChanged());
    store.SetInteger("g.a", 1);
    EXPECT_TRUE(store.IsGlobalChanged());
    store.SetGlobalChanged(false);
    store.SetInteger("g.a", 1);
    // The text "1" matches the stored 1, so this counts as no change.
    store.SetString("g.a", "1");
    EXPECT_FALSE(store.IsGlobalChanged());
    // "01" differs from "1" as text, so writing it counts as a change.
    store.SetString("g.a", "01");
    EXPECT_TRUE(store.IsGlobalChanged());
    store.SetGlobalChanged(false);
    // Comparing this integer against the stored string is numeric, so nothing changes, and the
    // stored value keeps its string form.
    store.SetInteger("g.a", 1); // "01" is numeric and equals 1
    EXPECT_FALSE(store.IsGlobalChanged());
    EXPECT_TRUE(store.Find("g.a")->IsString());
}

// On loading, main-table names absent from the save are discarded, while the loading store's own
// "g." names stay. "g.", "s." and "t." names from the save are not restored. Other values come
// back as strings, and local scopes come back too.
TEST(VelmoraVariables, SavedFormRestoresGameVariablesAsStringsAndScopes) {
    CVelmoraVariables store;
    store.AddQuoteChar('\'');
    store.SetInteger("five", 5);
    store.SetString("name", "\x95\x5c");
    store.SetInteger("g.keep", 1);
    store.SetInteger("s.keep", 2);
    store.SetInteger("t.gone", 3);
    store.PushScope();
    store.InnermostScope()->SetString("param", "value");

    CSerializer writer;
    writer.Put(30, store);
    const CMemory bytes = writer.Finish();

    CVelmoraVariables loaded;
    loaded.AddQuoteChar('\'');
    loaded.SetInteger("stale", 9);
    loaded.SetInteger("g.other", 4);
    CSerializer reader;
    // Attach returns true on failure; the saved store is read back under the same key, 30.
    ASSERT_FALSE(reader.Attach(bytes, CSerializer::kModeKeyed));
    reader.Get(30, loaded);

    EXPECT_EQ(loaded.Find("stale"), nullptr);
    EXPECT_EQ(loaded.GetInteger("g.other"), 4);
    EXPECT_EQ(loaded.Find("g.keep"), nullptr);
    EXPECT_EQ(loaded.Find("s.keep"), nullptr);
    EXPECT_EQ(loaded.Find("t.gone"), nullptr);
    ASSERT_NE(loaded.Find("five"), nullptr);
    EXPECT_TRUE(loaded.Find("five")->IsString());
    // "five" is stored as a string but still compares equal to 5 in an expression.
    EXPECT_EQ(loaded.Evaluate("five == 5"), "1");
    EXPECT_EQ(loaded.GetString("name"), "\x95\x5c");
    ASSERT_EQ(loaded.ScopeCount(), 1u);
    EXPECT_EQ(loaded.GetString("param"), "value");
}

// Each shorter prefix of the saved bytes is tried in turn. Prefixes that Attach rejects are
// skipped. For the rest, Get must not produce more scopes than the one that was saved.
TEST(VelmoraVariables, DamagedSavedFormKeepsWhatItCanRead) {
    CVelmoraVariables store;
    store.SetInteger("x", 1);
    store.PushScope();
    CSerializer writer;
    writer.Put(30, store);
    const CMemory bytes = writer.Finish();
    for (std::size_t size = 0; size < bytes.Size(); ++size) {
        CVelmoraVariables loaded;
        CSerializer reader;
        if (reader.Attach(bytes.Slice(0, size), CSerializer::kModeKeyed))
            continue;
        reader.Get(30, loaded);
        EXPECT_LE(loaded.ScopeCount(), 1u);
    }
}

} // namespace
} // namespace velmora
