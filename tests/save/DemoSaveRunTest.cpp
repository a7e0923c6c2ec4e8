// The demo's save and load screen and its global data, played by the velmora executable: a game saved from the
// message window's Save button is loaded by a second process from the title, and the ending seen in one run is
// shown on the title of the next.
#include "SaveRunSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Runs the demo headless with the player's input; the state dump, log and last frame are left in the scratch folder.
bool PlayDemo(const ScratchDir& dir, const std::string& name, int frames, const std::string& input,
              const std::vector<std::string>& extra = {}) {
    dir.Write(name + ".txt", input);
    std::vector<std::string> words{(SourceRoot() / "games" / "demo").string(),
                                   "-headless",
                                   "-clock",
                                   "fixed",
                                   "-frames",
                                   std::to_string(frames),
                                   "-input",
                                   (dir / (name + ".txt")).string(),
                                   "-savedir",
                                   (dir / "saves").string(),
                                   "-debuglevel",
                                   "2",
                                   "-log",
                                   (dir / (name + ".log")).string(),
                                   "-dumpstate",
                                   (dir / (name + ".json")).string(),
                                   "-screenshot",
                                   (dir / (name + ".png")).string()};
    words.insert(words.end(), extra.begin(), extra.end());
    return RunVelmora(words) == 0;
}

// The game's lasting state: the dump without its frame count and without the temporary "t." variables, which no
// save keeps (nor the commas that depend on what follows).
std::string LastingState(const std::string& json) {
    std::string out;
    for (const std::string& line : Lines(GameState(json)))
        if (line.find("\"frame\": ") == std::string::npos && line.find("\"t.") == std::string::npos)
            out += (line.ends_with(',') ? line.substr(0, line.size() - 1) : line) + "\n";
    return out;
}

// Reports of tags name the block in brackets after the position: "file(line): [tag ...] message".
bool HasTagReports(const std::string& log) {
    return log.find("): [") != std::string::npos;
}

// Enter keeps the offered name and a click on the background leaves the title; at frame 241 the first line waits
// for its click, and the Save button is clicked instead; the first slot of the screen takes the game.
constexpr const char* kSavingPlayer = "0 move 640 360\n1 click enter\n61 click lbutton\n"
                                      "240 move 1055 469\n241 click lbutton\n300 move 640 200\n301 click lbutton\n";
// The title's Load button, then the first slot.
constexpr const char* kLoadingPlayer = "0 move 640 506\n1 click enter\n61 click lbutton\n"
                                       "100 move 640 200\n101 click lbutton\n";

TEST(DemoSaveRun, ASlotSavedFromTheMessageWindowIsLoadedFromTheTitleByAnotherProcess) {
    ScratchDir dir;
    ASSERT_TRUE(PlayDemo(dir, "saving", 400, kSavingPlayer));
    EXPECT_TRUE(fs::exists(dir / "saves" / "slot1.dat"));
    EXPECT_TRUE(fs::exists(dir / "saves" / "thumb1.png"));
    const std::string savingLog = ScratchDir::Read(dir / "saving.log");
    EXPECT_FALSE(HasTagReports(savingLog)) << savingLog;

    ASSERT_TRUE(PlayDemo(dir, "loading", 200, kLoadingPlayer));
    const std::string loadingLog = ScratchDir::Read(dir / "loading.log");
    EXPECT_FALSE(HasTagReports(loadingLog)) << loadingLog;
    // Both wait at the first line of the story, with the same layers and variables; the saving process went back
    // there from its save screen, the loading one came there from the title.
    const std::string saving = ScratchDir::Read(dir / "saving.json");
    const std::string loading = ScratchDir::Read(dir / "loading.json");
    EXPECT_NE(saving.find("\"script\": \"story.iet\""), std::string::npos) << saving;
    EXPECT_EQ(LastingState(saving), LastingState(loading));
}

TEST(DemoSaveRun, TheTitleOfTheNextRunShowsThatTheEndingWasSeen) {
    ScratchDir dir;
    const std::string title = "0 move 640 506\n1 click enter\n";
    // The title of a first run, without any global data.
    ASSERT_TRUE(PlayDemo(dir, "first", 61, title));
    // The story played to its end by clicks on the background; the global data is written as the run ends.
    ASSERT_TRUE(PlayDemo(dir, "played", 1000, "0 move 640 360\n", {"-autoclick", "10"}));
    ASSERT_NE(ScratchDir::Read(dir / "played.log").find("demo: the end"), std::string::npos);
    ASSERT_TRUE(PlayDemo(dir, "next", 61, title));
    const std::string next = ScratchDir::Read(dir / "next.json");
    EXPECT_TRUE(HasVariable(next, "g.endingseen", "1")) << next;
    EXPECT_FALSE(HasVariable(ScratchDir::Read(dir / "first.json"), "g.endingseen", "1"));
    EXPECT_NE(ScratchDir::Read(dir / "first.png"), ScratchDir::Read(dir / "next.png")) << "the title has no mark";
}

} // namespace
} // namespace velmora::test
