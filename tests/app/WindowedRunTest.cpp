// The velmora executable with a window: it plays a boot script to its end under a display, refuses cleanly
// without one, and takes real X clicks whose press and release arrive between two frames.
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace velmora {
namespace {

// Runs the engine with standard error folded into the output.
test::CProcessRun RunEngine(const std::string& prefix, const test::ScratchDir& game) {
    return test::RunShellCommand(prefix + " timeout 60 " + test::Quote(test::BinaryRoot() / "velmora") + " " +
                                 test::Quote(game.Path()) + " 2>&1");
}

TEST(WindowedRun, BootScriptRunsInAWindowAndEndsTheProcess) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (the test suite runs under xvfb-run)";
    test::ScratchDir game;
    game.Write("main.iet", "[caption data=\"Windowed\"]\n[wait time=200]\n[exit]\n");
    // X11 and the GL drivers keep allocations until exit, which a sanitizer build would report as leaks of ours.
    const test::CProcessRun run = RunEngine("ASAN_OPTIONS=detect_leaks=0", game);
    EXPECT_EQ(run.status, 0) << run.out;
}

// xdotool's click sends press and release with no time between them, as a touchpad tap does; each one must end
// one click wait.
TEST(WindowedRun, RealQuickClicksAlwaysEndTheClickWait) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (the test suite runs under xvfb-run)";
    if (test::RunShellCommand("command -v xdotool >/dev/null").status != 0)
        GTEST_SKIP() << "needs xdotool";
    test::ScratchDir game;
    game.Write("system.ini", "[WINDOWS]\nWIDTH=320\nHEIGHT=240\nCHARSET=UTF-8\n");
    std::string script = "[caption data=\"VelmoraQuickClicks\"]\n";
    constexpr int kClicks = 5;
    for (int i = 0; i < kClicks; ++i)
        script += "[debugprint data=wait" + std::to_string(i) + "]\n[wait input=1 time=100000]\n";
    script += "[debugprint data=done]\n[exit]\n";
    game.Write("main.iet", script);
    const std::string log = (game.Path() / "run.log").string();
    // Each click goes only when the engine logged that it waits, so no click can land between two waits.
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 timeout 60 " + test::Quote(test::BinaryRoot() / "velmora") + " " +
        test::Quote(game.Path()) + " -debugmode 1 -debuglevel 1 -log " + test::Quote(log) +
        " & engine=$!; window=$(timeout 20 xdotool search --sync --onlyvisible --name VelmoraQuickClicks | head -n 1); "
        "for i in $(seq 0 " +
        std::to_string(kClicks - 1) +
        "); do "
        "for t in $(seq 400); do grep -q \"wait$i\" " +
        test::Quote(log) +
        " 2>/dev/null && break; sleep 0.05; done; "
        "sleep 0.1; xdotool mousemove --window \"$window\" 160 120 click 1; done; wait $engine; echo status=$?";
    const test::CProcessRun run = test::RunShellCommand(command);
    EXPECT_NE(run.out.find("status=0"), std::string::npos) << run.out;
    const std::string written = test::ScratchDir::Read(game.Path() / "run.log");
    EXPECT_NE(written.find("done"), std::string::npos) << written;
}

TEST(WindowedRun, WithoutADisplayOneLineAndStatusOne) {
    test::ScratchDir game;
    game.Write("main.iet", "[exit]\n");
    const test::CProcessRun run = RunEngine("env -u DISPLAY -u WAYLAND_DISPLAY -u VELMORA_HEADLESS", game);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("velmora: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("-headless"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line: " << run.out;
}

} // namespace
} // namespace velmora
