// Scripted input driving whole headless games through the velmora executable: click waits, key roles, touch
// gestures, layer events and automatic clicks, compared by the run's log.
#include "render/Png.h"
#include "render/Surface.h"
#include "support/Process.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora::test {

namespace {

constexpr const char* kSmallGame = "[WINDOWS]\nWIDTH=64\nHEIGHT=48\nCHARSET=UTF-8\n";
// A click wait between two log lines.
constexpr const char* kClickWait = "[debugprint data=before]\n[wait input=1 time=100000]\n[debugprint data=after]\n";

class InputRun : public ::testing::Test {
protected:
    // Runs the game with the input script `input` (none when empty) and returns its log.
    std::string Run(const std::string& script, const std::string& input, int frames = 30,
                    std::vector<std::string> extra = {}) {
        m_dir.Write("system.ini", kSmallGame);
        m_dir.Write("main.iet", script);
        const auto log = m_dir / "run.log";
        std::vector<std::string> arguments{m_dir.Path().string(),  "-headless", "-clock",     "fixed",      "-frames",
                                           std::to_string(frames), "-log",      log.string(), "-debugmode", "1",
                                           "-debuglevel",          "1"};
        if (!input.empty()) {
            m_dir.Write("input.txt", input);
            arguments.push_back("-input");
            arguments.push_back((m_dir / "input.txt").string());
        }
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        // The log's English follows the locale: these runs read it in an English one.
        const char* previous = std::getenv("LC_ALL");
        const std::string saved = previous ? previous : "";
        setenv("LC_ALL", "C.UTF-8", 1);
        m_status = RunVelmora(arguments);
        if (previous)
            setenv("LC_ALL", saved.c_str(), 1);
        else
            unsetenv("LC_ALL");
        return ScratchDir::Read(log);
    }

