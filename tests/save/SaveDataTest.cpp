// The save manager through real files: game saves and the global files written and read back, the restore steps
// in their order, positions repaired after an edit, Lua handlers, damaged files refused without a change, broken
// global files kept aside, failed and interrupted writes that leave the previous file, and the occasions of saving.
#include "SaveTestSupport.h"

#include "save/SaveContainer.h"
#include "save/SaveData.h"
#include "save/SaveTags.h"
#include "save/SelfRepair.h"
#include "script/VelmoraParser.h"
#include "support/ScratchDir.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh scratch folder as the save folder, a fake engine and a log. f.name is set
// to Alice beforehand, so later checks can tell whether a load restored or left the game
// variables.
class SaveData : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        saves.SetFolder(dir.Path().string());
        engine.variables.SetString("f.name", "Alice");
    }

    // Lists the names of the folder's direct entries. Leftover temporary or broken files show up
    // in these comparisons.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            names.insert(entry.path().filename().string());
        return names;
    }
    std::string Bytes(const std::string& name) const { return ScratchDir::Read(dir / name); }

    ScratchDir dir;
    CFakeSaveEngine engine;
    CLogLines log;
    // The saves member is declared after engine and log, and members are initialized in
    // declaration order. The references it takes are therefore already constructed.
    CSaveData saves{engine, log};
};

// Parses script text as UTF-8 into a shared script. Tests put these into the fake engine's script
// table.
std::shared_ptr<CParsedScript> Script(const std::string& text) {
    return std::make_shared<CParsedScript>(CVelmoraParser::ParseText(text, kCharCodeUtf8));
}

TEST_F(SaveData, GameComesBackFromItsFile) {
    engine.state = FullRecord();
    engine.tree.value = 77;
    // A committed page gives the backlog something to carry through the file.
    engine.backlog->CommitPage({}, {Block("print", {{"data", "read before"}})}, true, {});
    saves.Blocks().AddText("message", Block("print", {{"data", "on the page"}}));
    saves.Blocks().AddLayerBlock(Block("lyc", {{"id", "bg"}}), {}, true);
    // The first argument asks for the backlog to be saved, and the second forces the global files.
    // Game files start with the magic and the kind byte "S".
    saves.Save(true, false, "slot1.dat");
    ASSERT_EQ(Bytes("slot1.dat").substr(0, 4), "BOWS");

    // Every piece of state is changed after saving, so that each check below proves the load
    // restored it.
    engine.variables.SetString("f.name", "Bob");
    engine.tree.value = 0;
    engine.backlog = std::make_shared<CBackLog>();
    saves.Blocks().Clear();
    // Load returns false on success. On failure the last log line explains why.
    ASSERT_FALSE(saves.Load(false, "slot1.dat")) << (log.lines.empty() ? "" : log.lines.back());
    EXPECT_EQ(saves.LoadedVersion(), 1002);
    ASSERT_TRUE(engine.applied);
    EXPECT_EQ(engine.applied->caret.m_script, "main.iet");
    EXPECT_EQ(engine.applied->rclickFile, "menu.iet");
    EXPECT_EQ(engine.variables.Find("f.name")->AsString(), "Alice");
    EXPECT_EQ(engine.tree.value, 77);
    EXPECT_EQ(engine.backlog->PageCount(), 1u);
    EXPECT_EQ(saves.Blocks().textReplay.at("message")[0].GetParam("data"), "on the page");
    EXPECT_NE(saves.Blocks().layers.Find("bg"), nullptr);

    // Without the backlog the file holds none, and the game gets a fresh one.
    saves.Save(false, false, "slot2.dat");
    ASSERT_FALSE(saves.Load(false, "slot2.dat"));
    EXPECT_EQ(engine.backlog->PageCount(), 0u);
}

