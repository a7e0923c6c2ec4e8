// The scripted input format, and an end-to-end run where a script drives the key roles through keys, wheel and touch.
#include "input/ScriptedInput.h"
#include "input/InputScriptTarget.h"
#include "input/KeyConfig.h"
#include "input/VelmoraInput.h"
#include "input/VelmoraTouch.h"

#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Turns each target callback into one line of text. Touch phases print as their numeric value,
// which these tests show as 0 for touchdown, 1 for touchmove and 2 for touchup.
class CLogTarget : public IScriptedInputTarget {
public:
    std::vector<std::string> log;
    void OnScriptKey(int key, bool down) override { log.push_back((down ? "down " : "up ") + std::to_string(key)); }
    void OnScriptMouseMove(int x, int y) override {
        log.push_back("move " + std::to_string(x) + " " + std::to_string(y));
    }
    void OnScriptWheel(int notches) override { log.push_back("wheel " + std::to_string(notches)); }
    void OnScriptTouch(ETouchPhase phase, int id, int x, int y) override {
        log.push_back("touch" + std::to_string(phase) + " " + std::to_string(id) + " " + std::to_string(x) + " " +
                      std::to_string(y));
    }
    void OnScriptQuit() override { log.push_back("quit"); }
    void OnScriptText(const std::string& utf8) override { log.push_back("text [" + utf8 + "]"); }
    void OnScriptCompose(const std::string& utf8, int cursor) override {
        log.push_back("compose [" + utf8 + "] " + std::to_string(cursor));
    }
};

// Runs a single frame against a fresh target, so each call returns only that frame's events.
std::vector<std::string> FrameLog(const CScriptedInput& script, int frame) {
    CLogTarget target;
    script.ApplyFrame(frame, target);
    return target.log;
}

