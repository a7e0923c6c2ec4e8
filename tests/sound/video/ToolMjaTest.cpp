// velmora-tool mja run as a process: PNG and JPEG frames in number order, alpha frames, and its errors.
#include <gtest/gtest.h>

#include "VideoFixtures.h"
#include "render/Png.h"
#include "sound/video/JpegEncoder.h"
#include "sound/video/Mja.h"
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

namespace velmora::test {
namespace {

CProcessRun RunMjaTool(const std::string& arguments, const ScratchDir& dir) {
    return RunShellCommand("\"" + (BinaryRoot() / "velmora-tool").string() + "\" mja " + arguments + " 2>\"" +
                           (dir / "err.txt").string() + "\"");
}

std::string Bytes(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Frame k as a PNG or JPEG file's bytes.
std::string FrameFile(int k, bool jpeg, int width = 32, int height = 24) {
    // Draws the numbered pattern, copies it row by row into an opaque surface, then saves it as a
    // JPEG at quality 95 or as a PNG.
    CPicture picture{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    DrawNumberedFrame(k, picture);
    CSurface surface;
    EXPECT_FALSE(surface.Create(width, height, kFormatOpaque, false));
    for (int y = 0; y < height; ++y)
        std::copy_n(picture.At(0, y), width * 4, surface.GetLine(y));
    std::vector<std::uint8_t> bytes;
    // Both encoders return true on failure.
    EXPECT_FALSE(jpeg ? CJpegEncoder(95).EncodeColour(surface, bytes) : CPng::Save(surface, bytes));
    return Bytes(bytes);
}

// A 32x24 gray PNG filled with level, used as an alpha frame.
std::string AlphaFile(int level) {
    CSurface surface;
    EXPECT_FALSE(surface.Create(32, 24, kFormatGray, false));
    surface.Fill(std::uint32_t(level));
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(CPng::Save(surface, bytes));
    return Bytes(bytes);
}

TEST(ToolMja, WritesFramesInTheOrderOfTheirNumbers) {
    ScratchDir dir;
    // 2 before 10 although "10" sorts first as text; PNG and JPEG frames mix.
    dir.Write("colour/f10.png", FrameFile(2, false));
    dir.Write("colour/f2.jpg", FrameFile(1, true));
    // The uppercase .PNG is accepted, while notes.txt is not a frame and is passed over.
    dir.Write("colour/f1.PNG", FrameFile(0, false));
    dir.Write("colour/notes.txt", "not a frame");
    // The alpha names carry leading zeros, and a_001 to a_003 give levels 0, 128 and 255.
    dir.Write("alpha/a_001.png", AlphaFile(0));
    dir.Write("alpha/a_002.png", AlphaFile(128));
    dir.Write("alpha/a_003.png", AlphaFile(255));
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        const auto out = dir / (alpha ? "alpha.mja" : "plain.mja");
        // The arguments are the output, the frames per second, the colour folder and then the
        // alpha folder when there is one.
        const CProcessRun run = RunMjaTool(
            Quote(out) + " 12 " + Quote(dir / "colour") + (alpha ? " " + Quote(dir / "alpha") : std::string()), dir);
        ASSERT_EQ(run.status, 0) << ScratchDir::Read(dir / "err.txt");
        EXPECT_EQ(run.out, out.string() + ": 3 frames of 32x24 at 12 fps" + (alpha ? " with alpha\n" : "\n"));
        CMemoryFileFactory files;
        files.Add("v.mja", ReadBytes(out.string()));
        auto surface = std::make_shared<CSurface>();
        CMja mja;
        ASSERT_FALSE(mja.Open(surface, files.OpenFile("v.mja"), false));
        EXPECT_EQ(mja.HasAlpha(), alpha);
        ASSERT_EQ(mja.GetIndex().size(), 3u);
        // The first Update starts the clock at 0.
        mja.Update(0);
        const int levels[] = {0, 128, 255};
        for (int k = 0; k < 3; ++k) {
            // At 12 fps frame k starts at k * 1000 / 12 ms, so 1 ms later it is due; for frame 1
            // that is 84 ms.
            mja.Update(std::uint64_t(k * 1000 / 12 + 1));
            EXPECT_EQ(NumberOfPicture(*surface), k);
            if (alpha) {
                // Alpha is read at the centre pixel, row 12 and column 16, and must be within 2 of
                // the alpha frame's level after JPEG coding.
                EXPECT_NEAR(surface->GetLine(12)[16 * 4 + 3], levels[k], 2) << "frame " << k;
            }
        }
    }
}

TEST(ToolMja, RefusesWhatWouldNotMakeAVideo) {
    ScratchDir dir;
    dir.Write("two/1.png", FrameFile(0, false));
    dir.Write("two/2.png", FrameFile(1, false));
    dir.Write("one/1.png", AlphaFile(10));
    dir.Write("big/1.png", FrameFile(0, false));
    dir.Write("big/2.png", FrameFile(1, false, 40, 24));
    dir.Write("unnumbered/frame.png", FrameFile(0, false));
    dir.Write("twice/a1.png", FrameFile(0, false));
    // a1 and b01 both read as number 1.
    dir.Write("twice/b01.png", FrameFile(0, false));
    // The file begins like a PNG but holds no image.
    dir.Write("broken/1.png", "\x89PNG but not really");
    dir.Write("smallalpha/1.png", AlphaFile(10));
    // A 16x12 frame set against the 32x24 colour frames.
    dir.Write("smallalpha/2.png", FrameFile(0, false, 16, 12));
    dir.Write("empty/readme.txt", "");
    const std::string out = Quote(dir / "out.mja");
    const auto folder = [&](const char* name) { return Quote(dir / name); };
    // Each case pairs the arguments with a piece of the error expected on stderr.
    const std::pair<std::string, std::string> cases[] = {
        {out + " 0 " + folder("two"), "frames per second must be"},
        {out + " 12x " + folder("two"), "frames per second must be"},
        {out + " 12 " + folder("missing"), "not a folder"},
        {out + " 12 " + folder("empty"), "no .png, .jpg or .jpeg frames"},
        {out + " 12 " + folder("two") + " " + folder("one"), "2 colour frames but 1 alpha frames"},
        {out + " 12 " + folder("big"), "is 40x24, the first frame 32x24"},
        {out + " 12 " + folder("unnumbered"), "a frame without a number"},
        {out + " 12 " + folder("twice"), "two frames numbered"},
        {out + " 12 " + folder("broken"), "not a readable PNG or JPEG image"},
        {out + " 12 " + folder("two") + " " + folder("smallalpha"), "do not fit together"},
        {"--quality 0 " + out + " 12 " + folder("two"), "quality must be 1-100"},
        {out + " 12", "usage: velmora-tool mja"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(arguments);
        // Every refusal exits with status 1.
        EXPECT_EQ(RunMjaTool(arguments, dir).status, 1);
        const std::string error = ScratchDir::Read(dir / "err.txt");
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    // None of the refused runs leaves an output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.mja"));
}

} // namespace
} // namespace velmora::test