// Records the fake engine's trace during a load. The reset, tree and apply steps come first, then
// layer recreation, fonts, the per-layer replays, the layers and tweens, the glyph refresh, the
// music and effects, and the trace ends with "finished".
TEST_F(SaveData, RestoreTakesItsStepsInOrder) {
    engine.tree.value = 5;
    engine.state.messageLayer = "system";
    engine.state.recreateLayers = {"message"};
    engine.state.glyphs["message"].info.clickLayer = "g1";
    engine.state.glyphs["system"].info.pageLayer = "";
    CBlockCollections& b = saves.Blocks();
    engine.state.fontStacks["message"] = {Font(20, 0), Font(24, 0)};
    // A layer with an empty font stack still appears in the font step, as empty:0.
    engine.state.fontStacks["empty"] = {};
    b.firstReplayed["message"] = Block("glyph");
    b.secondReplayed["system"] = Block("automode");
    b.layout["message"] = Block("wordparts");
    b.tweens["ui"] = {Block("lytween", {{"id", "ui"}})};
    // The sceout and scein blocks are not replayed in place. Each layer's prints are replayed, and
    // one "page hidden" or "page shown" follows them.
    b.textReplay["message"] = {Block("print", {{"data", "a"}}), Block("sceout"), Block("print", {{"data", "b"}})};
    b.textReplay["system"] = {Block("sceout"), Block("print", {{"data", "c"}}), Block("scein")};
    b.layers.Reset("ui.b", Block("lyc", {{"id", "ui.b"}}));
    // "ui.b" is reset before "ui", yet the trace replays ui's lyc first, then ui.b's, then ui's
    // appended lyprop.
    b.layers.Reset("ui", Block("lyc", {{"id", "ui"}}));
    b.layers.Append("ui", Block("lyprop", {{"id", "ui"}, {"left", "4"}}));
    b.bgmPlaying = true;
    b.bgm = Block("splay", {{"file", "bgm.ogg"}});
    b.effects["1"] = Block("seplay", {{"id", "1"}});
    // The empty effect block produces no replay line.
    b.effects["2"] = CScriptBlock();
    saves.Save(false, false, "order.dat");

    engine.trace.clear();
    ASSERT_FALSE(saves.Load(false, "order.dat"));
    const std::vector<std::string> expected = {
        "reset",
        "tree 5",
        "apply",
        "loading",
        "layer message in tree",
        "layer message",
        "fonts empty:0 message:2",
        "layer message",
        "select message",
        "replay glyph",
        "layer system",
        "select system",
        "replay automode",
        "layer message",
        "select message",
        "replay wordparts",
        "layer message",
        "select message",
        "replay print data=a",
        "replay print data=b",
        "page hidden",
        "layer system",
        "select system",
        "replay print data=c",
        "page shown",
        "select system",
        "replay lyc id=ui",
        "replay lyc id=ui.b",
        "replay lyprop id=ui left=4",
        "replay lytween id=ui",
        "refresh g1",
        "replay splay file=bgm.ogg",
        "replay seplay id=1",
        "finished",
    };
    EXPECT_EQ(engine.trace, expected);
    // After the load, the current message layer variable holds the saved layer name.
    EXPECT_EQ(engine.variables.Find("s.current_message_layer")->AsString(), "system");
}

// With an empty name no game file is written, and the onSave handler is not called.
TEST_F(SaveData, EmptyNameWritesOnlyTheGlobalFiles) {
    engine.handlers[ESaveHandler::kOnSave] = {"onSave", ""};
    saves.Save(true, true, "");
    EXPECT_EQ(Files(), (std::set<std::string>{"saveg.dat", "system.dat"}));
    EXPECT_TRUE(engine.handlerCalls.empty());
}

