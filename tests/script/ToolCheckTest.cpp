// velmora-tool check run as a process over small games: what it reports, where, and its exit status.
#include "render/Png.h"
#include "render/Surface.h"
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::test {
namespace {

CProcessRun RunTool(const std::string& arguments) {
    return RunShellCommand("\"" + (BinaryRoot() / "velmora-tool").string() + "\" " + arguments + " 2>&1");
}

constexpr const char* kIni = "[WINDOWS]\nWIDTH=64\nHEIGHT=48\nCHARSET=UTF-8\nBOOT=main.iet\n";

std::string TinyPng() {
    CSurface surface;
    EXPECT_FALSE(surface.Create(2, 2, kFormatAlpha, false));
    std::vector<std::uint8_t> png;
    EXPECT_FALSE(CPng::Save(surface, png));
    return std::string(png.begin(), png.end());
}

TEST(ToolCheck, ReportsEachProblemWithItsFileAndLine) {
    ScratchDir dir;
    dir.Write("game/system.ini", kIni);
    dir.Write("game/bg.png", TinyPng());
    dir.Write("game/macro.iet", "*greet\n[return]\n");
    dir.Write("game/more.iet", "*shout\n[return]\n");
    dir.Write("game/main.iet",
              "[macroadd file=more.iet]\n"              // 1: a macro file of its own
              "[greet][shout]\n"                        // 2: both macros are known
              "[nosuchtag]\n"                           // 3
              "[jump file=main.iet label=nowhere]\n"    // 4
              "[call file=missing.iet]\n"               // 5
              "[lyc id=a file=bg]\n"                    // 6: found without its extension
              "[lyc id=b file=nothere.png]\n"           // 7
              "[lyc id=c file=$name]\n"                 // 8: computed when it runs, not checked
              "[lyevent id=a type=click label=later]\n" // 9: the label is below
              "*later\n"
              "[/if]\n"                                 // 11: a parser warning
              "あ[keyconfig role=0 key=13][mouse]@\n"); // 12: message, input and display tags are known
    const CProcessRun run = RunTool("check " + Quote(dir / "game"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "main.iet(11): warning: /if に対応する if が見つかりません。\n"
                       "main.iet(3): error: unknown tag or undefined macro: nosuchtag\n"
                       "main.iet(4): error: label not found: main.iet *nowhere\n"
                       "main.iet(5): error: scenario file not found: missing.iet\n"
                       "main.iet(7): error: image file cannot be opened: nothere.png\n"
                       "3 scenario files, 4 errors, 1 warnings\n");
}

TEST(ToolCheck, ScenariosInsideFolderArchivesAreChecked) {
    ScratchDir dir;
    dir.Write("game/system.ini", kIni);
    dir.Write("game/main.iet", "[jump file=scene/a.iet label=start]\n");
    dir.Write("src/a.iet", "*start\n[unknowntag]\n");
    ASSERT_EQ(RunTool("pack " + Quote(dir / "game/scene.pfs") + " " + Quote(dir / "src")).status, 0);
    const CProcessRun run = RunTool("check " + Quote(dir / "game"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "scene/a.iet(2): error: unknown tag or undefined macro: unknowntag\n"
                       "2 scenario files, 1 errors, 0 warnings\n");
}

TEST(ToolCheck, DemoGamePasses) {
    const CProcessRun run = RunTool("check " + Quote(SourceRoot() / "games" / "demo"));
    EXPECT_EQ(run.status, 0) << run.out;
}

TEST(ToolCheck, MissingFolderIsAnError) {
    ScratchDir dir;
    const CProcessRun run = RunTool("check " + Quote(dir / "absent"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("not a game folder"), std::string::npos);
}

} // namespace
} // namespace velmora::test
