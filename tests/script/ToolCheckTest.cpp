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
    // The binary path is quoted so a path with spaces still runs. "2>&1" puts the tool's stderr
    // into run.out, so messages from both streams are compared.
    return RunShellCommand("\"" + (BinaryRoot() / "velmora-tool").string() + "\" " + arguments + " 2>&1");
}

// A minimal game: a 64 by 48 window, the UTF-8 charset and main.iet as the boot scenario. Most
// tests below reuse it.
constexpr const char* kIni = "[WINDOWS]\nWIDTH=64\nHEIGHT=48\nCHARSET=UTF-8\nBOOT=main.iet\n";

// Encodes a 2 by 2 surface to PNG bytes, so the checker has a real image it can open. Create and
// Save are expected to return false here, which the test takes as success.
std::string TinyPng() {
    CSurface surface;
    EXPECT_FALSE(surface.Create(2, 2, kFormatAlpha, false));
    std::vector<std::uint8_t> png;
    EXPECT_FALSE(CPng::Save(surface, png));
    return std::string(png.begin(), png.end());
}

// Parser warnings print first, before the errors, even when they come from a later line. The
// errors then print in line order. The summary counts main.iet, macro.iet and more.iet as 3
// scenario files. Any error makes the exit status 1.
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
              "[/if]\n"                                  // 11: a parser warning
              "あ[keyconfig role=0 keys=13][mouse]@\n"); // 12: message, input and display tags are known
    const CProcessRun run = RunTool("check " + Quote(dir / "game"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "main.iet(11): warning: /if に対応する if が見つかりません。\n"
                       "main.iet(3): error: unknown tag or undefined macro: nosuchtag\n"
                       "main.iet(4): error: label not found: main.iet *nowhere\n"
                       "main.iet(5): error: scenario file not found: missing.iet\n"
                       "main.iet(7): error: image file cannot be opened: nothere.png\n"
                       "3 scenario files, 4 errors, 1 warnings\n");
}