// Unforced saves write the global files only after a change to a g. variable. The save clears the
// change mark. A forced save writes them even when nothing changed, which recreates the removed
// file.
TEST_F(SaveData, GlobalFilesAreWrittenWhenForcedOrChanged) {
    saves.Save(false, false, "");
    EXPECT_TRUE(Files().empty());
    engine.variables.SetString("s.bgmvol", "500"); // system variables alone mark nothing
    saves.Save(false, false, "");
    EXPECT_TRUE(Files().empty());
    engine.variables.SetString("g.seen", "1");
    ASSERT_TRUE(engine.variables.IsGlobalChanged());
    saves.Save(false, false, "");
    EXPECT_EQ(Files(), (std::set<std::string>{"saveg.dat", "system.dat"}));
    EXPECT_FALSE(engine.variables.IsGlobalChanged());
    fs::remove(dir / "saveg.dat");
    saves.Save(false, true, "");
    EXPECT_TRUE(fs::exists(dir / "saveg.dat"));
}

// A second manager with a fresh engine reads the global files. It gets back the g. and s.
// variables and the read indexes 0 and 5, but no game variable. It logs nothing.
TEST_F(SaveData, GlobalFilesComeBackAtStart) {
    engine.variables.SetString("g.ending", "2");
    engine.variables.SetInteger("s.bgmvol", 800);
    engine.readTable["main.iet"].Insert(5);
    engine.readTable["main.iet"].Insert(0);
    saves.Save(false, true, "");

    CFakeSaveEngine next;
    CSaveData nextSaves(next, log);
    nextSaves.SetFolder(dir.Path().string());
    nextSaves.LoadGlobalFiles();
    EXPECT_EQ(next.variables.Find("g.ending")->AsString(), "2");
    EXPECT_EQ(next.variables.Find("s.bgmvol")->AsString(), "800");
    EXPECT_EQ(next.variables.Find("f.name"), nullptr);
    EXPECT_TRUE(next.readTable["main.iet"].Contains(5));
    EXPECT_FALSE(next.readTable["main.iet"].Contains(3));
    EXPECT_FALSE(next.variables.IsGlobalChanged());
    EXPECT_EQ(nextSaves.LoadedVersion(), 1002);
    EXPECT_TRUE(log.lines.empty());
}

// Game capacity starts at 20480. A stream of over 100000 bytes doubles it three times, 20480 to
// 40960 to 81920 to 163840. The global capacity is untouched.
TEST_F(SaveData, StreamCapacityDoublesToTheSizeWritten) {
    EXPECT_EQ(saves.Capacity(kSaveGame), 20480u);
    EXPECT_EQ(saves.Capacity(kSaveGlobal), 2048u);
    EXPECT_EQ(saves.Capacity(kSaveSystem), 10240u);
    engine.variables.SetString("f.long", std::string(100000, 'x'));
    saves.Save(false, false, "big.dat");
    EXPECT_EQ(saves.Capacity(kSaveGame), 20480u * 8);
    EXPECT_EQ(saves.Capacity(kSaveGlobal), 2048u);
}

// On save, each call-stack entry gets the block of its script at its index, but only for a script
// in engine.loaded with the index inside it. The other entries lose the stale block. The current
// caret keeps the block it had.
TEST_F(SaveData, CallStackCarriesTheBlockAtEachSavedPosition) {
    engine.scripts["main.iet"] = Script("[cm]\n[wait time=5]\nText[p]\n");
    engine.scripts["sub.iet"] = Script("[cm]\n[cm]\n");
    engine.loaded = {"main.iet"};
    const CScriptBlock stale = Block("stale", {}, 99);
    for (const auto& [script, index] :
         std::vector<std::pair<std::string, int>>{{"main.iet", 1}, {"sub.iet", 1}, {"main.iet", 999}}) {
        CCaret caret(script, index);
        caret.m_savedBlock = stale;
        engine.state.callStack.push_back(caret);
    }
    engine.state.caret = CCaret("main.iet", 0);
    engine.state.caret.m_savedBlock = stale;
    saves.Save(false, false, "stack.dat");
    ASSERT_FALSE(saves.Load(false, "stack.dat"));
    const auto& stack = engine.applied->callStack;
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(stack[0].m_savedBlock, engine.scripts["main.iet"]->m_blocks[1]);
    EXPECT_FALSE(HasSavedBlock(stack[1])); // its script was not loaded when saving
    EXPECT_FALSE(HasSavedBlock(stack[2])); // its index lay outside the script
    EXPECT_EQ(engine.applied->caret.m_savedBlock, stale);
}