    ScratchDir m_dir;
    int m_status = -1;
};

constexpr const char* kBefore = "main.iet(1): before\n";
constexpr const char* kBoth = "main.iet(1): before\nmain.iet(3): after\n";

TEST_F(InputRun, ScriptedInputEndsTheClickWaitOnlyThroughTheAdvanceRole) {
    struct CCase {
        const char* input;
        const char* log;
    };
    const CCase cases[] = {
        {"", kBefore},
        {"0 move 10 10\n5 click lbutton\n", kBoth},
        // The pointer starts in the middle of the screen, so a click needs no move first.
        {"5 click lbutton\n", kBoth},
        // Press and release within one frame are still a press, then a release.
        {"5 down enter\n5 up enter\n", kBoth},
        {"0 move 10 10\n5 down lbutton\n5 up lbutton\n", kBoth},
        // The left button does not count while the mouse is outside the client area.
        {"0 move 70 10\n5 click lbutton\n", kBefore},
        {"5 click rbutton\n", kBefore},
        {"5 click enter\n", kBoth},
        // Alt+Enter switches the screen mode and is no advance.
        {"4 down alt\n5 click enter\n", kBefore},
        {"5 wheel down\n", kBoth},
        {"5 wheel up\n", kBefore},
        // A tap decides on its release.
        {"3 touchdown 7 10 10\n6 touchup 7 10 10\n", kBoth},
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(Run(kClickWait, c.input), c.log) << c.input;
        EXPECT_EQ(m_status, 0) << c.input;
    }
}

TEST_F(InputRun, KeyconfigRedefinesTheAdvanceKeys) {
    const std::string script = std::string("[keyconfig role=0 keys=32,66,256]\n[keyconfig keys=13]\n") + kClickWait;
    // The message stays as the engine writes it; an English reader gets the translation after it.
    const std::string missingRole = "main.iet(2): [keyconfig keys=\"13\"] roleパラメータが必要です。  [en] "
                                    "main.iet(2): [keyconfig keys=\"13\"] the "
                                    "role parameter is required\n";
    const std::string before = "main.iet(3): before\n";
    EXPECT_EQ(Run(script, "5 click enter\n"), missingRole + before);
    EXPECT_EQ(Run(script, "5 click space\n"), missingRole + before + "main.iet(5): after\n");
    EXPECT_EQ(Run(script, "5 click b\n"), missingRole + before + "main.iet(5): after\n");
    // Key 256 is the first game-pad button.
    EXPECT_EQ(Run(script, "5 click 256\n"), missingRole + before + "main.iet(5): after\n");
    EXPECT_EQ(Run(script, "5 click 257\n"), missingRole + before);
}

// A key may start auto mode and advance text; where auto mode is not allowed, it advances.
TEST_F(InputRun, AutoModeKeyAlsoInTheAdvanceRoleAdvancesWhenAutoModeIsNotAllowed) {
    const std::string script = std::string("[automode allow=0]\n[keyconfig role=0 keys=13,65]\n") +
                               "[debugprint data=before]\n[wait input=1 time=100000]\n[debugprint data=after]\n";
    EXPECT_EQ(Run(script, "5 click a\n"), "main.iet(3): before\nmain.iet(5): after\n");
    EXPECT_EQ(Run(script, "5 click enter\n"), "main.iet(3): before\nmain.iet(5): after\n");
    EXPECT_EQ(Run(script, "5 click b\n"), "main.iet(3): before\n");
}

TEST_F(InputRun, FlickRightClicksItsKeyWithoutAdvancing) {
    const std::string script = std::string("[setonpush key=152 handler=debugprint data=flick]\n") + kClickWait;
    // 50 pixels to the right within 100 ms: a flick; the same path held for a second is a drag of the finger.
    const std::string log =
        Run(script, "2 touchdown 1 5 20\n3 touchmove 1 20 20\n4 touchmove 1 55 20\n5 touchup 1 55 20\n");
    // A handler that names only a tag runs outside any script, so its line carries no location.
    EXPECT_EQ(log, "main.iet(2): before\n  (0): flick\n");
    EXPECT_EQ(Run(script, "2 touchdown 1 5 20\n3 touchmove 1 20 20\n4 touchmove 1 55 20\n70 touchup 1 55 20\n", 90),
              "main.iet(2): before\nmain.iet(4): after\n");
}

TEST_F(InputRun, AutoClickAdvancesEveryPeriod) {
    const std::string script = "[wait input=1 time=100000]\n[debugprint data=one]\n"
                               "[wait input=1 time=100000]\n[debugprint data=two]\n"
                               "[wait input=1 time=100000]\n[debugprint data=three]\n";
    EXPECT_EQ(Run(script, "", 25, {"-autoclick", "10"}), "main.iet(2): one\nmain.iet(4): two\n");
    EXPECT_EQ(Run(script, "", 25), "");
}

// "main.iet(line): i" for each pass i from `first` to `last`.
std::string Passes(int line, int first, int last) {
    std::string log;
    for (int i = first; i <= last; ++i)
        log += "main.iet(" + std::to_string(line) + "): " + std::to_string(i) + "\n";
    return log;
}

TEST_F(InputRun, HandlerOnlySkipEventsCostTheSkipNoFrame) {
    // One numbered pass per click wait; command skip from frame 10 to 20, control skip held over frames 40 to 45.
    const std::string loop = "[skip allow=1 unread=1]\n[var name=n data=0]\n*loop\n[var name=n data=$n+1]\n"
                             "[debugprint data=$n]\n[wait input=1 time=100000]\n[jump label=loop]\n";
    const std::string handlers = "[setoncommandskipin handler=debugprint data=csin]\n"
                                 "[setoncommandskipout handler=debugprint data=csout]\n"
                                 "[setoncontrolskipin handler=debugprint data=ctin]\n"
                                 "[setoncontrolskipout handler=debugprint data=ctout]\n";
    const std::string input = "10 click shift\n20 click enter\n40 down ctrl\n46 up ctrl\n";
    // Nine passes during command skip and six during control skip, with the handlers or without them.
    EXPECT_EQ(Run(loop, input, 60), Passes(5, 1, 16));
    EXPECT_EQ(Run(handlers + loop, input, 60), Passes(9, 1, 1) + "  (0): csin\n" + Passes(9, 2, 10) +
                                                   "  (0): csout\n  (0): ctin\n" + Passes(9, 11, 16) +
                                                   "  (0): ctout\n");
}

TEST_F(InputRun, MalformedInputLineIsReportedWithItsNumberAndTheRunGoesOn) {
    const std::string log = Run(kClickWait, "# comment\n0 move 10 10\n2 jump lbutton\nx click enter\n5 click enter\n");
    EXPECT_EQ(m_status, 0);
    const std::string path = (m_dir / "input.txt").string();
    EXPECT_NE(log.find(path + "(3): unknown event \"jump\""), std::string::npos) << log;
    EXPECT_NE(log.find(path + "(4): the frame must be a number"), std::string::npos) << log;
    EXPECT_NE(log.find(kBoth), std::string::npos) << log;
}

TEST_F(InputRun, MissingInputFileFailsTheRun) {
    m_dir.Write("system.ini", kSmallGame);
    m_dir.Write("main.iet", kClickWait);
    EXPECT_EQ(RunVelmora({m_dir.Path().string(), "-headless", "-clock", "fixed", "-frames", "3", "-input",
                          (m_dir / "absent.txt").string()}),
              1);
}

TEST_F(InputRun, ScriptedQuitEndsTheRun) {
    EXPECT_EQ(Run(kClickWait, "3 quit\n10 click enter\n"), kBefore);
    EXPECT_EQ(m_status, 0);
}

// Two 16 x 16 layers on the same place: "2" stacks above "1".
std::string StackedLayers(bool penetrating) {
    return std::string("[lyc id=1 width=16 height=16 color=0x336699]\n"
                       "[lyc id=2 width=16 height=16 color=0x993366]\n"
                       "[lyprop id=1 left=10 top=10]\n[lyprop id=2 left=10 top=10]\n[flip]\n"
                       "[lyevent id=1 type=click mode=init handler=debugprint data=bottom]\n"
                       "[lyevent id=2 type=click mode=init handler=debugprint data=top") +
           (penetrating ? " penetration=1" : "") + "]\n[wait time=100000]\n";
}

TEST_F(InputRun, TopClickLayerTakesTheClickUnlessItIsPenetrating) {
    const char* click = "0 move 15 15\n5 click lbutton\n";
    EXPECT_EQ(Run(StackedLayers(false), click), "  (0): top\n");
    // The bottom handler is started while the top one is still pending, so it runs first, one call deeper.
    EXPECT_EQ(Run(StackedLayers(true), click), "    (0): bottom\n  (0): top\n");
    // A click beside the layers reaches neither.
    EXPECT_EQ(Run(StackedLayers(true), "0 move 40 40\n5 click lbutton\n"), "");
}

TEST_F(InputRun, RolloverAndRolloutFollowTheMouse) {
    const std::string script = "[lyc id=box width=16 height=16 color=0x336699]\n[lyprop id=box left=10 top=10]\n"
                               "[flip]\n[lyevent id=box type=rollover mode=init handler=debugprint data=over]\n"
                               "[lyevent id=box type=rollout mode=init handler=debugprint data=out]\n"
                               "[wait time=100000]\n";
    EXPECT_EQ(Run(script, "0 move 40 40\n3 move 12 12\n5 move 25 25\n7 move 26 26\n9 move 50 5\n"),
              "  (0): over\n  (0): out\n");
}

// 0xRRGGBB of a pixel of a decoded frame.
std::uint32_t Rgb(CSurface& frame, int x, int y) {
    frame.Lock();
    const std::uint8_t* p = frame.GetLine(y) + std::size_t(x) * std::size_t(frame.GetBytesPerPixel());
    const std::uint32_t rgb = std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    frame.Unlock();
    return rgb;
}

TEST_F(InputRun, DraggedLayerStaysInsideItsDragArea) {
    // The layer starts at (10, 10); its left edge may go from 0 to 30 and its top stays at 10.
    const std::string script =
        "[lyc id=box width=8 height=8 color=0x336699]\n[lyprop id=box left=10 top=10 draggable=1 dragarea=0,10,30,10]\n"
        "[flip]\n[lyevent id=box type=dragin mode=init handler=debugprint data=in]\n"
        "[lyevent id=box type=dragout mode=init handler=debugprint data=out]\n"
        "[wait time=100000]\n";
    const auto shot = m_dir / "shot.png";
    const std::string input = "0 move 12 12\n3 down lbutton\n5 move 22 30\n7 move 60 40\n9 up lbutton\n";
    EXPECT_EQ(Run(script, input, 15, {"-screenshot", shot.string()}), "  (0): in\n  (0): out\n");
    const std::string bytes = ScratchDir::Read(shot);
    CSurface frame;
    CPng png;
    ASSERT_FALSE(png.Load(frame, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
    for (const auto& [x, y] : {std::pair{30, 10}, {37, 17}})
        EXPECT_EQ(Rgb(frame, x, y), 0x336699u) << x << "," << y;
    for (const auto& [x, y] : {std::pair{29, 10}, {38, 17}, {30, 18}})
        EXPECT_EQ(Rgb(frame, x, y), 0x000000u) << x << "," << y;
}

} // namespace

} // namespace velmora::test
