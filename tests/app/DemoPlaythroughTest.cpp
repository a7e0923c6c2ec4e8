// The demo played through by the velmora executable: chosen frames against stored reference pictures, the packed
// form of the game, an unattended run from start to end, and a real window under X against the headless frame.
#include "render/ImageCompare.h"
#include "render/ImageLoaders.h"
#include "render/Surface.h"
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A channel may differ by this much: enough for nothing, as the engine is deterministic, but a wrong blend or a
// glyph one pixel off moves far more.
constexpr int kTolerance = 2;

fs::path ReferenceDir() {
    return SourceRoot() / "tests" / "app" / "reference";
}
fs::path SourceDemo() {
    return SourceRoot() / "games" / "demo";
}
fs::path PackedDemo() {
    return BinaryRoot() / "packed" / "demo";
}

// True on failure.
bool LoadPicture(const fs::path& path, CSurface& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return true;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.empty() || CImageLoaders::MakeDefault()->Load(out, bytes);
}

// Runs the game headless with the reference player up to `frames` and returns the last frame's file.
fs::path PlayTo(const ScratchDir& dir, const fs::path& game, int frames, const std::string& name) {
    const fs::path shot = dir / (name + ".png");
    const int status = RunVelmora({game.string(), "-headless", "-clock", "fixed", "-frames", std::to_string(frames),
                                   "-input", (ReferenceDir() / "demo_play.txt").string(), "-log",
                                   (dir / (name + ".log")).string(), "-screenshot", shot.string()});
    EXPECT_EQ(status, 0) << name;
    return shot;
}

// Compares with the stored picture; with VELMORA_UPDATE_REFERENCES=1 stores the picture instead. A mismatch
// leaves a picture of the differences beside the frame.
void ExpectMatchesReference(const fs::path& shot, const std::string& name) {
    const fs::path reference = ReferenceDir() / (name + ".png");
    if (std::getenv("VELMORA_UPDATE_REFERENCES")) {
        fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "stored " << reference;
    }
    CSurface expected, actual;
    ASSERT_FALSE(LoadPicture(reference, expected)) << reference;
    ASSERT_FALSE(LoadPicture(shot, actual)) << shot;
    const auto differences = std::make_shared<CSurface>();
    const CImageDifference d = CompareImages(expected, actual, kTolerance, differences);
    EXPECT_TRUE(d.Matches()) << name << ": " << d.differingPixels << " pixels differ, by up to " << d.largest << " at ("
                             << d.largestX << ", " << d.largestY << "), within (" << d.left << ", " << d.top << ")-("
                             << d.right << ", " << d.bottom << ")";
}

struct CMoment {
    const char* name;
    int frame;
};

// The title after its fade, the middle of the cross-fade into the park, a full page of text with its glyph, the
// middle of the circle wipe into the room, and the ending; the name asked first takes one frame.
constexpr CMoment kMoments[] = {
    {"demo_title", 61}, {"demo_crossfade", 91}, {"demo_text", 481}, {"demo_wipe", 1216}, {"demo_ending", 1861},
};

class DemoMoment : public testing::TestWithParam<CMoment> {};

TEST_P(DemoMoment, FrameMatchesTheReferencePicture) {
    ScratchDir dir;
    const CMoment& moment = GetParam();
    ExpectMatchesReference(PlayTo(dir, SourceDemo(), moment.frame, moment.name), moment.name);
}

INSTANTIATE_TEST_SUITE_P(DemoPlaythrough, DemoMoment, testing::ValuesIn(kMoments),
                         [](const testing::TestParamInfo<CMoment>& info) { return std::string(info.param.name); });

TEST(DemoPlaythrough, PackedGameShowsTheSameFrames) {
    ASSERT_TRUE(fs::exists(PackedDemo() / "root.pfs"));
    ScratchDir dir;
    const CMoment& moment = kMoments[2];
    ExpectMatchesReference(PlayTo(dir, PackedDemo(), moment.frame, moment.name), moment.name);
}

TEST(DemoPlaythrough, AutomaticClicksPlayFromStartToEndWithoutErrors) {
    ScratchDir dir;
    const fs::path log = dir / "auto.log";
    ASSERT_EQ(RunVelmora({SourceDemo().string(), "-headless", "-clock", "fixed", "-frames", "1000", "-autoclick", "10",
                          "-debuglevel", "2", "-log", log.string()}),
              0);
    const std::string text = ScratchDir::Read(log);
    EXPECT_NE(text.find("demo: the end"), std::string::npos) << text;
    // Reports of tags name the block in brackets after the position: "file(line): [tag ...] message".
    EXPECT_EQ(text.find("): ["), std::string::npos) << text;
}

