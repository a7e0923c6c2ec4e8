// Whole games run headless through the velmora executable, compared by their log.
#include "file/TextConvert.h"
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

namespace {

// Each test gets a fresh scratch directory; the game runs as a separate process and is judged by
// its exit status and its log.
class EngineRun : public ::testing::Test {
protected:
    // The log's English follows the locale; these runs read it in an English one unless a test says otherwise.
    void SetUp() override {
        // getenv may return null; the previous value, or its absence, is kept for TearDown.
        const char* previous = std::getenv("LC_ALL");
        m_previousLocale = previous ? std::optional<std::string>(previous) : std::nullopt;
        setenv("LC_ALL", "C.UTF-8", 1);
    }
    void TearDown() override {
        // Putting LC_ALL back or removing it keeps each test's locale, including one set inside a
        // test, out of the others.
        if (m_previousLocale)
            setenv("LC_ALL", m_previousLocale->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

    // Runs the game in the scratch directory and returns its log.
    std::string Run(int frames, int level = 1) {
        const auto log = m_dir / "run.log";
        // The fixed clock and frame count end the run after a known number of frames; debugmode 1
        // turns the log on and debuglevel chooses how much is written.
        m_status = RunVelmora({m_dir.Path().string(), "-headless", "-clock", "fixed", "-frames", std::to_string(frames),
                               "-log", log.string(), "-debugmode", "1", "-debuglevel", std::to_string(level)});
        return ScratchDir::Read(log);
    }

    ScratchDir m_dir;
    // -1 until Run has been called.
    int m_status = -1;
    std::optional<std::string> m_previousLocale;
};

// Macro and call output is indented two spaces, and each line shows its file and line. In this
// locale the unknown tag's message is followed by an English copy after "[en]", and the print
// after the jump never appears.
TEST_F(EngineRun, ScriptExercisingTheFlowTagsProducesTheExpectedLog) {
    m_dir.Write("system.ini", "[WINDOWS]\nCHARSET=UTF-8\n");
    m_dir.Write("macro.iet", "*greet\n[debugprint data=\"$'hello '+who\"]\n[return]\n"
                             "*shadow\n[debugprint data=macro.iet]\n[return]\n");
    m_dir.Write("extra.iet", "*shadow\n[debugprint data=extra.iet]\n[return]\n");
    m_dir.Write("sub.iet", "*count\n[var name=i data=0]\n[loop estimate=$i<3]\n[debugprint data=$'i='+i]\n"
                           "[var name=i data=$i+1]\n[/loop]\n[return]\n");
    m_dir.Write("main.iet", "[greet who=world]\n"
                            "[shadow]\n"
                            "[macroadd file=extra.iet]\n"
                            "[shadow]\n"
                            "[macrodel file=extra.iet]\n"
                            "[shadow]\n"
                            "[call file=sub label=count]\n"
                            "[var name=pick data=2]\n"
                            "[if estimate=$pick==1]\n[debugprint data=one]\n"
                            "[elseif estimate=$pick==2]\n[debugprint data=two]\n"
                            "[else]\n[debugprint data=other]\n[/if]\n"
                            "[var name=ref data=target]\n[var name=target data=reached]\n[debugprint data=$$ref]\n"
                            "[tag data=\"debugprint,data,from tag\"]\n"
                            "[var name=parts system=explode source=a,b,c]\n"
                            "[var name=joined system=implode source=parts delimiter=+]\n[debugprint data=$joined]\n"
                            "[var name=len system=length source=$joined]\n[debugprint data=$len]\n"
                            "[var name=enc system=url_encode source=\"$'a b'\"]\n[debugprint data=$enc]\n"
                            "[var name=os system=os]\n[debugprint data=$os]\n"
                            "[wait time=100]\n[debugprint data=waited]\n"
                            "[exec command=hide]\n[debugprint data=\"after exec\"]\n"
                            "[nosuchtag x=1]\n"
                            "[jump label=finish]\n[debugprint data=skipped]\n"
                            "*finish\n[debugprint data=end]\n");
    const std::string log = Run(600);
    EXPECT_EQ(m_status, 0);
    // Worked values: implode joins a, b and c with + into a+b+c, whose length is 5; url_encode
    // turns the space in "a b" into %20; os reports linux on the platform these runs expect.
    EXPECT_EQ(log, "  macro.iet(2): hello world\n"
                   "  macro.iet(5): macro.iet\n"
                   "  extra.iet(2): extra.iet\n"
                   "  macro.iet(5): macro.iet\n"
                   "  sub.iet(4): i=0\n"
                   "  sub.iet(4): i=1\n"
                   "  sub.iet(4): i=2\n"
                   "main.iet(12): two\n"
                   "main.iet(18): reached\n"
                   "main.iet(19): from tag\n"
                   "main.iet(22): a+b+c\n"
                   "main.iet(24): 5\n"
                   "main.iet(26): a%20b\n"
                   "main.iet(28): linux\n"
                   "main.iet(30): waited\n"
                   "main.iet(32): after exec\n"
                   "main.iet(33): [nosuchtag x=\"1\"] 未知のタグ、または未定義のマクロです。  [en] main.iet(33): "
                   "[nosuchtag x=\"1\"] unknown tag or undefined macro\n"
                   "main.iet(37): end\n");
}

TEST_F(EngineRun, FrameCountEndsAGameThatWaitsForever) {
    m_dir.Write("main.iet", "[debugprint data=start]\n[wait time=100000]\n[debugprint data=never]\n");
    // Five frames end the run inside the 100000 ms wait, with status 0 and the second print never
    // reached.
    const std::string log = Run(5);
    EXPECT_EQ(m_status, 0);
    EXPECT_EQ(log, "main.iet(1): start\n");
}

TEST_F(EngineRun, ShiftJisGameLogsItsTextAndTheEngineMessagesInUtf8) {
    // No system.ini: the game's character code is Shift_JIS.
    m_dir.Write("main.iet", Utf8ToSjis("[debugprint data=日本語]\n[未定義]\n"));
    const std::string log = Run(3);
    EXPECT_EQ(m_status, 0);
    EXPECT_EQ(log,
              "main.iet(1): 日本語\nmain.iet(2): [未定義] 未知のタグ、または未定義のマクロです。  [en] main.iet(2): "
              "[未定義] unknown tag or undefined macro\n");
}

TEST_F(EngineRun, AJapaneseLocaleReadsTheMessagesAsTheyStand) {
    // Overrides the locale SetUp chose, and TearDown still restores the saved one; without an
    // English locale the "[en]" copy is left out.
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    m_dir.Write("system.ini", "[WINDOWS]\nCHARSET=UTF-8\n");
    m_dir.Write("main.iet", "[未定義]\n");
    EXPECT_EQ(Run(3), "main.iet(1): [未定義] 未知のタグ、または未定義のマクロです。\n");
}

TEST_F(EngineRun, TraceLevelShowsEveryTagAndDebugModeZeroShowsNothing) {
    m_dir.Write("system.ini", "[WINDOWS]\nCHARSET=UTF-8\n");
    m_dir.Write("main.iet", "[var name=a data=$1+1]\n[exit]\n");
    // The trace says which frame each line ran in.
    EXPECT_EQ(Run(3, 3), "[frame 0] main.iet(1): [var data=\"$1+1\"(2) name=\"a\"]\n[frame 0] main.iet(2): [exit]\n");
    const auto log = m_dir / "quiet.log";
    // Without -debugmode the log read back is empty.
    EXPECT_EQ(RunVelmora({m_dir.Path().string(), "-headless", "-clock", "fixed", "-frames", "3", "-log", log.string()}),
              0);
    EXPECT_EQ(ScratchDir::Read(log), "");
}

TEST_F(EngineRun, MissingBootScriptFailsTheStart) {
    // BOOT names start.iet, which is never written, so the existing main.iet is not used and the
    // start fails with status 1.
    m_dir.Write("system.ini", "[WINDOWS]\nBOOT=start.iet\n");
    m_dir.Write("main.iet", "[exit]\n");
    Run(3);
    EXPECT_EQ(m_status, 1);
}

} // namespace

} // namespace velmora::test
