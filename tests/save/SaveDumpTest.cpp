// velmora-tool save dump as a process: one JSON object for each kind of file, unknown members by size, strings of
// any code made readable, and one line with exit status 1 for a damaged file.
#include "SaveTestSupport.h"

#include "save/SaveContainer.h"
#include "save/SaveData.h"
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <cctype>

namespace velmora::test {
namespace {

// Just enough of a JSON reader to tell a well-formed text from one that is not.
class CJsonCheck {
public:
    // The checker holds a reference to the text, not a copy, so the string passed in must outlive
    // every call on the checker.
    explicit CJsonCheck(const std::string& text) : m_text(text) {}
    // Succeeds only when the whole text, apart from white space around it, is a single object; for
    // "{} x" Value stops at index 2, Space moves to 3, and 3 differs from the size 4, so the
    // result is false.
    bool WholeObject() {
        Space();
        if (Peek() != '{' || !Value())
            return false;
        Space();
        return m_at == m_text.size();
    }

private:
    // Past the end this returns '\0', so every character test that follows fails there instead of
    // reading out of range.
    char Peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }
    void Space() {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
    }
    // A word cut short by the end of the text compares unequal, and m_at only moves on a full
    // match.
    bool Literal(const char* word) {
        const std::string w(word);
        if (m_text.compare(m_at, w.size(), w) != 0)
            return false;
        m_at += w.size();
        return true;
    }
    // Entered on the opening quote and left just past the matching closing quote; a raw character
    // below 0x20 or an escape letter that is not listed rejects the string.
    bool String() {
        if (Peek() != '"')
            return false;
        for (++m_at; m_at < m_text.size(); ++m_at) {
            const unsigned char c = static_cast<unsigned char>(m_text[m_at]);
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c == '\\') {
                // A backslash that is the last character gives e as '\0', which falls through to
                // the rejecting branch.
                const char e = m_at + 1 < m_text.size() ? m_text[m_at + 1] : '\0';
                if (e == 'u') {
                    for (int i = 2; i < 6; ++i)
                        if (m_at + i >= m_text.size() || !std::isxdigit(static_cast<unsigned char>(m_text[m_at + i])))
                            return false;
                    m_at += 5;
                } else if (std::string("\"\\/bfnrt").find(e) != std::string::npos && e) {
                    // Lands on the escape letter; the loop's increment passes it, so an escaped
                    // quote never ends the string.
                    ++m_at;
                } else {
                    return false;
                }
            }
        }
        // The text ended before any closing quote.
        return false;
    }
    // Takes an optional minus and then any run of digits, dots, exponent letters and signs,
    // without checking their order.
    bool Number() {
        const std::size_t start = m_at;
        if (Peek() == '-')
            ++m_at;
        while (std::isdigit(static_cast<unsigned char>(Peek())) || Peek() == '.' || Peek() == 'e' || Peek() == 'E' ||
               Peek() == '+' || Peek() == '-')
            ++m_at;
        // The run must be non-empty and end in a digit: "-3.5" passes, while "-" and "12e" fail.
        // Any character Value does not dispatch on, such as a stray '}', reaches here, consumes
        // nothing and fails.
        return m_at > start && std::isdigit(static_cast<unsigned char>(m_text[m_at - 1]));
    }
    // Called with m_at on the opening bracket. It accepts an empty container, then alternates
    // element and comma until `close`; "[1,]" fails because the element after the comma starts at
    // ']'.
    template <class F> bool List(char close, F element) {
        ++m_at;
        Space();
        if (Peek() == close) {
            ++m_at;
            return true;
        }
        for (;;) {
            Space();
            // Elements parse recursively through Value, so nesting depth follows the depth of the
            // text.
            if (!element())
                return false;
            Space();
            if (Peek() == close) {
                ++m_at;
                return true;
            }
            if (Peek() != ',')
                return false;
            ++m_at;
        }
    }
    // An object reuses List with an element that reads a key string, a colon and a value, so keys
    // must be quoted strings.
    bool Value() {
        Space();
        switch (Peek()) {
        case '{':
            return List('}', [this] {
                if (!String())
                    return false;
                Space();
                if (Peek() != ':')
                    return false;
                ++m_at;
                return Value();
            });
        case '[':
            return List(']', [this] { return Value(); });
        case '"':
            return String();
        case 't':
            return Literal("true");
        case 'f':
            return Literal("false");
        case 'n':
            return Literal("null");
        default:
            return Number();
        }
    }

    const std::string& m_text;
    // Index of the next unread character; it never passes m_text.size().
    std::size_t m_at = 0;
};

