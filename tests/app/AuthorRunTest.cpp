// The edit-play loop run through the velmora executable: starting at a label, pictures of chosen frames, the
// state dump when the run ends.
#include "file/TextConvert.h"
#include "render/Png.h"
#include "render/Surface.h"
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

// Each test gets a scratch folder with a 64x48 UTF-8 game that boots main.iet.
class AuthorRun : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir.Write("game/system.ini", "[WINDOWS]\nWIDTH=64\nHEIGHT=48\nCHARSET=UTF-8\nBOOT=main.iet\n");
        // The boot script shows red, waits 50 ms and shows green; the scene sets its own variable and layer.
        m_dir.Write("game/main.iet", "[var name=t.boot data=1]\n[lyc id=a width=64 height=48 color=0xFF0000]\n"
                                     "[flip]\n[wait time=50]\n[lyprop id=a visible=0]\n"
                                     "[lyc id=b width=64 height=48 color=0x00FF00]\n[flip]\n[wait time=100000]\n");
        // The debugprint comes before *one, so a start at that label skips it.
        m_dir.Write("game/scene.iet", "[debugprint data=top]\n*one\n[var name=t.scene data=\"here\"]\n"
                                      "[lyc id=c width=8 height=8 color=0x0000FF]\n[lyprop id=c left=3]\n[flip]\n"
                                      "[wait time=100000]\n");
    }

    // Every run is headless on the fixed clock and returns the executable's exit status.
    int Run(std::vector<std::string> options) {
        std::vector<std::string> arguments = {(m_dir / "game").string(), "-headless", "-clock", "fixed"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return RunVelmora(arguments);
    }

    // Load and the PNG parse report failure with a true result. The pixel is masked to its RGB
    // part, dropping alpha.
    std::uint32_t PixelOf(const std::string& file, int x, int y) {
        const std::string bytes = ScratchDir::Read(m_dir / file);
        CSurface shot;
        CPng png;
        if (png.Load(shot, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))) {
            ADD_FAILURE() << "cannot read " << file;
            return 0;
        }
        return static_cast<std::uint32_t>(shot.GetPixel({x, y})) & 0xFFFFFF;
    }

    ScratchDir m_dir;
};

// "N:path" shoots frame N and a bare path the last frame, in any order. By frame 10 the fixed
// clock has passed the 50 ms wait, so the screen has turned green.
TEST_F(AuthorRun, ScreenshotsOfSeveralFramesAndTheLast) {
    ASSERT_EQ(Run({"-frames", "20", "-screenshot", "1:" + (m_dir / "early.png").string(), "-screenshot",
                   (m_dir / "last.png").string(), "-screenshot", "10:" + (m_dir / "later.png").string()}),
              0);
    EXPECT_EQ(PixelOf("early.png", 5, 5), 0xFF0000u);
    EXPECT_EQ(PixelOf("later.png", 5, 5), 0x00FF00u);
    EXPECT_EQ(PixelOf("last.png", 5, 5), 0x00FF00u);
}

// Frame 50 lies beyond the five frames run, so the exit status is 1.
TEST_F(AuthorRun, AScreenshotOfAFrameTheRunNeverReachesFailsTheRun) {
    EXPECT_EQ(Run({"-frames", "5", "-screenshot", "50:" + (m_dir / "never.png").string()}), 1);
}

TEST_F(AuthorRun, StartPlaysFromTheLabelAfterAFreshStartAndTheDumpShowsIt) {
    const std::string dump = (m_dir / "state.json").string();
    // A missing t.boot and layer a show that the boot script never ran. Layer c at left 3 and
    // t.scene show that the scene ran from *one.
    ASSERT_EQ(Run({"-frames", "5", "-start", "scene.iet:one", "-dumpstate", dump}), 0);
    const std::string json = ScratchDir::Read(dump);
    EXPECT_NE(json.find("\"frame\": 5"), std::string::npos) << json;
    EXPECT_NE(json.find("\"script\": \"scene.iet\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"t.scene\": \"here\""), std::string::npos) << json;
    EXPECT_EQ(json.find("t.boot"), std::string::npos) << "the boot script ran: " << json;
    EXPECT_NE(json.find("\"c\": {"), std::string::npos) << json;
    EXPECT_EQ(json.find("\"a\": {"), std::string::npos) << json;
    EXPECT_NE(json.find("\"left\": 3"), std::string::npos) << json;
}

TEST_F(AuthorRun, StartAtAPlaceThatDoesNotExistFailsTheRun) {
    // An unknown label and a missing file both fail the run.
    EXPECT_EQ(Run({"-frames", "5", "-start", "scene.iet:nowhere"}), 1);
    EXPECT_EQ(Run({"-frames", "5", "-start", "missing.iet"}), 1);
}