// One [cm] is inserted before the wait between save and load. The caret and the call-stack entry
// both move from the old index to wait + 1, and each move logs one line, two in all.
TEST_F(SaveData, LoadFindsPositionsAgainInAnEditedScript) {
    const char original[] = "[cm]\nHello[r]\n[wait time=10]\nBye[p]\n";
    engine.scripts["main.iet"] = Script(original);
    engine.loaded = {"main.iet"};
    const auto& blocks = engine.scripts["main.iet"]->m_blocks;
    std::int32_t wait = 0;
    while (blocks[static_cast<std::size_t>(wait)].Name() != "wait")
        ++wait;
    engine.state.caret = CCaret("main.iet", wait);
    engine.state.caret.m_savedBlock = blocks[static_cast<std::size_t>(wait)];
    engine.state.callStack.push_back(CCaret("main.iet", wait));
    saves.Save(false, false, "edit.dat");

    engine.scripts["main.iet"] = Script("[cm][cm]\nHello[r]\n[wait time=10]\nBye[p]\n");
    ASSERT_FALSE(saves.Load(false, "edit.dat"));
    EXPECT_EQ(engine.applied->caret.m_index, wait + 1);
    EXPECT_EQ(engine.applied->callStack[0].m_index, wait + 1);
    // The expected line names the file and the old and new indexes.
    const std::string message = "1 ロードデータを自己修復しました file:main.iet index:" + std::to_string(wait) + "->" +
                                std::to_string(wait + 1);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), message), 2);
}

// The second string of a handler is the error the fake reports, and an empty string means success.
// The failing onLoad handler runs once, is logged and removed, so the second load calls no
// handler. onSave stays registered.
TEST_F(SaveData, LuaHandlersAreCalledAndAFailingOneIsCleared) {
    engine.handlers[ESaveHandler::kOnSave] = {"saved", ""};
    engine.handlers[ESaveHandler::kOnLoad] = {"loaded", "boom"};
    saves.Save(false, false, "a.dat");
    ASSERT_FALSE(saves.Load(false, "a.dat"));
    ASSERT_FALSE(saves.Load(false, "a.dat"));
    EXPECT_EQ(engine.handlerCalls, (std::vector<std::string>{"saved(a.dat)", "loaded(a.dat)"}));
    EXPECT_TRUE(log.Contains("1 [Lua] onLoad loaded: boom"));
    EXPECT_EQ(engine.handlers.count(ESaveHandler::kOnLoad), 0u);
    EXPECT_EQ(engine.handlers.count(ESaveHandler::kOnSave), 1u);

    // A failing onSave or skip-out handler is logged and removed. The file is still written, and
    // both removals leave no handler at all.
    engine.handlers[ESaveHandler::kOnSave] = {"saved", "bad"};
    engine.handlers[ESaveHandler::kOnDebugSkipOut] = {"skipOut", "worse"};
    saves.Save(false, false, "b.dat");
    EXPECT_TRUE(fs::exists(dir / "b.dat")); // the handler's error does not stop the save
    saves.DebugSkipRoundTrip();
    EXPECT_TRUE(log.Contains("1 [Lua] onSave saved: bad"));
    EXPECT_TRUE(log.Contains("1 [Lua] luaOnDebugSkipOut skipOut: worse"));
    EXPECT_TRUE(engine.handlers.empty());
}