class SaveDump : public SaveTest {
protected:
    // Points the save data at the scratch folder, so files written by Save are the ones Dump hands
    // to the tool.
    void SetUp() override {
        SaveTest::SetUp();
        saves.SetFolder(dir.Path().string());
    }
    // Runs the tool as its own process through the shell, with standard error sent to a file. Each
    // run overwrites that file, so Errors only ever shows the latest run.
    CProcessRun Dump(const std::string& file) {
        const std::string command = Quote(BinaryRoot() / "velmora-tool") + " save dump " + Quote(dir / file) + " 2>" +
                                    Quote(dir / "stderr.txt");
        return RunShellCommand(command);
    }
    std::string Errors() const { return ScratchDir::Read(dir / "stderr.txt"); }

    ScratchDir dir;
    CFakeSaveEngine engine;
    CLogLines log;
    // Built from engine and log, so it must stay declared after them: members are initialised in
    // declaration order.
    CSaveData saves{engine, log};
};

TEST_F(SaveDump, GameSaveShowsEveryMemberByKey) {
    engine.state = FullRecord();
    engine.tree.value = 3;
    engine.variables.SetString("f.name", "Alice");
    engine.backlog = FullRecord().backlog;
    saves.Blocks().AddText("message", Block("print", {{"data", "said \"hi\""}}, 12));
    saves.Save(true, false, "game.dat");
    const CProcessRun run = Dump("game.dat");
    ASSERT_EQ(run.status, 0) << Errors();
    EXPECT_TRUE(Errors().empty());
    const std::string& out = run.out;
    EXPECT_TRUE(CJsonCheck(out).WholeObject()) << out;
    // The header's fileSize is compared with the file's real size on disk.
    const std::string size = std::to_string(std::filesystem::file_size(dir / "game.dat"));
    // rfind with position 0 only matches at the start, so this tests that the output begins with
    // the kind, version and size in that order.
    EXPECT_EQ(out.rfind("{\"kind\":\"S\",\"version\":1002,\"fileSize\":" + size + ",", 0), 0u) << out;
    for (const std::string& part : {
             std::string("\"layout\":\"keyed\""),
             std::string("{\"key\":1,\"name\":\"autoMode\",\"bytes\":1,\"value\":true}"),
             std::string("{\"key\":5,\"name\":\"autosaveMode\",\"bytes\":4,\"value\":2}"),
             std::string("\"name\":\"caret\""),
             std::string("\"script\":\"main.iet\",\"index\":12"),
             std::string("{\"key\":65,\"name\":\"displayTree\",\"bytes\":"),
             std::string("\"f.name\":\"Alice\""),
             std::string("\"textReplay\""),
             std::string("{\"tag\":\"print\",\"line\":12,\"params\":{\"data\":\"said \\\"hi\\\"\"}}"),
             std::string("\"annotation\":\"chapter 1\""),
             std::string("\"outgoing\":true"),
             std::string("\"27\":{\"tag\":\"setonpush\""),
             std::string("\"keyConfig\""),
         })
        EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
    // Members appear in the order of the file.
    EXPECT_LT(out.find("\"key\":1,"), out.find("\"key\":72,"));
    // Comparing the positions of keys shows that members are listed in the order they appear in
    // the file.
    EXPECT_LT(out.find("\"key\":30,"), out.find("\"key\":64,"));
}

TEST_F(SaveDump, GlobalAndSystemFilesShowTheirRecords) {
    engine.variables.SetString("g.ending", "2");
    engine.variables.SetString("s.bgmvol", "800");
    // Indices are inserted as 5 and then 0, yet the expected output is [0,5]: the dump lists them
    // in ascending order.
    engine.readTable["main.iet"].Insert(5);
    engine.readTable["main.iet"].Insert(0);
    // The one call gives both saveg.dat and system.dat, which are dumped in turn below.
    saves.Save(false, true, "");
    const CProcessRun global = Dump("saveg.dat");
    ASSERT_EQ(global.status, 0) << Errors();
    EXPECT_TRUE(CJsonCheck(global.out).WholeObject()) << global.out;
    EXPECT_NE(global.out.find("\"kind\":\"G\""), std::string::npos);
    EXPECT_NE(global.out.find("\"name\":\"readText\",\"bytes\":28,\"value\":{\"main.iet\":[0,5]}"), std::string::npos)
        << global.out;
    EXPECT_NE(global.out.find("\"value\":{\"g.ending\":\"2\"}"), std::string::npos) << global.out;
    const CProcessRun system = Dump("system.dat");
    ASSERT_EQ(system.status, 0) << Errors();
    EXPECT_TRUE(CJsonCheck(system.out).WholeObject()) << system.out;
    EXPECT_NE(system.out.find("\"kind\":\"X\""), std::string::npos);
    EXPECT_NE(system.out.find("\"name\":\"system\""), std::string::npos);
    EXPECT_NE(system.out.find("\"s.bgmvol\":\"800\""), std::string::npos);
}

