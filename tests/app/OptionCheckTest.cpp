// The engine's command line is checked before anything starts: what it refuses, with which words, and the options
// it reads from repeated and compound values.
#include "app/OptionCheck.h"
#include "app/CommandLine.h"
#include "app/RunOptions.h"
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::test {
namespace {

// Each case is one command line and what it should bring; a refusal is looked for as a piece of
// the error, so a case can give just the start of a message, as "-frames takes a whole number"
// does for both "12x" and the value too large to read.
struct OptionCase {
    std::vector<std::string> words;
    const char* refusal; // a piece of the error, or null when the line is accepted
};

// The scratch tree gives one folder with a system.ini, one holding only a readme, and a plain
// file; the cases expect the second to be refused with "no game in", as a game folder and as an
// -input value, and a path never written to be refused with "no game folder at ".
TEST(OptionCheck, RefusesWhatTheEngineWouldMisread) {
    ScratchDir dir;
    dir.Write("game/system.ini", "[WINDOWS]\n");
    dir.Write("empty/readme.txt", "not a game\n");
    dir.Write("events.txt", "0 quit\n");
    // The game folder is a plain word with no option before it, and the second case shows it may
    // also come after -headless.
    const std::string game = (dir / "game").string();
    const OptionCase cases[] = {
        {{game, "-headless", "-frames", "10", "-clock", "fixed"}, nullptr},
        {{"-headless", game, "-autoclick", "30@100,200", "-screenshot", "5:a.png", "-start", "story.iet:choice"},
         nullptr},
        {{game, "-debuglevel", "3", "-input", (dir / "events.txt").string(), "-dumpstate", "s.json"}, nullptr},
        {{"-headless"}, nullptr}, // no folder: the game beside the executable or the demo
        {{game, "-frmes", "100"}, "unknown option -frmes"},
        {{game, "--frames", "100"}, "unknown option --frames"},
        {{game, "-debuglevel", "-1"}, "-debuglevel takes a whole number of 0 or more, not '-1'"},
        {{game, "-log"}, "-log needs a value"},
        {{game, "-frames", "ten"}, "-frames takes a whole number of 0 or more, not 'ten'"},
        {{game, "-frames", "-5"}, "-frames takes a whole number of 0 or more, not '-5'"},
        {{game, "-frames", "12x"}, "-frames takes a whole number"},
        {{game, "-frames", "99999999999"}, "-frames takes a whole number"},
        {{game, "-autoclick", "-1"}, "-autoclick takes a whole number of 0 or more, not '-1'"},
        {{game, "-autoclick", "10@5"}, "-autoclick takes N or N@X,Y"},
        {{game, "-debuglevel", "high"}, "-debuglevel takes a whole number, not 'high'"},
        {{game, "-clock", "real"}, "-clock takes 'fixed', not 'real'"},
        {{game, "-renderer", "vulkan"}, "-renderer takes 'gl' or 'software', not 'vulkan'"},
        {{game, "-renderer"}, "-renderer needs a value"},
        {{game, "-input", (dir / "empty").string()}, "-input names a folder, not a file"},
        {{game, "-screenshot", "5:"}, "-screenshot needs a file name after the frame"},
        {{game, "-start", ":label"}, "-start needs a script file"},
        {{(dir / "lighthose").string(), "-headless"}, "no game folder at "},
        {{(dir / "empty").string(), "-headless"}, "no game in "},
        {{game, "extra", "-headless"}, "unexpected argument 'extra'"},
    };
    // Each case gets its own error string, so a message from an earlier case cannot satisfy a
    // later search.
    for (const OptionCase& c : cases) {
        std::string error;
        // A true result is what this test counts as a refusal, with the reason written into error.
        const bool refused = CheckEngineOptions(c.words, "", error);
        // The words are joined with a space after each, so a failure prints the command line
        // itself, e.g. "<game> -log -> ..." followed by the error.
        std::string line;
        for (const std::string& word : c.words)
            line += word + " ";
        // A case without a refusal must be accepted, and the error is streamed so that an
        // unexpected refusal shows why.
        if (!c.refusal) {
            EXPECT_FALSE(refused) << line << "-> " << error;
            continue;
        }
        EXPECT_TRUE(refused) << line;
        EXPECT_NE(error.find(c.refusal), std::string::npos) << line << "-> " << error;
    }
}

// The three spellings must each ask for help, while a bare "help" word does not; the usage text
// must show each option with the form of its value.
TEST(OptionCheck, HelpIsAskedInEveryUsualSpelling) {
    for (const char* word : {"-help", "--help", "-h"})
        EXPECT_TRUE(AsksForHelp({"game", word})) << word;
    EXPECT_FALSE(AsksForHelp({"-headless", "help"}));
    for (const char* option : {"-frames N", "-screenshot [FRAME:]FILE", "-autoclick N[@X,Y]", "-start FILE[:LABEL]",
                               "-dumpstate FILE", "-input FILE"})
        EXPECT_NE(EngineUsage().find(option), std::string::npos) << option;
}

// OptionValues collects every value of one option in the order given and passes over other words,
// here -headless between the second and third screenshot.
TEST(OptionCheck, RepeatedScreenshotsAreAllKeptInOrder) {
    const std::vector<std::string> words = {"game",        "-screenshot", "10:a.png",    "-headless",
                                            "-screenshot", "b.png",       "-screenshot", "20:c.png"};
    EXPECT_EQ(OptionValues(words, "screenshot"), (std::vector<std::string>{"10:a.png", "b.png", "20:c.png"}));
    // A value with a frame before its colon goes to frameShots in order, "10:a.png" becoming frame
    // 10 and file a.png; the one without a frame becomes screenshotFile.
    const CRunOptions options = ReadRunOptions({}, OptionValues(words, "screenshot"));
    EXPECT_EQ(options.screenshotFile, "b.png");
    ASSERT_EQ(options.frameShots.size(), 2u);
    EXPECT_EQ(options.frameShots[0].frame, 10);
    EXPECT_EQ(options.frameShots[0].file, "a.png");
    EXPECT_EQ(options.frameShots[1].frame, 20);
    EXPECT_EQ(options.frameShots[1].file, "c.png");
}

// "15@40,30" splits into a period of 15 and a click point of 40,30, and "story.iet:choice" into a
// script file and a label; without "@" the point stays unset, and without a colon the label is
// empty.
TEST(OptionCheck, CompoundValuesAreSplit) {
    const CRunOptions options =
        ReadRunOptions({{"autoclick", "15@40,30"}, {"start", "story.iet:choice"}, {"dumpstate", "s.json"}});
    EXPECT_EQ(options.input.autoClickPeriod, 15);
    EXPECT_EQ(options.input.autoClickX, 40);
    EXPECT_EQ(options.input.autoClickY, 30);
    EXPECT_EQ(options.startFile, "story.iet");
    EXPECT_EQ(options.startLabel, "choice");
    EXPECT_EQ(options.dumpStateFile, "s.json");
    const CRunOptions plain = ReadRunOptions({{"autoclick", "15"}, {"start", "story.iet"}});
    EXPECT_FALSE(plain.input.autoClickX.has_value());
    EXPECT_EQ(plain.startFile, "story.iet");
    EXPECT_EQ(plain.startLabel, "");
    // A file name with a colon but no frame before it stays a file name.
    EXPECT_EQ(ParseScreenshotRequest("shots/a:b.png").frame, -1);
    EXPECT_EQ(ParseScreenshotRequest("shots/a:b.png").file, "shots/a:b.png");
}

// The built program runs through the shell; 2>&1 puts the error and the usage on the captured
// output, and --help must print its usage there and finish with status 0, while refusals finish
// with 1.
TEST(OptionCheck, TheEngineRefusesWithStatusOneAndHelpsWithStatusZero) {
    ScratchDir dir;
    const CProcessRun missing = RunShellCommand("\"" + (BinaryRoot() / "velmora").string() + "\" " +
                                                Quote(dir / "lighthose") + " -headless 2>&1");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("no game folder at "), std::string::npos) << missing.out;
    EXPECT_NE(missing.out.find("usage: velmora"), std::string::npos) << missing.out;
    const CProcessRun typo =
        RunShellCommand("\"" + (BinaryRoot() / "velmora").string() + "\" -headless -frmes 100 2>&1");
    EXPECT_EQ(typo.status, 1);
    EXPECT_NE(typo.out.find("unknown option -frmes"), std::string::npos) << typo.out;
    const CProcessRun help = RunShellCommand("\"" + (BinaryRoot() / "velmora").string() + "\" --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("-frames N"), std::string::npos) << help.out;
}

} // namespace
} // namespace velmora::test