// Each damaged or missing file must be refused before anything changes. There is no trace, no
// applied record and no change to f.name, just one log line that starts with the load-failure
// prefix and contains the case's reason.
TEST_F(SaveData, DamagedFilesAreRefusedAndChangeNothing) {
    saves.Save(false, false, "good.dat");
    const std::string good = Bytes("good.dat");
    const auto encoded = [](const CMemory& stream) {
        std::vector<std::uint8_t> bytes;
        EXPECT_FALSE(EncodeSaveFile(kSaveGame, stream, bytes));
        return std::string(bytes.begin(), bytes.end());
    };
    const auto patched = [&good](std::size_t at, std::string_view with) {
        std::string bytes = good;
        bytes.replace(at, with.size(), with);
        return bytes;
    };
    // A keyed stream whose string member claims more bytes than follow it.
    CSerializer shortMember;
    shortMember.BeginField(11);
    shortMember.Write(std::int32_t{5000});
    shortMember.WriteBytes("abc", 3);
    // Version 1001 keeps the stream as it is; cut short, its key table is gone.
    CSerializer plain;
    plain.Put(11, std::string("message"));
    const std::string uncompressed =
        std::string("BOWS") + CLegacyScope::Le32(1001) + std::string(plain.Finish().View());

    struct CCase {
        const char* what;
        // The nullopt case leaves the file removed, which gives the missing-file reason.
        std::optional<std::string> bytes; // none: no file at all
        const char* reason;
    };
    const CCase cases[] = {
        {"missing", std::nullopt, "ファイルを開けません"},
        {"too short", good.substr(0, 7), "ファイルが短すぎます（7 バイト）"},
        {"magic", patched(0, "BOX"), "BOW で始まっていません"},
        {"kind", patched(3, "Q"), "種類 81 は不明です"},
        {"version", patched(4, CLegacyScope::Le32(1101)), "バージョン 1101 は読み込めません"},
        {"stored length beyond the file", patched(8, CLegacyScope::Le32(1 << 28)),
         "記録された展開後の長さ 268435456 はありえない値です"},
        {"stored length too small", patched(8, CLegacyScope::Le32(1)),
         "展開後の長さが記録された 1 バイトと一致しません"},
        {"zlib", patched(12, "\xFF"), "圧縮データが壊れているか途中で終わっています"},
        {"truncated", good.substr(0, good.size() - 9), "圧縮データが壊れているか途中で終わっています"},
        {"stream ends early", uncompressed.substr(0, uncompressed.size() - 3), "データの索引が壊れています"},
        {"member runs past the end", encoded(shortMember.Finish()), "キー 11 の値がデータの終わりを越えています"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "broken.dat");
        if (c.bytes)
            dir.Write("broken.dat", *c.bytes);
        engine.trace.clear();
        log.lines.clear();
        EXPECT_TRUE(saves.Load(false, "broken.dat"));
        EXPECT_TRUE(engine.trace.empty());
        EXPECT_FALSE(engine.applied);
        EXPECT_EQ(engine.variables.Find("f.name")->AsString(), "Alice");
        ASSERT_EQ(log.lines.size(), 1u);
        // rfind with position 0 is a starts-with check on the log line.
        EXPECT_EQ(log.lines[0].rfind("1 セーブデータ broken.dat を読み込めません: ", 0), 0u) << log.lines[0];
        EXPECT_TRUE(log.Contains(c.reason)) << log.lines[0];
    }
    // No load in this test succeeded, so the loaded version stays 0.
    EXPECT_EQ(saves.LoadedVersion(), 0);
}

