// The demo's backlog played through the velmora executable: the wheel and the window's Log button open it on the
// page already read, a right click closes it and the game looks as it did before.
#include "render/ImageCompare.h"
#include "render/ImageLoaders.h"
#include "render/Surface.h"
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

// The reference player's input (tests/app/reference/demo_play.txt) up to the first page of text, which it reaches
// at frame 421: the second page is on screen from then on.
std::string PlayerUpToTheSecondPage() {
    std::ifstream in(SourceRoot() / "tests" / "app" / "reference" / "demo_play.txt");
    std::string line, kept;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#' && std::stoi(line) < 500)
            kept += line + "\n";
    return kept;
}

// The box around the pixels where two pictures differ; an empty box (-1) when they are alike.
CImageDifference Difference(const std::string& expected, const std::string& actual) {
    CSurface a, b;
    const auto load = [](const std::string& bytes, CSurface& out) {
        const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        return data.empty() || CImageLoaders::MakeDefault()->Load(out, data);
    };
    CImageDifference d;
    if (load(expected, a) || load(actual, b)) {
        d.sizeDiffers = true;
        return d;
    }
    return CompareImages(a, b, 2);
}

// Alike but for the click-wait glyph, whose animation starts again when the backlog gives the window back.
void ExpectAlikeButTheGlyph(const std::string& expected, const std::string& actual, const char* what) {
    const CImageDifference d = Difference(expected, actual);
    ASSERT_FALSE(d.sizeDiffers) << what;
    EXPECT_LE(d.right - d.left, 32) << what << ": differs within (" << d.left << ", " << d.top << ")-(" << d.right
                                    << ", " << d.bottom << ")";
    EXPECT_LE(d.bottom - d.top, 32) << what;
}

class DemoBacklog : public ::testing::Test {
protected:
    // Plays the demo to `frames` with the reference player and then `more`; the name of the frame it leaves.
    std::string Play(const std::string& name, int frames, const std::string& more) {
        m_dir.Write(name + ".txt", PlayerUpToTheSecondPage() + more);
        const int status =
            RunVelmora({(SourceRoot() / "games" / "demo").string(), "-headless", "-clock", "fixed", "-frames",
                        std::to_string(frames), "-input", (m_dir / (name + ".txt")).string(), "-log",
                        (m_dir / (name + ".log")).string(), "-screenshot", (m_dir / (name + ".png")).string()});
        EXPECT_EQ(status, 0) << name;
        return ScratchDir::Read(m_dir / (name + ".png"));
    }

    ScratchDir m_dir;
};

// Each test plays the demo twice at most, so that a sanitizer build stays well within the test time-out.
TEST_F(DemoBacklog, TheWheelOpensIt) {
    EXPECT_GT(Difference(Play("reading", 540, ""), Play("wheel", 540, "500 wheel up\n")).differingPixels, 100000)
        << "the wheel did not open the backlog";
}

// The Log button sits in the window's lower right corner.
TEST_F(DemoBacklog, TheLogButtonShowsWhatTheWheelShows) {
    const std::string wheel = Play("wheel", 540, "500 wheel up\n");
    const std::string button = Play("button", 540, "500 move 1176 670\n501 click lbutton\n");
    EXPECT_TRUE(Difference(wheel, button).Matches()) << "the Log button does not show what the wheel shows";
}

// Closed by the right button or by the wheel past the newest page, the page being read is back.
TEST_F(DemoBacklog, ARightClickClosesIt) {
    const std::string read = Play("read", 600, "");
    ExpectAlikeButTheGlyph(read, Play("closed", 600, "500 wheel up\n540 click rbutton\n"), "right click");
}

TEST_F(DemoBacklog, TheWheelPastTheNewestPageClosesIt) {
    const std::string read = Play("read", 600, "");
    ExpectAlikeButTheGlyph(read, Play("past", 600, "500 wheel up\n540 wheel down\n"), "wheel down");
}

TEST_F(DemoBacklog, TheStoryGoesOnWithTheNextClickAfterIt) {
    const std::string read = Play("read", 600, "");
    EXPECT_GT(Difference(read, Play("next", 600, "500 wheel up\n540 wheel down\n560 click lbutton\n")).differingPixels,
              1000);
}

} // namespace
} // namespace velmora::test
