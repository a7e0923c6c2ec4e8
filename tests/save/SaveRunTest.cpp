// Saves of a running game through the velmora executable: a game saved by one process and loaded by another shows
// the same picture and state, global data outlives the process, and damaged or half-written files change nothing.
#include "SaveRunSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// The scene: a message page in progress inside a call, layers built and moved, game, global and system variables,
// the music playing; the save falls in the middle of the page, and the game goes on changing things after it.
constexpr const char* kMainScript = R"([fontdefault face=IPAGothic size=20 color=0xFFFFFF]
[chgmsg id=message]
[font left=10 top=150 width=300 height=80]
[lyc id=bg color=0xFF204060 width=320 height=240]
[lyc id=bg/box color=0xFFFF8000 width=60 height=40]
[lyprop id=bg/box left=30 top=20]
[var name=score data=42]
[var name=g.seen data=7]
[var name=s.bgmvol data=500]
[call label=scene]
[var name=after data=1]
[flip]
[stop]
*scene
[lyc id=bg/dot color=0xFF00FF00 width=10 height=10]
「Saved page[save file=slot1.dat] goes on」
[lyprop id=bg/box left=200]
[var name=score data="$score + 1"]
[return]
)";

// A fresh start that only loads; what it shows afterwards comes from the file.
constexpr const char* kLoadScript = "[load file=slot1.dat]\n[stop]\n";

struct CGame : CRunGame {
    CGame() {
        dir.Write("game/main.iet", kMainScript);
        dir.Write("game/load.iet", kLoadScript);
    }
};

TEST(SaveRun, AGameLoadedInANewProcessShowsWhatTheSavingProcessShowed) {
    CGame game;
    ASSERT_TRUE(game.Run("saved", 90));
    ASSERT_TRUE(fs::exists(game.saves / "slot1.dat")) << game.Read("saved.log");
    ASSERT_TRUE(game.Run("loaded", 90, "load.iet"));

    const std::string saved = game.Read("saved.json");
    const std::string loaded = game.Read("loaded.json");
    // The game went on past the save in both: the call returned, the box moved and the score counted on.
    EXPECT_TRUE(HasVariable(saved, "score", "43")) << saved;
    EXPECT_TRUE(HasVariable(saved, "after", "1")) << saved;
    EXPECT_EQ(GameState(saved), GameState(loaded)) << game.Read("loaded.log");
    EXPECT_EQ(game.Read("saved.png"), game.Read("loaded.png")) << "pictures differ";
}

TEST(SaveRun, AutosaveAtAClickWaitResumesInThatWait) {
    CGame game;
    game.dir.Write("game/auto.iet", "[chgmsg id=message]\n[var name=before data=1]\n[autosave allow=2]\n"
                                    "「Wait here」@\n[var name=after data=1]\n[stop]\n");
    game.dir.Write("game/loadauto.iet", "[load file=autosave.dat]\n[stop]\n");
    ASSERT_TRUE(game.Run("auto", 10, "auto.iet"));
    ASSERT_TRUE(fs::exists(game.saves / "autosave.dat")) << game.Read("auto.log");
    EXPECT_FALSE(HasVariable(game.Read("auto.json"), "after", "1"));

    // Loaded, the game waits for the click it was waiting for, and goes on after it.
    ASSERT_TRUE(game.Run("waiting", 10, "loadauto.iet"));
    const std::string waiting = game.Read("waiting.json");
    EXPECT_TRUE(HasVariable(waiting, "before", "1")) << waiting;
    EXPECT_FALSE(HasVariable(waiting, "after", "1")) << waiting;
    const std::vector<std::string> clicked{game.game.string(), "-headless",
                                           "-clock",           "fixed",
                                           "-frames",          "10",
                                           "-autoclick",       "5",
                                           "-savedir",         game.saves.string(),
                                           "-dumpstate",       (game.dir / "clicked.json").string(),
                                           "-start",           "loadauto.iet"};
    ASSERT_EQ(RunVelmora(clicked), 0);
    EXPECT_TRUE(HasVariable(game.Read("clicked.json"), "after", "1")) << game.Read("clicked.json");
}

TEST(SaveRun, GlobalAndSystemVariablesOutliveTheProcess) {
    CGame game;
    game.dir.Write("game/idle.iet", "[stop]\n");
    ASSERT_TRUE(game.Run("first", 10));
    ASSERT_TRUE(fs::exists(game.saves / "saveg.dat"));
    ASSERT_TRUE(fs::exists(game.saves / "system.dat"));
    ASSERT_TRUE(game.Run("second", 10, "idle.iet"));
    const std::string second = game.Read("second.json");
    EXPECT_TRUE(HasVariable(second, "g.seen", "7")) << second;
    EXPECT_TRUE(HasVariable(second, "s.bgmvol", "500")) << second;
    // A game variable is no global data.
    EXPECT_EQ(second.find("\"score\""), std::string::npos) << second;
}