// A junk saveg.dat is moved to saveg.dat.broken, and its g. variables start at their defaults. The
// s. value still comes back from the intact system.dat.
TEST_F(SaveData, BrokenGlobalFileIsKeptAsideAndDefaultsAreUsed) {
    engine.variables.SetString("s.textspeed", "3");
    engine.variables.SetString("g.ending", "1");
    saves.Save(false, true, "");
    dir.Write("saveg.dat", "BOWG not a save any more");

    CFakeSaveEngine next;
    CSaveData nextSaves(next, log);
    nextSaves.SetFolder(dir.Path().string());
    nextSaves.LoadGlobalFiles();
    EXPECT_EQ(next.variables.Find("g.ending"), nullptr);
    EXPECT_EQ(next.variables.Find("s.textspeed")->AsString(), "3");
    EXPECT_EQ(Bytes("saveg.dat.broken"), "BOWG not a save any more");
    EXPECT_FALSE(fs::exists(dir / "saveg.dat"));
    EXPECT_TRUE(log.Contains("セーブデータ saveg.dat を読み込めません: "));
    EXPECT_TRUE(log.Contains("1 saveg.dat を saveg.dat.broken に移し、既定の値で始めます"));

    // A file of another kind under the name is kept aside as well: it would restore a game during the start.
    engine.state.messageLayer = "message";
    // A game file saved under the system file's name is refused by kind. It is moved aside without
    // replaying anything into the engine.
    saves.Save(false, false, "system.dat");
    next.trace.clear();
    nextSaves.LoadGlobalFiles();
    EXPECT_TRUE(next.trace.empty());
    EXPECT_TRUE(fs::exists(dir / "system.dat.broken"));
    EXPECT_TRUE(log.Contains("種類 S のファイルです（X のはずです）"));

    // The next save writes a good one in its place.
    nextSaves.Save(false, true, "");
    CFakeSaveEngine third;
    CSaveData thirdSaves(third, log);
    thirdSaves.SetFolder(dir.Path().string());
    log.lines.clear();
    thirdSaves.LoadGlobalFiles();
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SaveData, FailedWriteLeavesThePreviousFile) {
    saves.Save(false, true, "slot.dat");
    const std::string before = Bytes("slot.dat");
    const std::string globalBefore = Bytes("saveg.dat");

    std::size_t written = 0;
    // The hook imitates write(2): it may return short counts, and it returns -1 with errno set
    // once the 40-byte allowance is used up.
    saves.SetWriteCall([&written](int fd, const void* data, std::size_t length) -> ssize_t {
        if (written >= 40) {
            errno = ENOSPC;
            return -1;
        }
        // Capping each chunk by the remaining allowance keeps the running total at or below 40.
        const ssize_t n = ::write(fd, data, std::min<std::size_t>(length, 40 - written));
        written += static_cast<std::size_t>(n);
        return n;
    });
    engine.variables.SetString("f.name", "Bob");
    engine.variables.SetString("g.ending", "3");
    saves.Save(false, false, "slot.dat");
    EXPECT_EQ(Bytes("slot.dat"), before);
    EXPECT_EQ(Bytes("saveg.dat"), globalBefore);
    EXPECT_TRUE(log.Contains("1 セーブデータ slot.dat を書き込めません: "));
    EXPECT_TRUE(log.Contains("1 セーブデータ saveg.dat を書き込めません: "));
    EXPECT_EQ(Files(), (std::set<std::string>{"slot.dat", "saveg.dat", "system.dat"}));
    // Unwritten global changes stay marked for the next save.
    EXPECT_TRUE(engine.variables.IsGlobalChanged());

    ASSERT_FALSE(saves.Load(false, "slot.dat"));
    EXPECT_EQ(engine.variables.Find("f.name")->AsString(), "Alice");
}

// A forked child saves in a loop while the parent kills it with SIGKILL after 150, 187, 224 and
// 261 ms across the rounds. Each time the file left behind must load.
TEST_F(SaveData, SaveLoopKilledAtAnyMomentLeavesAFileThatLoads) {
    engine.state = FullRecord();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves of changing sizes, as fast as it can, until killed (or ten seconds at most).
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
                engine.variables.SetInteger("f.count", i);
                // The filler grows from 0 to 18000 bytes in steps of 3000 as i % 7 cycles, and its
                // letter cycles through a to z. Successive saves therefore differ in size.
                engine.variables.SetString("f.filler",
                                           std::string(static_cast<std::size_t>(i % 7) * 3000, 'a' + i % 26));
                saves.Save(false, false, "loop.dat");
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + 37 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child must have died from the signal, not reached its ten-second limit.
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_FALSE(saves.Load(false, "loop.dat")) << (log.lines.empty() ? "" : log.lines.back());
        const CVariant* count = engine.variables.Find("f.count");
        ASSERT_NE(count, nullptr);
        EXPECT_GE(std::stoi(count->AsString()), 0);
    }
}