TEST_F(AuthorRun, WatchPicksUpAnEditWhilePlaying) {
    // A real clock paces the frames, so the edit lands while the game plays; the shell waits for the first line
    // before it edits.
    m_dir.Write("game/main.iet", "*top\n[debugprint data=v=1]\n[wait time=100]\n[jump label=top]\n");
    const std::string log = (m_dir / "watch.log").string();
    // The shell starts the game in the background and polls the log up to 100 times, every 0.1 s,
    // for v=1. It waits 0.3 s, rewrites main.iet to print v=2, then waits for the game.
    const std::string script = "\"" + (BinaryRoot() / "velmora").string() + "\" " + Quote(m_dir / "game") +
                               " -headless -watch -frames 900 -debugmode 1 -debuglevel 1 -log " + Quote(log) + " & " +
                               "for i in $(seq 100); do grep -q v=1 " + Quote(log) +
                               " 2>/dev/null && break; sleep 0.1; done; sleep 0.3; " +
                               "printf '*top\\n[debugprint data=v=2]\\n[wait time=100]\\n[jump label=top]\\n' > " +
                               Quote(m_dir / "game" / "main.iet") + "; wait $!";
    // The shell's status is that of "wait $!", which is the game's exit status.
    const CProcessRun run = RunShellCommand(script);
    EXPECT_EQ(run.status, 0);
    const std::string text = ScratchDir::Read(log);
    const std::size_t reloaded = text.find("-watch: main.iet reloaded at *top");
    ASSERT_NE(reloaded, std::string::npos) << text;
    EXPECT_NE(text.find("main.iet(2): v=1"), std::string::npos) << text;
    // v=2 has to appear after the reload message, which proves the edited text ran.
    EXPECT_NE(text.find("main.iet(2): v=2", reloaded), std::string::npos) << text;
}

// Create and Save return false on success.
std::string RedPng(int width, int height) {
    CSurface surface;
    EXPECT_FALSE(surface.Create(width, height, kFormatAlpha, false));
    surface.Fill(0xFFFF0000u);
    std::vector<std::uint8_t> png;
    EXPECT_FALSE(CPng::Save(surface, png));
    return std::string(png.begin(), png.end());
}

// A Shift_JIS game (no CHARSET) whose script names a picture with a Japanese name: loose, and packed into root.pfs
// by the tool, which stores the names in the game's code.
TEST_F(AuthorRun, ShiftJisGameWithJapaneseFileNamesPlaysLooseAndPacked) {
    // The script is in Shift_JIS because this game's system.ini sets no CHARSET.
    const std::string script = Utf8ToSjis("[lyc id=a file=背景.png]\n[flip]\n[wait time=100000]\n");
    for (const char* folder : {"loose", "source"}) {
        m_dir.Write(std::string(folder) + "/system.ini", "[WINDOWS]\nWIDTH=64\nHEIGHT=48\nBOOT=main.iet\n");
        m_dir.Write(std::string(folder) + "/main.iet", script);
        m_dir.Write(std::string(folder) + "/背景.png", RedPng(64, 48));
    }
    const std::string tool = Quote(BinaryRoot() / "velmora-tool");
    // The tool packs only the "source" copy; "loose" keeps the plain files.
    ASSERT_EQ(
        RunShellCommand(tool + " pack " + Quote(m_dir / "packed" / "root.pfs") + " " + Quote(m_dir / "source")).status,
        0);
    for (const char* folder : {"loose", "packed"}) {
        const std::string shot = (m_dir / (std::string(folder) + ".png")).string();
        ASSERT_EQ(RunVelmora(
                      {(m_dir / folder).string(), "-headless", "-clock", "fixed", "-frames", "3", "-screenshot", shot}),
                  0)
            << folder;
        // The picture shows (red, give or take the blend's rounding), not the black of a file that did not open.
        const std::uint32_t pixel = PixelOf(std::string(folder) + ".png", 5, 5);
        // Red must dominate while green and blue stay zero, which a black screen from an unopened
        // file fails.
        EXPECT_GE(pixel >> 16, 0xF0u) << folder;
        EXPECT_EQ(pixel & 0xFFFF, 0u) << folder;
        // Both folders must pass the tool's check with one scenario file and no errors or
        // warnings.
        const CProcessRun check = RunShellCommand(tool + " check " + Quote(m_dir / folder) + " 2>&1");
        EXPECT_EQ(check.status, 0) << folder << ": " << check.out;
        EXPECT_EQ(check.out, "1 scenario files, 0 errors, 0 warnings\n") << folder;
    }
}

} // namespace
} // namespace velmora::test