TEST(SaveRun, ADamagedGlobalFileIsSetAsideAndTheGameStartsWithDefaults) {
    CGame game;
    game.dir.Write("saves/saveg.dat", "BOW not really a save file");
    game.dir.Write("game/idle.iet", "[stop]\n");
    ASSERT_TRUE(game.Run("start", 10, "idle.iet"));
    EXPECT_TRUE(fs::exists(game.saves / "saveg.dat.broken"));
    EXPECT_NE(game.Read("start.log").find("saveg.dat"), std::string::npos) << game.Read("start.log");
    EXPECT_EQ(game.Read("start.json").find("\"g.seen\""), std::string::npos);
}

TEST(SaveRun, LoadingADamagedFileChangesNothingAndTheGameGoesOn) {
    CGame game;
    game.dir.Write("saves/bad.dat", std::string("BOWS\x03\x00\x00\x00garbage", 15));
    game.dir.Write("game/bad.iet", "[var name=kept data=5]\n[load file=bad.dat]\n[var name=next data=6]\n[stop]\n");
    ASSERT_TRUE(game.Run("bad", 10, "bad.iet"));
    const std::string state = game.Read("bad.json");
    EXPECT_TRUE(HasVariable(state, "kept", "5")) << state;
    EXPECT_TRUE(HasVariable(state, "next", "6")) << state;
    EXPECT_NE(game.Read("bad.log").find("bad.dat"), std::string::npos) << game.Read("bad.log");
}

TEST(SaveRun, AProcessKilledWhileSavingLeavesAFileThatLoads) {
    CGame game;
    // Saves until a global switch says stop; the switch is no part of the game save, so the loaded game leaves the
    // loop it was saved in.
    game.dir.Write("game/loop.iet",
                   "[var name=g.stop data=0]\n[var name=n data=0]\n[loop estimate=\"$g.stop != 1\"]\n"
                   "[var name=n data=\"$n + 1\"]\n[save file=loop.dat]\n[/loop]\n[var name=done data=1]\n"
                   "[stop]\n");
    game.dir.Write("game/loadloop.iet", "[var name=g.stop data=1]\n[load file=loop.dat]\n[stop]\n");
    const std::string binary = (BinaryRoot() / "velmora").string();
    const CProcessRun killed = RunShellCommand("timeout -s KILL 5 " + Quote(binary) + " " + Quote(game.game) +
                                               " -headless -clock fixed -start loop.iet -savedir " + Quote(game.saves) +
                                               " -log " + Quote(game.dir / "loop.log"));
    // 137: timeout's status for a command it had to kill, so the loop was still saving.
    EXPECT_EQ(killed.status, 137);
    ASSERT_TRUE(fs::exists(game.saves / "loop.dat")) << game.Read("loop.log");
    ASSERT_TRUE(game.Run("after", 5, "loadloop.iet"));
    EXPECT_EQ(game.Read("after.log").find("loop.dat を読み込めません"), std::string::npos) << game.Read("after.log");
    // Whatever temporary file the kill left beside the save is gone once the game started again.
    for (const auto& entry : fs::directory_iterator(game.saves))
        EXPECT_EQ(entry.path().filename().string().find(".velmora-"), std::string::npos) << entry.path();
    const std::string after = game.Read("after.json");
    EXPECT_NE(after.find("\"n\": "), std::string::npos) << after;
    EXPECT_TRUE(HasVariable(after, "done", "1")) << after;
}

TEST(SaveRun, FinishedPagesGoToTheBacklogAndComeBackWithALoadedGame) {
    CGame game;
    game.dir.Write("game/pages.iet", R"([fontdefault face=IPAGothic size=20 color=0xFFFFFF]
[chgmsg id=message]
[font left=10 top=150 width=300 height=80]
「Page one」[rp]
[rp]
[writebacklog mode=0]
「Not kept」[rp]
「Kept when asked」[rp backlog=1]
[writebacklog mode=1]
[font color=0xFF0000]Red[/font] page[rp]
「In progress」
[var name=size system=get_backlog_size]
[var name=tags system=get_backlog_tags page=2]
[var name=none system=get_backlog_tags page=3]
[save file=pages.dat]
[var name=loadedsize system=get_backlog_size]
[stop]
)");
    // The loaded game goes on after its save, where it counts the pages it finds.
    game.dir.Write("game/loadpages.iet", "[load file=pages.dat]\n[stop]\n");
    ASSERT_TRUE(game.Run("pages", 10, "pages.iet"));
    const std::string pages = game.Read("pages.json");
    // An empty page and one written while the mode was off are not kept; rp's own switch wins over the mode.
    EXPECT_TRUE(HasVariable(pages, "size", "3")) << pages;
    // Without include-font the font blocks stay out, so the page is shown again in its starting font.
    EXPECT_TRUE(HasVariable(pages, "tags.size", "2")) << pages;
    EXPECT_TRUE(HasVariable(pages, "tags.0", "print,data,Red")) << pages;
    EXPECT_TRUE(HasVariable(pages, "tags.1", "print,data,page")) << pages;
    EXPECT_EQ(pages.find("\"none.size\""), std::string::npos) << pages;

    ASSERT_TRUE(game.Run("loadpages", 10, "loadpages.iet"));
    const std::string loaded = game.Read("loadpages.json");
    EXPECT_TRUE(HasVariable(loaded, "loadedsize", "3")) << loaded;
}

} // namespace
} // namespace velmora::test
