// Scripted input files that are not hand-written scripts: endless sources, huge lines and the last frames of the
// int range must cost bounded memory and leave a message.
#include "input/ScriptedInput.h"

#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace velmora {
namespace {

TEST(ScriptedInputBounds, AnEndlessSourceIsCutAtTheSizeCapWithAMessage) {
    // /dev/zero never reaches an end, so the test is skipped where it does not exist.
    if (!std::filesystem::exists("/dev/zero"))
        GTEST_SKIP() << "no /dev/zero";
    CScriptedInput script;
    std::vector<std::string> errors;
    // Reading stops at kMaxFileSize. The message names the cap, and nothing read before the cut
    // becomes an event.
    ASSERT_FALSE(script.LoadFile("/dev/zero", errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("larger than " + std::to_string(CScriptedInput::kMaxFileSize)), std::string::npos)
        << errors.front();
    EXPECT_TRUE(script.GetEvents().empty());
}

TEST(ScriptedInputBounds, AnOverlongLineIsReportedAndTheNextLinesStillCount) {
    test::ScratchDir dir;
    // The "1 move 1 " prefix pushes the line past kMaxLineLength.
    const std::string longLine = "1 move 1 " + std::string(CScriptedInput::kMaxLineLength, '2');
    const std::string path = dir.Write("input.txt", "0 click lbutton\n" + longLine + "\n3 quit\n").string();
    CScriptedInput script;
    std::vector<std::string> errors;
    ASSERT_FALSE(script.LoadFile(path, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              path + "(2): the line is longer than " + std::to_string(CScriptedInput::kMaxLineLength) + " characters");
    // The click on frame 0 gives a press and a release, and quit gives a third event. The overlong
    // line adds none.
    ASSERT_EQ(script.GetEvents().size(), 3u);
    EXPECT_EQ(script.GetLastFrame(), 3);
}

TEST(ScriptedInputBounds, AClickOnTheLastFrameReleasesOnTheSameFrame) {
    const int last = std::numeric_limits<int>::max();
    CScriptedInput script;
    std::vector<std::string> errors;
    // A click normally releases on the next frame, but there is no frame after int max. Press and
    // release therefore share the last frame instead of wrapping to a negative one.
    script.Parse(std::to_string(last) + " click lbutton\n", "input", errors);
    EXPECT_TRUE(errors.empty());
    const auto& events = script.GetEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, CScriptedInput::kKeyDown);
    EXPECT_EQ(events[1].kind, CScriptedInput::kKeyUp);
    EXPECT_EQ(events[0].frame, last);
    EXPECT_EQ(events[1].frame, last);
}

} // namespace
} // namespace velmora
