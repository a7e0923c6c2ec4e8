// The game record: its keys in order, a round trip of every member, absent and damaged members, the legacy layout
// of version 1000, and the tween records of the serializer extension.
#include "SaveTestSupport.h"

#include "save/GlobalRecord.h"
#include "save/StreamLayout.h"
#include "save/TweenInfoSerializer.h"

#include <any>

namespace velmora::test {
namespace {

// Serializes the record into a fresh serializer and returns the finished stream. Every check in
// this file that compares bytes or keys goes through this one write path.
CMemory Written(const CGameRecord& record) {
    CSerializer writer;
    WriteGameRecord(writer, record);
    return writer.Finish();
}

// Parses the stream in keyed mode and collects the root member keys in stream order. Read returns
// false on success, as the other calls in these tests do. A failed parse is reported as a test
// failure, but the function still returns whatever RootMembers holds.
std::vector<std::int32_t> KeysInOrder(const CMemory& stream) {
    CStreamLayout layout;
    EXPECT_FALSE(layout.Read(stream, CSerializer::kModeKeyed));
    std::vector<std::int32_t> keys;
    for (const auto& member : layout.RootMembers())
        keys.push_back(member.key);
    return keys;
}

// The expected sequence is not sorted by key. The record writes its members in its own fixed
// order, and this test pins that order exactly.
TEST(GameRecord, MembersAreWrittenInTheRecordsOrder) {
    CGameRecord record = FullRecord();
    CTreeStandIn tree;
    // The record only points at the local tree. The pointer must not be used after this test's
    // scope ends.
    record.displayTree = &tree;
    const std::vector<std::int32_t> expected = {
        1,  72, 19, 2,  73, 74, 36, 71, 3,  4,  6,  51, 7,  8,  5,  9,  39, 57, 58, 35, 68, 81, 82, 11, 12, 63,
        13, 14, 59, 60, 15, 16, 37, 62, 52, 61, 17, 20, 18, 79, 56, 78, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
        77, 33, 34, 38, 50, 69, 70, 80, 24, 25, 66, 67, 75, 76, 26, 83, 53, 28, 29, 21, 65, 30, 64, 31};
    // The whole vector is compared, so a moved, added or missing key each fails here.
    EXPECT_EQ(KeysInOrder(Written(record)), expected);

    // No music block without music, no tree without one, no backlog unless asked for.
    record.bgmPlaying = false;
    // Clearing the tree pointer, together with turning the music off and dropping the backlog,
    // removes three members from the stream.
    record.displayTree = nullptr;
    record.backlog.reset();
    // The shorter expectation is the full one with three keys erased. std::erase keeps the order
    // of the rest, so every other member must keep its position relative to the others.
    std::vector<std::int32_t> shorter = expected;
    std::erase(shorter, 29);
    std::erase(shorter, 65);
    std::erase(shorter, 31);
    EXPECT_EQ(KeysInOrder(Written(record)), shorter);
}

// A full record is written, read back and written again, and the two byte streams must match. Then
// individual values are checked against literals, so that a reader and writer that were wrong in
// the same way would still fail.
TEST(GameRecord, EveryMemberComesBack) {
    const CGameRecord saved = FullRecord();
    const CMemory stream = Written(saved);
    CSerializer reader;
    // Attach returns false on success. Here the reader reads exactly the bytes that Written
    // produced.
    ASSERT_FALSE(reader.Attach(stream, CSerializer::kModeKeyed));
    CGameRecord loaded;
    CSaveError error;
    // The error's tool text is streamed only when the read fails, so a failure shows its reason.
    ASSERT_FALSE(ReadGameRecord(reader, loaded, error)) << SaveErrorToolText(error);
    // Written again, the loaded record gives the same bytes: no member was lost or changed on the way.
    EXPECT_EQ(Written(loaded).View(), stream.View());
    // And the values are where they belong, not merely symmetric.
    EXPECT_EQ(loaded.caret.m_script, "main.iet");
    EXPECT_EQ(loaded.caret.m_index, 12);
    // The saved block is compared against the original record rather than against a literal,
    // because FullRecord sets it.
    EXPECT_EQ(loaded.caret.m_savedBlock, saved.caret.m_savedBlock);
    ASSERT_EQ(loaded.callStack.size(), 2u);
    EXPECT_EQ(loaded.callStack[0].m_script, "sub.iet");
    EXPECT_EQ(loaded.trackedDepth, 2);
    EXPECT_EQ(loaded.rclickFile, "menu.iet");
    EXPECT_EQ(loaded.glyphs.at("message").info.pageOffset, (TPoint<int>{-6, 9}));
    EXPECT_EQ(loaded.repeatPushHandlers.at(38), saved.repeatPushHandlers.at(38));
    // Event handlers are indexed by the record's own constant, and the label parameter must
    // survive as a string.
    EXPECT_EQ(loaded.eventHandlers[CGameRecord::kBacklogOut].GetParam("label"), "*h9");
    ASSERT_EQ(loaded.outTweens.at("message").tweens.size(), 1u);
    // 8.5 is exactly representable as a float, so an exact EXPECT_EQ is sound here without a
    // tolerance.
    EXPECT_EQ(loaded.outTweens.at("message").tweens[0].difference, 8.5f);
    EXPECT_TRUE(loaded.outTweens.at("message").tweens[0].outgoing);
    EXPECT_EQ(loaded.fontStacks.at("message").back().color, 0xFF0000u);
    EXPECT_EQ(loaded.bgm.GetParam("file"), "theme.ogg");
    EXPECT_EQ(loaded.runningTweens, saved.runningTweens);
    // FindRole(0) is dereferenced directly, so this check relies on FullRecord giving role 0 keys
    // 1 and 13.
    EXPECT_EQ(loaded.keyConfig.FindRole(0)->keys, (std::set<int>{1, 13}));
    // Game variables come back as name-to-string pairs. That is why f.count is compared as the
    // string "5".
    EXPECT_EQ(loaded.variables.CollectGameVariables(),
              (CVelmoraVariables::CStringMap{{"f.count", "5"}, {"f.name", "Alice"}}));
    // FullRecord includes a backlog. The previous test shows that its member is written only when
    // a backlog is present.
    ASSERT_TRUE(loaded.backlog);
    ASSERT_EQ(loaded.backlog->PageCount(), 1u);
    EXPECT_EQ(loaded.backlog->Entry(0).page.annotation, "chapter 1");
}

// The stream holds only key 11 and key 99. Key 99 is absent from the record's key list, so the
// reader must skip it. Every member not written keeps the value of a freshly constructed record.
TEST(GameRecord, AbsentMembersKeepTheirResetValues) {
    CSerializer writer;
    writer.Put(11, std::string("message"));
    writer.Put(99, std::string("a member of a newer engine"));
    CSerializer reader;
    ASSERT_FALSE(reader.Attach(writer.Finish(), CSerializer::kModeKeyed));
    CGameRecord loaded;
    CSaveError error;
    // Reading still succeeds despite the unknown key.
    ASSERT_FALSE(ReadGameRecord(reader, loaded, error));
    // Key 11 carries the message layer name, as the legacy test below also shows.
    EXPECT_EQ(loaded.messageLayer, "message");
    EXPECT_EQ(loaded.rclickFile, "rclick.iet");
    EXPECT_TRUE(loaded.skipAllowed);
    EXPECT_EQ(loaded.backlogName, "backlog");
    // With no backlog member, no backlog object is created.
    EXPECT_FALSE(loaded.backlog);
}

// Each damaged member is written after a valid one. The read must fail with kMemberTooShort, and
// the error must carry the damaged member's own key rather than the key of the first member.
TEST(GameRecord, ValueRunningPastTheDataFailsWithItsKey) {
    // A string that claims more bytes than there are, and a list that claims more strings.
    for (const std::int32_t key : {11, 36}) {
        SCOPED_TRACE(key);
        CSerializer writer;
        // A valid boolean at key 1 comes first, so the damaged member is not the first in the
        // stream.
        writer.Put(1, true);
        // The field begins with a claimed count of 1000 but holds only 3 bytes after it. Reading
        // that count runs past the member's data.
        writer.BeginField(key);
        writer.Write(std::int32_t{1000});
        writer.WriteBytes("abc", 3);
        CSerializer reader;
        ASSERT_FALSE(reader.Attach(writer.Finish(), CSerializer::kModeKeyed));
        CGameRecord loaded;
        CSaveError error;
        // ReadGameRecord returns true on failure and fills the error with the problem and the key.
        EXPECT_TRUE(ReadGameRecord(reader, loaded, error));
        EXPECT_EQ(error.problem, ESaveProblem::kMemberTooShort);
        EXPECT_EQ(error.key, key);
    }
}

// Builds a version 1000 stream by hand with CLegacyScope and reads it in legacy mode. Each
// assertion ties a legacy key to the record member it lands in.
TEST(GameRecord, LegacyLayoutOfVersion1000IsRead) {
    // A block of an older engine: key 1 = 0 marks a text run kept in the name.
    CLegacyScope oldText;
    // Key 1 = 0 marks a text run. The run's key 2 becomes the block's line, 9, and its key 3
    // becomes a print block whose data is "Hello".
    oldText.Int(1, 0).Int(2, 9).String(3, "Hello");
    CLegacyScope caret;
    // In the caret scope, key 1 = 1 gives kStatusClickWait, key 3 the script, key 4 the index 7,
    // and key 8 nests the saved text run.
    caret.Int(1, 1).String(3, "main.iet").Int(4, 7).Scope(8, oldText);
    CLegacyScope variables;
    // The variables member is raw bytes: a 32-bit 1, then "f.x" and "42", each preceded by its
    // length (3 and 2). It reads back as the single pair f.x = 42.
    variables.Raw(1, CLegacyScope::Le32(1) + CLegacyScope::Le32(3) + "f.x" + CLegacyScope::Le32(2) + "42");
    CLegacyScope root;
    // In the root, key 1 byte 1 becomes autoMode, key 5 autosaveMode, key 11 messageLayer, key 3
    // the caret, key 63 fontInit from the same text run, and key 30 the variables.
    root.Byte(1, 1).Int(5, 2).String(11, "message").Scope(3, caret).Scope(63, oldText).Scope(30, variables);

    CSerializer reader;
    // Legacy mode is chosen explicitly; the reader does not detect it from the bytes.
    ASSERT_FALSE(reader.Attach(CMemory::FromString(root.Root()), CSerializer::kModeLegacy));
    CGameRecord loaded;
    CSaveError error;
    ASSERT_FALSE(ReadGameRecord(reader, loaded, error)) << SaveErrorToolText(error);
    EXPECT_TRUE(loaded.autoMode);
    EXPECT_EQ(loaded.autosaveMode, 2);
    EXPECT_EQ(loaded.messageLayer, "message");
    EXPECT_EQ(loaded.caret.m_script, "main.iet");
    EXPECT_EQ(loaded.caret.m_index, 7);
    EXPECT_EQ(loaded.caret.m_status, kStatusClickWait);
    EXPECT_EQ(loaded.caret.m_savedBlock.Name(), "print");
    EXPECT_EQ(loaded.caret.m_savedBlock.GetParam("data"), "Hello");
    EXPECT_EQ(loaded.fontInit.Name(), "print");
    EXPECT_EQ(loaded.fontInit.Line(), 9);
    EXPECT_EQ(loaded.variables.CollectGameVariables(), (CVelmoraVariables::CStringMap{{"f.x", "42"}}));
}

// The global and system records each go through their own writer and reader. Read text, global
// variables and system variables must each compare equal afterwards.
TEST(GlobalRecord, ReadTextAndVariablesComeBack) {
    CGlobalRecord global;
    global.readText.scripts = {{"main.iet", {0, 1, 2, 40}}, {"sub.iet", {5}}};
    global.globals = {{"g.ending", "2"}, {"g.name", "Alice"}};
    CSystemRecord system;
    system.system = {{"s.bgmvol", "800"}};
    CSerializer g, x;
    WriteGlobalRecord(g, global);
    WriteSystemRecord(x, system);
    CSerializer gr, xr;
    ASSERT_FALSE(gr.Attach(g.Finish(), CSerializer::kModeKeyed));
    ASSERT_FALSE(xr.Attach(x.Finish(), CSerializer::kModeKeyed));
    CGlobalRecord globalBack;
    CSystemRecord systemBack;
    // One error object serves both reads. Each read is asserted on its own return value.
    CSaveError error;
    ASSERT_FALSE(ReadGlobalRecord(gr, globalBack, error));
    ASSERT_FALSE(ReadSystemRecord(xr, systemBack, error));
    EXPECT_EQ(globalBack.readText, global.readText);
    EXPECT_EQ(globalBack.globals, global.globals);
    EXPECT_EQ(systemBack.system, system.system);
}

// ApplyReadText takes a bit budget of 200. Indexes that fit it are inserted into the table; a
// negative index and one far past the budget are not.
TEST(GlobalRecord, ReadTextIndexesAreBoundedByTheBitBudget) {
    CReadTextRecord record;
    record.scripts = {{"a.iet", {0, 3, 100}}, {"b.iet", {-5, 10, 0x7FFFFFFF}}};
    CAlreadyReadTable table;
    // 100 needs 151 bits, 10 needs 16: within 200. The huge index and the negative one are not taken.
    EXPECT_EQ(ApplyReadText(record, 200, table), 1u);
    EXPECT_TRUE(table["a.iet"].Contains(100));
    EXPECT_TRUE(table["b.iet"].Contains(10));
    EXPECT_FALSE(table["b.iet"].Contains(0x7FFFFFFF));
    // Converting the table back shows what was kept. a.iet holds 0, 3 and 100, while b.iet holds
    // only 10, because -5 and 0x7FFFFFFF were dropped.
    EXPECT_EQ(ToReadTextRecord(table).scripts,
              (std::map<std::string, std::set<std::int32_t>>{{"a.iet", {0, 3, 100}}, {"b.iet", {10}}}));
}

// A tween info written as std::any must come back with all eight fields equal.
TEST(TweenInfoSerializer, RecordsComeBackThroughTheExtension) {
    // Registered() is called first so that WriteAny and ReadAny can find the extension. The same
    // call later returns the extension itself.
    CTweenInfoSerializer::Registered();
    const CTextLayer::CTweenInfo saved = Tween(CTextLayer::kTweenYScale, -0.35f, true);
    CSerializer writer;
    writer.WriteAny(std::any(saved));
    CSerializer reader;
    ASSERT_FALSE(reader.Attach(writer.Finish(), CSerializer::kModeKeyed));
    // The any already holds a CTweenInfo before the read. any_cast to the same type would throw
    // bad_any_cast if the held type were different after ReadAny.
    std::any value = CTextLayer::CTweenInfo();
    ASSERT_FALSE(reader.ReadAny(value));
    const auto& loaded = std::any_cast<const CTextLayer::CTweenInfo&>(value);
    EXPECT_EQ(loaded.target, saved.target);
    EXPECT_EQ(loaded.entire, saved.entire);
    EXPECT_EQ(loaded.easing, saved.easing);
    EXPECT_EQ(loaded.difference, saved.difference);
    EXPECT_EQ(loaded.time, saved.time);
    EXPECT_EQ(loaded.delay, saved.delay);
    EXPECT_EQ(loaded.randomDelay, saved.randomDelay);
    EXPECT_EQ(loaded.outgoing, saved.outgoing);

    // A value of another type is left to other extensions.
    std::any other = std::string("not a tween");
    CSerializer writer2;
    // The extension's Write returns false for a value that is not a tween. The test comment reads
    // this as leaving the value to other extensions.
    EXPECT_FALSE(CTweenInfoSerializer::Registered()->Write(writer2, other));
}

// An older scope stores the difference as an integer at key 3. The reader converts it according to
// the target at key 5, and the time at key 7 passes through unchanged.
TEST(TweenInfoSerializer, OlderRecordsConvertTheIntegerDifferenceByProperty) {
    CTweenInfoSerializer::Registered();
    struct CCase {
        int target;
        std::int32_t raw;
        float expected;
    };
    // For alpha the integer is divided by 255, so 51 gives 0.2. For the scales it is 16.16 fixed
    // point, so 32768 / 65536 = 0.5 and -32768 gives -0.5. 80871 / 65536 is about 1.234, which is
    // cut to 1.23. Left and rotate keep the integer value.
    const CCase cases[] = {
        {CTextLayer::kTweenAlpha, 255, 1.0f},
        {CTextLayer::kTweenAlpha, 51, 0.2f},
        {CTextLayer::kTweenXScale, 32768, 0.5f},
        {CTextLayer::kTweenYScale, 80871, 1.23f}, // 1.234 in 16.16, cut to hundredths
        {CTextLayer::kTweenXScale, -32768, -0.5f},
        {CTextLayer::kTweenLeft, -12, -12.0f},
        {CTextLayer::kTweenRotate, 45, 45.0f},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.raw);
        CSerializer writer;
        // Only a scope with target, integer difference and time is written. No other member is
        // present to override the conversion.
        writer.BeginScope();
        writer.Put(5, std::int32_t{c.target});
        writer.Put(3, c.raw);
        writer.Put(7, std::int32_t{100});
        writer.EndScope();
        CSerializer reader;
        ASSERT_FALSE(reader.Attach(writer.Finish(), CSerializer::kModeKeyed));
        std::any value = CTextLayer::CTweenInfo();
        ASSERT_FALSE(reader.ReadAny(value));
        const auto& loaded = std::any_cast<const CTextLayer::CTweenInfo&>(value);
        // EXPECT_FLOAT_EQ tolerates a few units in the last place. Values such as 0.2 and 1.23 are
        // not exact in float.
        EXPECT_FLOAT_EQ(loaded.difference, c.expected);
        EXPECT_EQ(loaded.target, c.target);
        EXPECT_EQ(loaded.time, 100);
    }
}

} // namespace
} // namespace velmora::test