// A hand-built version 1000 file and a version 1001 keyed file both load, and the loaded version
// reports each one.
TEST_F(SaveData, OlderVersionsLoad) {
    CLegacyScope caret;
    caret.String(3, "main.iet").Int(4, 3);
    CLegacyScope root;
    root.Int(5, 1).String(11, "old").Scope(3, caret);
    dir.Write("v1000.dat", std::string("BOWS") + CLegacyScope::Le32(1000) + root.Root());
    ASSERT_FALSE(saves.Load(false, "v1000.dat")) << (log.lines.empty() ? "" : log.lines.back());
    EXPECT_EQ(saves.LoadedVersion(), 1000);
    EXPECT_EQ(engine.applied->messageLayer, "old");
    EXPECT_EQ(engine.applied->autosaveMode, 1);
    EXPECT_EQ(engine.applied->caret.m_index, 3);

    CSerializer keyed;
    keyed.Put(11, std::string("middle"));
    dir.Write("v1001.dat", std::string("BOWS") + CLegacyScope::Le32(1001) + std::string(keyed.Finish().View()));
    ASSERT_FALSE(saves.Load(false, "v1001.dat"));
    EXPECT_EQ(saves.LoadedVersion(), 1001);
    EXPECT_EQ(engine.applied->messageLayer, "middle");
}

// The debug skip serializes and restores the game in memory. It goes through the same first four
// steps as a load, keeps the backlog, calls the skip-out handler with no file name and writes no
// file.
TEST_F(SaveData, DebugSkipRebuildsTheGameFromMemory) {
    engine.tree.value = 9;
    engine.state.messageLayer = "message";
    saves.Blocks().bgmPlaying = true;
    saves.Blocks().bgm = Block("splay", {{"file", "a.ogg"}});
    engine.handlers[ESaveHandler::kOnDebugSkipOut] = {"skipped", ""};
    engine.backlog->CommitPage({}, {Block("print", {{"data", "kept"}})}, true, {});
    saves.DebugSkipRoundTrip();
    ASSERT_GE(engine.trace.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(engine.trace.begin(), engine.trace.begin() + 4),
              (std::vector<std::string>{"reset", "tree 9", "apply", "loading"}));
    EXPECT_NE(std::find(engine.trace.begin(), engine.trace.end(), "replay splay file=a.ogg"), engine.trace.end());
    EXPECT_EQ(engine.trace.back(), "finished");
    EXPECT_EQ(engine.backlog->PageCount(), 1u);
    EXPECT_EQ(engine.handlerCalls, (std::vector<std::string>{"skipped()"}));
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(log.lines.empty()) << log.lines[0];
}