TEST(ScriptedInput, EventsApplyAtTheirFrameInLineOrder) {
    CScriptedInput script;
    std::vector<std::string> errors;
    // Comment lines, blank lines, indented comments and CRLF endings are skipped. Event words and
    // key names match in any case, as with "WHEEL Down", "enter" and "a".
    script.Parse("# a comment\n"
                 "\n"
                 "3 move 10 -20\r\n"
                 "1 click enter\n"
                 "  # indented comment\n"
                 "2 down 65\n"
                 "2 wheel up\n"
                 "2 WHEEL Down\n"
                 "1 touchdown 4 100 200\n"
                 "1 touchmove 4 110 200\n"
                 "2 touchup 4 110 200\n"
                 "2 up a\n"
                 "7 quit\n",
                 "test.txt", errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(FrameLog(script, 0), std::vector<std::string>{});
    // Within a frame, events keep the order of their lines, whatever order the frames appear in
    // across the file.
    EXPECT_EQ(FrameLog(script, 1), (std::vector<std::string>{"down 13", "touch0 4 100 200", "touch1 4 110 200"}));
    // "1 click enter" sends its release on frame 2, and that release comes first in the frame's
    // log. Wheel up is +1 notch and wheel down is -1.
    EXPECT_EQ(FrameLog(script, 2),
              (std::vector<std::string>{"up 13", "down 65", "wheel 1", "wheel -1", "touch2 4 110 200", "up 65"}));
    EXPECT_EQ(FrameLog(script, 3), (std::vector<std::string>{"move 10 -20"}));
    EXPECT_EQ(FrameLog(script, 7), (std::vector<std::string>{"quit"}));
    // The last frame is that of the latest event, here the quit on frame 7.
    EXPECT_EQ(script.GetLastFrame(), 7);
}

TEST(ScriptedInput, MalformedLinesAreReportedWithLineNumbersAndSkipped) {
    struct Case {
        const char* line;
        const char* message;
    };
    const std::vector<Case> cases{
        {"x down 1", "test.txt(2): the frame must be a number 0 or above: \"x\""},
        {"-1 down 1", "test.txt(2): the frame must be a number 0 or above: \"-1\""},
        {"5", "test.txt(2): an event is missing after the frame"},
        {"5 jump", "test.txt(2): unknown event \"jump\""},
        {"5 down", "test.txt(2): \"down\" takes 1 argument(s), found 0"},
        {"5 down nokey", "test.txt(2): unknown key \"nokey\""},
        {"5 down 288", "test.txt(2): unknown key \"288\""},
        {"5 click 136", "test.txt(2): wheel keys are sent with \"wheel up\" or \"wheel down\""},
        {"5 move 1", "test.txt(2): \"move\" takes 2 argument(s), found 1"},
        {"5 move 1 y", "test.txt(2): not a number: \"y\""},
        {"5 wheel left", "test.txt(2): the wheel turns \"up\" or \"down\", not \"left\""},
        {"5 touchup 1 2", "test.txt(2): \"touchup\" takes 3 argument(s), found 2"},
        {"5 quit now", "test.txt(2): \"quit\" takes 0 argument(s), found 1"},
        {"5 move 99999999999 1", "test.txt(2): not a number: \"99999999999\""},
    };
    for (const Case& c : cases) {
        CScriptedInput script;
        std::vector<std::string> errors;
        script.Parse(std::string("1 down 13\n") + c.line + "\n2 up 13", "test.txt", errors);
        ASSERT_EQ(errors.size(), 1u) << c.line;
        EXPECT_EQ(errors[0], c.message);
        EXPECT_EQ(script.GetEvents().size(), 2u) << c.line; // the good lines around it are kept
    }
}

TEST(ScriptedInput, TextAndCompositionLinesKeepTheirSpacesAndEndOnAnEmptyCompose) {
    struct CCase {
        const char* line;
        std::vector<std::string> log; // empty: the line is refused
    };
    // text takes the rest of the line after one separating space, so further spaces stay. compose
    // reads its last word as the cursor and everything before it, spaces included, as the text. A
    // bare compose is the empty composition with cursor 0. A compose whose last word is not a
    // number 0 or above is refused, as is a text line with nothing after it.
    const CCase cases[] = {
        {"1 text Mio", {"text [Mio]"}},
        {"1 text  two  words ", {"text [ two  words ]"}},
        {"1 text ミオ", {"text [ミオ]"}},
        {"1 compose みお 2", {"compose [みお] 2"}},
        {"1 compose み お 1", {"compose [み お] 1"}},
        {"1 compose", {"compose [] 0"}},
        {"1 text", {}},
        {"1 compose みお", {}},
        {"1 compose みお x", {}},
        {"1 compose みお -1", {}},
    };
    for (const CCase& c : cases) {
        CScriptedInput script;
        std::vector<std::string> errors;
        script.Parse(c.line, "test.txt", errors);
        EXPECT_EQ(FrameLog(script, 1), c.log) << c.line;
        // A refused line yields exactly one message.
        EXPECT_EQ(errors.size(), c.log.empty() ? 1u : 0u) << c.line;
    }
}

TEST(ScriptedInput, KeyTokens) {
    struct Case {
        const char* token;
        int key;
    };
    // Numbers from 0 to 287 are taken as key indexes as they are, the range that also holds the
    // pad keys from 256. Named keys ignore case, and "key" plus a character gives that character's
    // code. f1 to f24 run from 112 to 135. Anything else, the empty token included, gives -1.
    for (const Case& c :
         {Case{"0", 0},    Case{"255", 255},   Case{"256", 256},   Case{"287", 287},   Case{"288", -1},
          Case{"-1", -1},  Case{"lbutton", 1}, Case{"RBUTTON", 2}, Case{"mbutton", 4}, Case{"Enter", 13},
          Case{"esc", 27}, Case{"space", 32},  Case{"shift", 16},  Case{"ctrl", 17},   Case{"alt", 18},
          Case{"up", 38},  Case{"down", 40},   Case{"left", 37},   Case{"right", 39},  Case{"a", 65},
          Case{"Z", 90},   Case{"key5", '5'},  Case{"f1", 112},    Case{"F24", 135},   Case{"f25", -1},
          Case{"f0", -1},  Case{"keyx", -1},   Case{"", -1}})
        EXPECT_EQ(CScriptedInput::ParseKey(c.token), c.key) << c.token;
}

TEST(ScriptedInput, LoadFileReadsAFileAndFailsOnAMissingOne) {
    test::ScratchDir dir;
    const std::string path = dir.Write("input.txt", "4 click lbutton\n4 bogus\n").string();
    CScriptedInput script;
    std::vector<std::string> errors;
    // One bad line makes the load report false, yet the good click is still kept.
    ASSERT_FALSE(script.LoadFile(path, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], path + "(2): unknown event \"bogus\"");
    // The click on frame 4 releases on frame 5, so the last frame is 5.
    EXPECT_EQ(script.GetLastFrame(), 5);
    errors.clear();
    EXPECT_TRUE(script.LoadFile(path + ".missing", errors));
    // The missing path adds exactly one message.
    EXPECT_EQ(errors.size(), 1u);
}

// A small frame loop standing in for the engine: scripted input at the start of each frame, then the touch check
// and the input update, then the roles a click wait asks for.
TEST(ScriptedInput, ScriptDrivesClickWaitBacklogAutoModeAndFlick) {
    CVelmoraInput input;
    input.SetClientSize(800, 600);
    CVelmoraTouch touch(input);
    touch.SetLongPressEnabled(true);
    CKeyConfig config;
    config.SetDefaultRoles();
    // The target passes script events into both the input state and the touch recogniser, with an
    // 800 by 600 client area.
    CInputScriptTarget target(input, &touch, 800, 600);
    CScriptedInput script;
    std::vector<std::string> errors;
    script.Parse("0 move 100 100\n"
                 "2 click lbutton\n"        // advances the click wait on its press frame
                 "5 wheel up\n"             // opens the backlog
                 "10 touchdown 1 200 200\n" // held still: long press starts auto mode
                 "100 touchup 1 200 200\n"
                 "120 touchdown 2 100 300\n"
                 "121 touchmove 2 70 300\n"
                 "122 touchmove 2 40 300\n"
                 "124 touchup 2 40 300\n" // a quick swipe left hides the window
                 "130 touchdown 3 500 300\n"
                 "134 touchup 3 500 300\n" // a tap advances on its release
                 "140 quit\n",
                 "e2e.txt", errors);
    ASSERT_TRUE(errors.empty());

    // kRoleCommandSkipStart is watched but is absent from the expected map, so the test also
    // checks that it never fires.
    const std::vector<int> roles{kRoleAdvance, kRoleHide, kRoleBackLogOpen, kRoleAutoModeStart, kRoleCommandSkipStart};
    std::map<int, std::vector<int>> fired;
    int frame = 0;
    // The 1000-frame cap ends the loop if quit is never seen.
    for (; frame < 1000 && !target.IsQuitRequested(); ++frame) {
        // Each frame lasts 16 ms, so frame 10 is at 160 ms and frame 124 at 1984 ms.
        const std::uint32_t now = static_cast<std::uint32_t>(frame) * 16;
        target.SetTime(now);
        script.ApplyFrame(frame, target);
        touch.Update(now);
        input.Update(now);
        for (const int role : roles) {
            if (config.IsRoleDecidedNoAltEnter(input, role))
                fired[role].push_back(frame);
        }
    }
    // Quit is applied on frame 140, and the loop's increment runs once more before the check stops
    // it.
    EXPECT_EQ(frame, 141);
    // The long press is seen at the first frame more than 1000 ms after touching (frame 73 at 1168 ms) and, being
    // an injected click, decides one frame later.
    const std::map<int, std::vector<int>> expected{
        {kRoleAdvance, {2, 134}},
        {kRoleBackLogOpen, {5}},
        {kRoleAutoModeStart, {74}},
        {kRoleHide, {125}},
    };
    // The swipe moves 60 px left in 64 ms, frames 120 to 124, and decides hide one frame after its
    // release, as the long press does. The release on frame 100 decides nothing, because the long
    // press had already ended that gesture. The tap decides advance on its own release frame.
    EXPECT_EQ(fired, expected);
}

} // namespace
} // namespace velmora
