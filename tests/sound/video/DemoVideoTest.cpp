// The demo game's videos are the generator's output: making them again gives the committed pictures, and the
// engine's decoders play them.
#include <gtest/gtest.h>

#include "VideoFixtures.h"
#include "sound/video/Mja.h"
#include "sound/video/Movie.h"
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

namespace velmora::test {
namespace {

// Every frame of an .mja, as the engine decodes it.
std::vector<CPicture> MjaFrames(const std::filesystem::path& path, bool& outAlpha) {
    // The file's bytes are served from memory, through the same file-factory path the engine opens
    // files by.
    CMemoryFileFactory files;
    files.Add("v.mja", ReadBytes(path.string()));
    auto surface = std::make_shared<CSurface>();
    CMja mja;
    std::vector<CPicture> frames;
    // CMja::Open returns true on failure; the vector is then empty and outAlpha is left unchanged,
    // so callers must initialize it.
    if (mja.Open(surface, files.OpenFile("v.mja"), false))
        return frames;
    outAlpha = mja.HasAlpha();
    // The first Update starts the clock at time 0.
    mja.Update(0);
    for (std::size_t k = 0; k < mja.GetIndex().size(); ++k) {
        // The time k × duration + 1 ms falls just after frame k begins, so frame k is shown; with
        // 200 ms frames, k = 3 gives 601.
        mja.Update(std::uint64_t(double(k) * mja.GetFrameDuration()) + 1);
        CPicture picture{surface->GetWidth(), surface->GetHeight(), {}};
        for (int y = 0; y < picture.height; ++y)
            picture.pixels.insert(picture.pixels.end(), surface->GetLine(y), surface->GetLine(y) + surface->GetPitch());
        frames.push_back(std::move(picture));
    }
    return frames;
}

TEST(DemoVideo, CommittedVideosMatchTheGenerator) {
    ScratchDir dir;
    // The generator must exit with status 0; its stderr is merged into stdout.
    ASSERT_EQ(RunShellCommand(Quote(BinaryRoot() / "velmora-demo-video") + " " + Quote(dir.Path()) + " 2>&1").status,
              0);
    const auto committed = SourceRoot() / "games" / "demo" / "video";

    bool alpha = false, committedAlpha = false;
    const std::vector<CPicture> sparkle = MjaFrames(dir / "video/sparkle.mja", alpha);
    // The committed copy is decoded by the same engine path as the fresh one, so any difference in
    // the bytes shows as different pixels.
    const std::vector<CPicture> committedSparkle = MjaFrames(committed / "sparkle.mja", committedAlpha);
    ASSERT_EQ(sparkle.size(), 24u);
    EXPECT_TRUE(committedAlpha);
    ASSERT_EQ(committedSparkle.size(), sparkle.size());
    for (std::size_t k = 0; k < sparkle.size(); ++k)
        EXPECT_TRUE(sparkle[k].pixels == committedSparkle[k].pixels) << "sparkle frame " << k;
    // Transparent at the corners, opaque where a dot glows.
    const CPicture& first = committedSparkle[0];
    // Byte 3 of the pixel is its alpha, which is zero at the top-left corner.
    EXPECT_EQ(first.At(0, 0)[3], 0);
    EXPECT_GT(first.At(47 + 32, 47)[3], 200);

    // Theora frames are decoded with the reference decoder, not the engine's, on both the fresh
    // and the committed file.
    const std::vector<CPicture> opening = ReferenceTheoraFrames(ReadBytes((dir / "video/opening.ogv").string()));
    const std::vector<CPicture> committedOpening =
        ReferenceTheoraFrames(ReadBytes((committed / "opening.ogv").string()));
    ASSERT_EQ(opening.size(), 72u);
    ASSERT_EQ(committedOpening.size(), opening.size());
    for (std::size_t k = 0; k < opening.size(); ++k)
        EXPECT_TRUE(opening[k].pixels == committedOpening[k].pixels) << "opening frame " << k;
}

TEST(DemoVideo, TheOpeningPlaysFullWindowWithTheDemoScreenSize) {
    auto file = std::make_shared<CFile>();
    ASSERT_FALSE(file->Open((SourceRoot() / "games" / "demo" / "video" / "opening.ogv").string()));
    CReporterLog log;
    CMovie movie(&log);
    // Open returns true on failure; 1280 × 720 is the window the picture is fitted to.
    ASSERT_FALSE(movie.Open(file, 1280, 720));
    EXPECT_EQ(movie.NativeWidth(), 384);
    EXPECT_EQ(movie.NativeHeight(), 216);
    // 384 × 216 and 1280 × 720 are both 16:9, so scaling by 10/3 fills the window exactly.
    EXPECT_EQ(movie.PictureRect().GetWidth(), 1280);
    EXPECT_EQ(movie.PictureRect().GetHeight(), 720);
    EXPECT_FALSE(movie.HasAudio());
    std::uint64_t t = 0;
    // The 10000 ms cap ends the loop even if the movie never reports that it has finished.
    while (!movie.IsFinished(t) && t < 10000) {
        ASSERT_NE(movie.FrameAt(t), nullptr);
        t += 40;
    }
    // Finished at 3000 ms after 75 steps of 40 ms; for 72 frames that is 24 frames a second.
    EXPECT_EQ(t, 3000u);
    // Playback must log no warnings or errors.
    EXPECT_TRUE(log.messages.empty());
}

} // namespace
} // namespace velmora::test