// Errors inside a [lua] chunk are reported at the line of the scenario file. Files named by
// e:include are compiled too, whether written with parentheses, with double quotes, or in the call
// form without parentheses. The summary counts only .iet files.
TEST(ToolCheck, LuaChunksAndTheFilesTheyIncludeAreCompiled) {
    ScratchDir dir;
    dir.Write("game/system.ini", kIni);
    dir.Write("game/lib/good.lua", "function twice(x) return 2 * x end\n");
    dir.Write("game/bad.lua", "x = 1\nif x then\n");
    dir.Write("game/main.iet", "[var name=a data=1]\n"          // 1
                               "[lua]\n"                        // 2: the chunk starts here
                               "local e = ...\n"                // 3
                               "e:include('lib/good.lua')\n"    // 4
                               "e:include(\"bad.lua\")\n"       // 5
                               "e:include 'gone.lua'\n"         // 6
                               "local x = = 1\n"                // 7
                               "[/lua]\n"                       // 8
                               "[lua]return twice(1)[/lua]\n"); // 9: compiles
    const CProcessRun run = RunTool("check " + Quote(dir / "game"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "main.iet(7): error: Lua: unexpected symbol near '='\n"
                       "bad.lua(3): error: Lua: 'end' expected (to close 'if' at line 2) near '<eof>'\n"
                       "main.iet(6): error: Lua file not found: gone.lua\n"
                       "1 scenario files, 3 errors, 0 warnings\n");
}

TEST(ToolCheck, ScenariosInsideFolderArchivesAreChecked) {
    ScratchDir dir;
    dir.Write("game/system.ini", kIni);
    // The jump names scene/a.iet, which exists only inside the archive packed below.
    dir.Write("game/main.iet", "[jump file=scene/a.iet label=start]\n");
    dir.Write("src/a.iet", "*start\n[unknowntag]\n");
    // The game's scene.pfs is built from the src folder. The check then reads a.iet through the
    // archive under the scene/ prefix.
    ASSERT_EQ(RunTool("pack " + Quote(dir / "game/scene.pfs") + " " + Quote(dir / "src")).status, 0);
    const CProcessRun run = RunTool("check " + Quote(dir / "game"));
    EXPECT_EQ(run.status, 1);
    // The error is reported with the path inside the archive, and the archived file counts as a
    // second scenario file.
    EXPECT_EQ(run.out, "scene/a.iet(2): error: unknown tag or undefined macro: unknowntag\n"
                       "2 scenario files, 1 errors, 0 warnings\n");
}

TEST(ToolCheck, DemoGamePasses) {
    const CProcessRun run = RunTool("check " + Quote(SourceRoot() / "games" / "demo"));
    // On failure the tool's whole output is shown, so the problem in the demo game can be read
    // from the test log.
    EXPECT_EQ(run.status, 0) << run.out;
}

TEST(ToolCheck, MissingFolderIsAnError) {
    ScratchDir dir;
    const CProcessRun run = RunTool("check " + Quote(dir / "absent"));
    EXPECT_EQ(run.status, 1);
    // Only part of the message is matched, because the output may also hold the path.
    EXPECT_NE(run.out.find("not a game folder"), std::string::npos);
}

// One row of the broken-game table: a case name, an optional system.ini, main.iet, the exact full
// output, and an optional macro.iet.
struct BrokenGame {
    const char* name;
    const char* ini; // null: UTF-8
    std::string script;
    std::string report;     // every line the checker prints
    std::string macro = {}; // macro.iet, when the game has one
};

// Lets gtest print a row by its name instead of dumping its bytes in failure messages.
void PrintTo(const BrokenGame& game, std::ostream* out) {
    *out << game.name;
}

class ToolCheckBrokenGames : public ::testing::TestWithParam<BrokenGame> {};

// One mistake each, as authors make them, and the one line that names it and its fix.
TEST_P(ToolCheckBrokenGames, ReportTheMistakeWithItsFix) {
    // Every row gets a fresh scratch game with the same layout, so rows do not share files.
    const BrokenGame& game = GetParam();
    ScratchDir dir;
    // A null ini uses the UTF-8 default kIni.
    dir.Write("game/system.ini", game.ini ? game.ini : kIni);
    dir.Write("game/main.iet", game.script);
    // An empty macro string means the game has no macro.iet.
    if (!game.macro.empty())
        dir.Write("game/macro.iet", game.macro);
    const CProcessRun run = RunTool("check " + Quote(dir / "game"));
    EXPECT_EQ(run.out, game.report);
    // The expected status comes from the report: 1 exactly when some line contains ": error: ", so
    // warnings alone still exit 0.
    EXPECT_EQ(run.status, game.report.find(": error: ") != std::string::npos ? 1 : 0);
}

// Used by the last row to show the opposite charset mismatch.
constexpr const char* kShiftJisIni = "[WINDOWS]\nWIDTH=64\nHEIGHT=48\nCHARSET=Shift_JIS\nBOOT=main.iet\n";

// The rows cover name and value suggestions, tags that take no parameters, unclosed or doubled tag
// pairs, unterminated quotes and tags, expressions, a macro argument, layer stacking, page
// overflow, spaces dropped after a tag, and charset mismatches. The last lambda names each test
// after the row's name field, so names must be unique valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    ToolCheck, ToolCheckBrokenGames,
    ::testing::Values(
        BrokenGame{"CleanGame", nullptr,
                   "[lyc id=a width=4 height=4]\n[lyprop id=a left=10 visible=1]\n[font size=20]「あ」[/font]@\n",
                   "1 scenario files, 0 errors, 0 warnings\n"},
        BrokenGame{"UnknownParameter", nullptr, "[lyprop id=a lef=120]\n",
                   "main.iet(1): error: unknown parameter 'lef' of lyprop: did you mean 'left'?\n"
                   "1 scenario files, 1 errors, 0 warnings\n"},
        BrokenGame{"ParameterOfATagThatTakesNone", nullptr, "[flip now=1]\n",
                   "main.iet(1): error: unknown parameter 'now' of flip: it takes no parameters\n"
                   "1 scenario files, 1 errors, 0 warnings\n"},
        BrokenGame{"FarOffParameter", nullptr, "[savess quality=9]\n",
                   "main.iet(1): error: unknown parameter 'quality' of savess: it takes width, height, file\n"
                   "1 scenario files, 1 errors, 0 warnings\n"},
        BrokenGame{"HandlerTakesTheBlockWhole", nullptr, "[setonpush key=13 handler=mymacro anything=1]\n",
                   "1 scenario files, 0 errors, 0 warnings\n"},
        BrokenGame{"UnknownTweenProperty", nullptr, "[lytween id=a param=alpah from=0 to=255 time=100]\n",
                   "main.iet(1): error: unknown value param=alpah of lytween: did you mean 'alpha'?\n"
                   "1 scenario files, 1 errors, 0 warnings\n"},
        BrokenGame{"UnknownEase", nullptr, "[lytween id=a param=alpha from=0 to=255 time=100 ease=easeout_qaud]\n",
                   "main.iet(1): error: unknown value ease=easeout_qaud of lytween: did you mean 'easeout_quad'?\n"
                   "1 scenario files, 1 errors, 0 warnings\n"},
        BrokenGame{"UnknownLayerMode", nullptr, "[lyprop id=a layermode=mul]\n",
                   "main.iet(1): error: unknown value layermode=mul of lyprop: use one of normal, add, multiply, "
                   "screen\n"
                   "1 scenario files, 1 errors, 0 warnings\n"},
        BrokenGame{"SwitchWrittenAsAWord", nullptr, "[lyprop id=a visible=false]\n",
                   "main.iet(1): warning: visible=false of lyprop is read as a number: write 0 or 1\n"
                   "1 scenario files, 0 errors, 1 warnings\n"},
        BrokenGame{"FontNotClosed", nullptr, "[font size=20]「大」[/font][font size=30]「きい」@\n",
                   "main.iet(1): warning: [font] is not closed by [/font] in this file\n"
                   "1 scenario files, 0 errors, 1 warnings\n"},
        BrokenGame{"RubyNotClosed", nullptr, "[ruby text=かん]漢@\n",
                   "main.iet(1): warning: [ruby] is not closed by [/ruby] in this file\n"
                   "1 scenario files, 0 errors, 1 warnings\n"},
        BrokenGame{"ChgmsgClosedWithoutOpening", nullptr, "「あ」@\n[/chgmsg]\n",
                   "main.iet(2): warning: [/chgmsg] without an open [chgmsg] in this file\n"
                   "1 scenario files, 0 errors, 1 warnings\n"},
        BrokenGame{"LinkOpenedTwice", nullptr, "[link label=a]「一」[link label=a]「二」[/link]\n*a\n",
                   "main.iet(1): warning: link opened again before [/link] closed the one of line 1\n"
                   "1 scenario files, 0 errors, 1 warnings\n"},
        BrokenGame{"UnterminatedQuote", nullptr, "「あ」@\n[lyc id=a file=\"bg.png]\n[nosuchtag]\n",
                   "main.iet(2): warning: unterminated quote: the tag and the rest of the file are ignored (close "
                   "it with \")\n"
                   "1 scenario files, 0 errors, 1 warnings\n"},
        BrokenGame{"UnterminatedTag", nullptr, "「あ」@\n[lyc id=a\n",
                   "main.iet(2): warning: unterminated tag: the tag and the rest of the file are ignored (close it "
                   "with ])\n"
                   "1 scenario files, 0 errors, 1 warnings\n"},
        BrokenGame{"ExpressionThatDoesNotParse", nullptr, "[if estimate=\"$1 +* 2\"]\n[/if]\n",
                   "main.iet(1): error: the expression of estimate does not parse: $1 +* 2 (look for a doubled "
                   "operator, a missing operand or parenthesis)\n"
                   "1 scenario files, 1 errors, 0 warnings\n"},
        BrokenGame{"DivisionByAnUnsetVariableParses", nullptr, "[if estimate=\"$f.a / f.b\"]\n[/if]\n",
                   "1 scenario files, 0 errors, 0 warnings\n"},
        BrokenGame{"MissingImagePassedThroughAMacro", nullptr,
                   "[showchar id=a face=smile.png]\n[showchar id=b face=$f.face]\n",
                   "main.iet(1): error: image file cannot be opened: smile.png (passed to the macro showchar)\n"
                   "2 scenario files, 1 errors, 0 warnings\n",
                   "*showchar\n[lyc id=$id file=$face]\n[return]\n"},
        BrokenGame{"LaterLayerStackedUnderAFullScreenOne", nullptr,
                   "[lyc id=bg width=64 height=48 color=0x000000]\n[lyc id=aoi width=8 height=8 color=0xFF0000]\n"
                   "[lyc id=zoe width=8 height=8 color=0xFF0000]\n",
                   "main.iet(2): warning: layer aoi is made after bg (line 1), which covers the screen, but stacks "
                   "under it: siblings stack by name, so give it a name that sorts after bg\n"
                   "1 scenario files, 0 errors, 1 warnings\n"},
        BrokenGame{"PageOverflowsItsWindow", nullptr,
                   "[fontdefault width=60 height=50 size=20]\n「あいうえおかきくけこさしすせそたちつてと」@\n[rp]\n"
                   "「な」@\n",
                   "main.iet(2): warning: the text overflows its message window here and goes on to a new page by "
                   "itself: end the page with [rp] before it fills\n"
                   "1 scenario files, 0 errors, 1 warnings\n"},
        BrokenGame{"SpaceAfterATagIsDropped", nullptr,
                   "\"The [font size=30]big[/font] word, [font size=30]kept[/font]\\ too.\"@\n",
                   "main.iet(1): warning: the space after the tag is dropped: write \"]\\ \" to keep it\n"
                   "1 scenario files, 0 errors, 1 warnings\n"},
        BrokenGame{"ClickHandlerNamingAMissingLabel", nullptr, "[setonclick id=a label=nowhere]\n",
                   "main.iet(1): error: label not found: main.iet *nowhere\n"
                   "1 scenario files, 1 errors, 0 warnings\n"},
        BrokenGame{"CharsetMisspelt", "[WINDOWS]\nCHARSET=utf8\n", "[flip]\n",
                   "system.ini(0): warning: CHARSET=UTF8 is read as Shift_JIS (only UTF-8 selects UTF-8): write "
                   "UTF-8 or Shift_JIS\n"
                   "1 scenario files, 0 errors, 1 warnings\n"},
        BrokenGame{"ShiftJisScriptInAUtf8Game", nullptr, "[flip]\n\x82\xa0@\n",
                   "main.iet(2): warning: the file is not UTF-8 (it looks like Shift_JIS): save it as UTF-8, or "
                   "set CHARSET=Shift_JIS in system.ini\n"
                   "1 scenario files, 0 errors, 1 warnings\n"},
        BrokenGame{"Utf8ScriptInAShiftJisGame", kShiftJisIni, "[flip]\n「あ」@\n",
                   "main.iet(2): warning: the file looks like UTF-8 but the game reads Shift_JIS: set "
                   "CHARSET=UTF-8 in system.ini, or save it as Shift_JIS\n"
                   "1 scenario files, 0 errors, 1 warnings\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToolCheck, EvalRefusesAnExpressionThatDoesNotParse) {
    // With stderr merged, the refusal message appears in out. ToolScriptTest discards stderr and
    // sees empty output for a failed eval.
    const CProcessRun bad = RunTool("eval '1 +* 2'");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "velmora-tool: syntax error in the expression: 1 +* 2\n");
    // An expression that parses but divides by zero fails with its own message, separate from a
    // syntax error.
    const CProcessRun zero = RunTool("eval '1 / 0'");
    EXPECT_EQ(zero.status, 1);
    EXPECT_EQ(zero.out, "velmora-tool: the expression divides by zero: 1 / 0\n");
    const CProcessRun good = RunTool("eval '1 + 2 * 3'");
    EXPECT_EQ(good.status, 0);
    // Multiplication binds tighter than addition: 1 + 2 * 3 gives 7.
    EXPECT_EQ(good.out, "7\n");
}

TEST(ToolCheck, HelpPrintsOneSubcommand) {
    const CProcessRun one = RunTool("help check");
    EXPECT_EQ(one.status, 0);
    // The rfind with position 0 checks only that out starts with the usage line. More lines may
    // follow.
    EXPECT_EQ(one.out.rfind("usage: velmora-tool check GAME_DIR\n", 0), 0u) << one.out;
    // An unknown subcommand name for help exits with status 1.
    EXPECT_EQ(RunTool("help nosuch").status, 1);
}

} // namespace
} // namespace velmora::test