// Each saving occasion runs in an emptied folder and must produce exactly the listed files.
// Autosave mode 2 writes autosave.dat, but mode 1 and skipping write nothing. The final save and
// the save tag always write the global files.
TEST_F(SaveData, OccasionsOfSavingWriteTheirFiles) {
    struct CCase {
        const char* what;
        std::function<void(CSaveData&)> run;
        std::set<std::string> files;
    };
    const CCase cases[] = {
        {"autosave mode 2", [](CSaveData& s) { s.Autosave(2, false); }, {"autosave.dat"}},
        {"autosave mode 1", [](CSaveData& s) { s.Autosave(1, false); }, {}},
        {"autosave while skipping", [](CSaveData& s) { s.Autosave(2, true); }, {}},
        {"final save mode 0", [](CSaveData& s) { s.FinalSave(0); }, {"saveg.dat", "system.dat"}},
        {"final save mode 1", [](CSaveData& s) { s.FinalSave(1); }, {"autosave.dat", "saveg.dat", "system.dat"}},
        {"leaving a tracked call", [](CSaveData& s) { s.SaveAfterTrackedCall(); }, {}},
        {"save tag",
         [](CSaveData& s) {
             RunSaveTag(s, Block("save", {{"file", "s.dat"}}));
         },
         {"s.dat", "saveg.dat", "system.dat"}},
        {"save tag without file", [](CSaveData& s) { RunSaveTag(s, Block("save")); }, {"saveg.dat", "system.dat"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied before each case, so the file set belongs to that case alone.
        for (const std::string& name : Files())
            fs::remove(dir / name);
        c.run(saves);
        EXPECT_EQ(Files(), c.files);
    }
    // The final save keeps the backlog; the autosave of a click wait does not.
    engine.backlog->CommitPage({}, {Block("print", {{"data", "x"}})}, true, {});
    // FinalSave(2) writes autosave.dat with the backlog, and the later Autosave(2, false) writes
    // it without one.
    saves.FinalSave(2);
    ASSERT_FALSE(saves.Load(false, "autosave.dat"));
    EXPECT_EQ(engine.backlog->PageCount(), 1u);
    saves.Autosave(2, false);
    ASSERT_FALSE(saves.Load(false, "autosave.dat"));
    EXPECT_EQ(engine.backlog->PageCount(), 0u);
    // Changed global variables follow at every click wait in every mode.
    for (const std::string& name : Files())
        fs::remove(dir / name);
    // A changed g. variable makes even autosave mode 0 write the global files.
    engine.variables.SetString("g.flag", "1");
    saves.Autosave(0, false);
    EXPECT_EQ(Files(), (std::set<std::string>{"saveg.dat", "system.dat"}));
}

// RunLoadTag returns true after loading an existing file, with or without a type, and false for a
// missing file.
TEST_F(SaveData, LoadTagShowsTheLoadedScreenOnlyAfterALoad) {
    saves.Save(false, false, "t.dat");
    EXPECT_TRUE(RunLoadTag(saves, Block("load", {{"file", "t.dat"}, {"type", "crossfade"}})));
    EXPECT_TRUE(RunLoadTag(saves, Block("load", {{"file", "t.dat"}})));
    EXPECT_FALSE(RunLoadTag(saves, Block("load", {{"file", "none.dat"}, {"type", "crossfade"}})));
    // Loading writes the global files first.
    EXPECT_TRUE(fs::exists(dir / "saveg.dat"));
}

// Only the exact strings "0", "1" and "2" are taken. "3", "10", "-1", "2 " with a trailing space,
// an empty value and an absent parameter all give the supplied default, 1.
TEST(SaveTags, AutosaveTakesOnlyTheThreeModes) {
    const std::pair<std::optional<std::string>, std::int32_t> cases[] = {
        {"0", 0}, {"1", 1}, {"2", 2}, {"3", 1}, {"", 1}, {std::nullopt, 1}, {"10", 1}, {"-1", 1}, {"2 ", 1}};
    for (const auto& [allow, expected] : cases) {
        CScriptBlock block = Block("autosave");
        if (allow)
            block.SetParam("allow", *allow);
        EXPECT_EQ(AutosaveModeOf(block, 1), expected) << (allow ? *allow : "absent");
    }
}

TEST_F(SaveData, FileNamesAreTakenFromTheSaveFolder) {
    // Backslashes in a name are turned into directory separators under the save folder.
    EXPECT_EQ(saves.PathOf("sub\\a.dat"), (dir / "sub/a.dat").string());
    dir.Write("Slot.DAT", "x");
    // An existing file whose name differs only in case is found and returned under its real
    // spelling.
    EXPECT_EQ(saves.PathOf("slot.dat"), (dir / "Slot.DAT").string());
    // An absolute path is returned unchanged.
    EXPECT_EQ(saves.PathOf("/elsewhere/b.dat"), "/elsewhere/b.dat");
    // Saving into a nested name creates the missing directories.
    saves.Save(false, false, "sub\\deeper\\c.dat");
    EXPECT_TRUE(fs::exists(dir / "sub/deeper/c.dat"));
}

} // namespace
} // namespace velmora::test