TEST_F(SaveDump, UnknownMembersOlderLayoutsAndForeignBytesAreShown) {
    // The keyed stream is built by hand, so it can carry strings in any code and a key the tool
    // has no name for.
    CSerializer writer;
    writer.Put(11, std::string("\x83\x65\x83\x58\x83\x67")); // Shift_JIS
    writer.Put(51, std::string("\xFF\xFEok"));               // neither Shift_JIS nor UTF-8
    writer.Put(99, std::string("from a newer engine"));
    std::vector<std::uint8_t> bytes;
    // The test needs a false return before it writes the encoded bytes.
    ASSERT_FALSE(EncodeSaveFile(kSaveGame, writer.Finish(), bytes));
    dir.Write("mixed.dat", std::string(bytes.begin(), bytes.end()));
    const CProcessRun mixed = Dump("mixed.dat");
    ASSERT_EQ(mixed.status, 0) << Errors();
    EXPECT_TRUE(CJsonCheck(mixed.out).WholeObject()) << mixed.out;
    EXPECT_NE(mixed.out.find("\"value\":\"テスト\""), std::string::npos) << mixed.out;
    // Bytes that are readable in neither code come out one escaped code point per byte.
    EXPECT_NE(mixed.out.find("\"value\":\"\\u00ff\\u00feok\""), std::string::npos) << mixed.out;
    // An unknown key is shown by key and size only, with no name and no value.
    EXPECT_NE(mixed.out.find("{\"key\":99,\"bytes\":23}"), std::string::npos) << mixed.out;

    CLegacyScope root;
    root.Int(5, 1).String(11, "old");
    // The older layout is written as the four magic letters, a little-endian version of 1000 and
    // the root scope.
    dir.Write("old.dat", std::string("BOWS") + CLegacyScope::Le32(1000) + root.Root());
    const CProcessRun old = Dump("old.dat");
    ASSERT_EQ(old.status, 0) << Errors();
    EXPECT_TRUE(CJsonCheck(old.out).WholeObject()) << old.out;
    EXPECT_NE(old.out.find("\"version\":1000"), std::string::npos);
    EXPECT_NE(old.out.find("\"layout\":\"legacy\""), std::string::npos);
    EXPECT_NE(old.out.find("{\"key\":11,\"name\":\"messageLayer\",\"bytes\":7,\"value\":\"old\"}"), std::string::npos)
        << old.out;
}

TEST_F(SaveDump, DamagedFileGivesOneLineAndStatusOne) {
    // A good save is the base from which most of the damaged variants below are cut.
    saves.Save(false, false, "good.dat");
    const std::string good = ScratchDir::Read(dir / "good.dat");
    CSerializer shortMember;
    shortMember.BeginField(11);
    shortMember.Write(std::int32_t{5000});
    std::vector<std::uint8_t> encoded;
    ASSERT_FALSE(EncodeSaveFile(kSaveGame, shortMember.Finish(), encoded));
    // Each pair is a damaged file and the reason the tool must give for it. They damage, in order,
    // the third magic letter, the version field at bytes 4 to 7, the last four bytes, the key
    // table after a 1001 header, and field 11, which holds only a 32-bit 5000 before the stream
    // ends.
    const std::pair<std::string, std::string> cases[] = {
        {"BOX" + good.substr(3), "does not start with BOW"},
        {good.substr(0, 4) + CLegacyScope::Le32(1101) + good.substr(8), "version 1101 is not readable (1000-1099)"},
        {good.substr(0, good.size() - 4), "compressed data is damaged or ends early"},
        {std::string("BOWS") + CLegacyScope::Le32(1001) + "\x01\x02", "the stream's key table is damaged"},
        {std::string(encoded.begin(), encoded.end()), "the member with key 11 runs past the end of the stream"},
    };
    // Each case reuses bad.dat. Standard output must stay empty and standard error must be exactly
    // one line: the tool name, the path and the reason.
    for (const auto& [bytes, reason] : cases) {
        SCOPED_TRACE(reason);
        dir.Write("bad.dat", bytes);
        const CProcessRun run = Dump("bad.dat");
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(Errors(), "velmora-tool: " + (dir / "bad.dat").string() + ": " + reason + "\n");
    }
    // A file that cannot be opened gets its own message, with no reason after the path.
    const CProcessRun missing = Dump("absent.dat");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(Errors(), "velmora-tool: cannot open " + (dir / "absent.dat").string() + "\n");
    // An unknown subcommand gives the usage line and status 1.
    const CProcessRun usage =
        RunShellCommand(Quote(BinaryRoot() / "velmora-tool") + " save list x 2>" + Quote(dir / "stderr.txt"));
    EXPECT_EQ(usage.status, 1);
    EXPECT_EQ(Errors(), "velmora-tool: usage: velmora-tool save dump FILE\n");
}

} // namespace
} // namespace velmora::test
