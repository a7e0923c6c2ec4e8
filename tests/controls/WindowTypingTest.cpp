// A name typed on a real keyboard: X key events from xdotool reach the engine's text entry through SDL's text
// input in a real window (skipped without an X display or without xdotool). Keys go once the script has reached
// the entry, which it reports in its log.
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace velmora::test {

namespace {

TEST(WindowTyping, KeysTypedIntoTheWindowBecomeTheEnteredName) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    if (RunShellCommand("command -v xdotool").out.empty())
        GTEST_SKIP() << "xdotool is not installed";
    ScratchDir dir;
    dir.Write("system.ini", "[WINDOWS]\nWIDTH=320\nHEIGHT=240\nCHARSET=UTF-8\n");
    struct CCase {
        const char* field;  // ime parameters
        const char* keys;   // xdotool commands after the window has the focus
        const char* result; // the log
    };
    const CCase cases[] = {
        {"", "type --delay 80 Mik; xdotool key --delay 80 BackSpace; xdotool type --delay 80 o; xdotool key Return",
         "main.iet(2): ready\nmain.iet(4): Mio\n"},
        // The edit box decides only after its first second, and takes the caret keys.
        {"type=field left=10 top=10 width=200 height=30",
         "type --delay 80 io; xdotool key --delay 80 Left Left; xdotool type M; sleep 1.2; xdotool key Return",
         "main.iet(2): ready\nmain.iet(4): Mio\n"},
    };
    for (const CCase& c : cases) {
        dir.Write("main.iet",
                  std::string("[caption data=VelmoraTyping]\n[debugprint data=ready]\n[ime varname=t.name ") + c.field +
                      "]\n[debugprint data=$t.name]\n[exit]\n");
        const auto log = dir / "typing.log";
        // From the log line to the running text entry a loaded machine may take a while: the keys wait a second.
        const std::string command =
            "rm -f " + Quote(log) + "; " + Quote(BinaryRoot() / "velmora") + " " + Quote(dir.Path()) +
            " -frames 1800 -log " + Quote(log) + " -debugmode 1 -debuglevel 1 & pid=$!; " +
            "w=$(xdotool search --sync --name VelmoraTyping | head -n 1); " +
            "xdotool windowfocus --sync $w; for i in $(seq 200); do grep -q ready " + Quote(log) +
            " && break; sleep 0.1; done; sleep 1; xdotool " + c.keys + "; wait $pid";
        RunShellCommand(command);
        EXPECT_EQ(ReadGameLog(log), c.result) << c.field;
    }
}

} // namespace
} // namespace velmora::test