TEST(DemoPlaythrough, RealWindowShowsWhatTheHeadlessRunDraws) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    // The title, which needs no input but the Enter that keeps the offered name: the X server decides when a real
    // window gets the focus, and a busy machine may drop frames, which is why a channel may differ by one step (the
    // frame buffer is not cleared between frames, so a frame composed over another older one can round differently).
    ScratchDir dir;
    const CMoment moment = kMoments[0];
    const fs::path window = dir / "window.png";
    ASSERT_EQ(RunVelmora({SourceDemo().string(), "-clock", "fixed", "-frames", std::to_string(moment.frame), "-input",
                          (ReferenceDir() / "demo_play.txt").string(), "-screenshot", window.string()}),
              0);
    CSurface expected, actual;
    ASSERT_FALSE(LoadPicture(ReferenceDir() / (std::string(moment.name) + ".png"), expected));
    ASSERT_FALSE(LoadPicture(window, actual));
    const CImageDifference d = CompareImages(expected, actual, 1);
    EXPECT_TRUE(d.Matches()) << d.differingPixels << " pixels differ, by up to " << d.largest << " at (" << d.largestX
                             << ", " << d.largestY << ")";
}

// The OpenGL renderer in a real window shows the five moments as the software renderer drew them: it computes every
// pixel as the software renderer does. A run in a real window may differ from the headless reference pictures by
// one step, whichever renderer draws it (see above), which is all that is allowed here.
TEST(DemoPlaythrough, OpenGlWindowShowsTheReferenceMoments) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    ScratchDir dir;
    for (const CMoment& moment : kMoments) {
        const fs::path shot = dir / (std::string(moment.name) + ".png");
        const fs::path log = dir / (std::string(moment.name) + ".log");
        ASSERT_EQ(RunVelmora({SourceDemo().string(), "-renderer", "gl", "-clock", "fixed", "-frames",
                              std::to_string(moment.frame), "-input", (ReferenceDir() / "demo_play.txt").string(),
                              "-log", log.string(), "-screenshot", shot.string()}),
                  0);
        if (ScratchDir::Read(log).find("renderer: OpenGL (") == std::string::npos)
            GTEST_SKIP() << "OpenGL cannot start here: " << ScratchDir::Read(log);
        CSurface expected, actual;
        ASSERT_FALSE(LoadPicture(ReferenceDir() / (std::string(moment.name) + ".png"), expected));
        ASSERT_FALSE(LoadPicture(shot, actual));
        const CImageDifference d = CompareImages(expected, actual, 1);
        const CImageDifference any = CompareImages(expected, actual, 0);
        std::printf("[ parity ] %s largest difference %d\n", moment.name, any.largest);
        EXPECT_TRUE(d.Matches()) << moment.name << ": " << d.differingPixels << " pixels differ, by up to " << d.largest
                                 << " at (" << d.largestX << ", " << d.largestY << ")";
    }
}

// OpenGL failing early in the game (forced at its 20th frame, during the title's fade): the game plays on in
// software, says so once, and shows the five moments as the reference pictures have them.
TEST(DemoPlaythrough, OpenGlFailingEarlyPlaysOnInSoftwareToTheReferenceMoments) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    ScratchDir dir;
    const fs::path log = dir / "switched.log";
    std::string command = "VELMORA_GL_FAIL_AT_FRAME=20 " + Quote(BinaryRoot() / "velmora") + " " + Quote(SourceDemo()) +
                          " -renderer gl -clock fixed -frames " + std::to_string(std::end(kMoments)[-1].frame) +
                          " -input " + Quote(ReferenceDir() / "demo_play.txt") + " -log " + Quote(log) + " -savedir " +
                          Quote(dir / "saves");
    for (const CMoment& moment : kMoments)
        command +=
            " -screenshot " + std::to_string(moment.frame) + ":" + Quote(dir / (std::string(moment.name) + ".png"));
    const CProcessRun run = RunShellCommand(command + " 2>&1");
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string text = ScratchDir::Read(log);
    if (text.find("renderer: OpenGL (") == std::string::npos)
        GTEST_SKIP() << "OpenGL cannot start here: " << text;
    const std::string line = "the OpenGL context failed at frame 20 (forced by VELMORA_GL_FAIL_AT_FRAME); renderer: "
                             "software (the OpenGL renderer failed during the game)";
    const std::size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.find(line, at + 1), std::string::npos) << text;
    for (const CMoment& moment : kMoments) {
        CSurface expected, actual;
        ASSERT_FALSE(LoadPicture(ReferenceDir() / (std::string(moment.name) + ".png"), expected));
        ASSERT_FALSE(LoadPicture(dir / (std::string(moment.name) + ".png"), actual)) << moment.name;
        const CImageDifference d = CompareImages(expected, actual, kTolerance);
        EXPECT_TRUE(d.Matches()) << moment.name << ": " << d.differingPixels << " pixels differ, by up to " << d.largest
                                 << " at (" << d.largestX << ", " << d.largestY << ")";
    }
}

} // namespace
} // namespace velmora::test
