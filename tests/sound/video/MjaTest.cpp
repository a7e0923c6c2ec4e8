// The .mja reader and writer: round trips with and without alpha, the frame clock, the end and looping.
#include <gtest/gtest.h>

#include "VideoFixtures.h"
#include "render/Jpg.h"
#include "sound/video/Mja.h"
#include "sound/video/MjaWriter.h"

namespace velmora::test {
namespace {

// The members are declared in order, so files, log and surface exist before mja is built with
// &log, and the constructor body runs after all of them.
struct CMjaPlayer {
    CMjaPlayer(const std::vector<std::uint8_t>& bytes, bool loop) : surface(std::make_shared<CSurface>()) {
        files.Add("clip.mja", bytes);
        // CMja::Open returns true on failure, hence the negation.
        opened = !mja.Open(surface, files.OpenFile("clip.mja"), loop);
    }
    CMemoryFileFactory files;
    CReporterLog log;
    std::shared_ptr<CSurface> surface;
    CMja mja{&log};
    bool opened = false;
};

TEST(Mja, FramesRoundTripThroughTheWriterWithAndWithoutAlpha) {
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        CClip clip;
        clip.width = 40;
        clip.height = 30;
        clip.frames = 4;
        // A rate of 5 frames a second gives the 200 ms frame duration checked below.
        CMjaPlayer player(MakeMja(clip, 5, alpha), false);
        ASSERT_TRUE(player.opened);
        EXPECT_EQ(player.mja.HasAlpha(), alpha);
        ASSERT_EQ(player.mja.GetIndex().size(), 4u);
        EXPECT_DOUBLE_EQ(player.mja.GetFrameDuration(), 200.0);
        EXPECT_EQ(player.surface->GetFormat(), alpha ? kFormatAlpha : kFormatOpaque);
        // The first frame is already on the surface after Open, before any Update.
        EXPECT_EQ(player.mja.GetShownFrame(), 0); // opening shows the first frame
        player.mja.Update(0);
        for (int k = 0; k < 4; ++k) {
            // Update(0) started the clock, so 200 × k ms lands exactly at the start of frame k.
            player.mja.Update(std::uint64_t(200 * k));
            ASSERT_EQ(player.mja.GetShownFrame(), k);
            EXPECT_EQ(NumberOfPicture(*player.surface), k);
            const std::uint8_t* row = player.surface->GetLine(15);
            if (alpha) {
                // Byte 3 of each 4-byte pixel is alpha; the tolerance of 4 allows for JPEG loss.
                // Columns 5 and 35 sit near opposite edges of the 40-pixel row.
                EXPECT_NEAR(row[5 * 4 + 3], AlphaOfFrame(k, 5, 40), 4) << "frame " << k;
                EXPECT_NEAR(row[35 * 4 + 3], AlphaOfFrame(k, 35, 40), 4) << "frame " << k;
            }
        }
        EXPECT_TRUE(player.log.messages.empty());
    }
}

TEST(Mja, TheIndexRecordsWhereEachImageLies) {
    CMjaWriter writer(12, true);
    const std::vector<std::uint8_t> colour = {0xFF, 0xD8, 1, 2, 3}, alpha = {0xFF, 0xD8, 9};
    ASSERT_FALSE(writer.AddFrame(colour, alpha));
    ASSERT_FALSE(writer.AddFrame(alpha, colour));
    const std::vector<std::uint8_t>& bytes = writer.Bytes();
    // An 8-byte header, then for each frame a 4-byte size and the 5 colour bytes, and a 4-byte
    // size and the 3 alpha bytes: 8 + 2 × 16 = 40 bytes.
    ASSERT_EQ(bytes.size(), 8u + 2 * (4 + 5 + 4 + 3));
    // Byte 4 holds the rate the writer was given, 12.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<std::uint8_t>{'M', 'J', 'A', 1, 12, 0, 0, 0}));
    // The first index entry is the size 5 of the first colour image, stored little-endian.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 8, bytes.begin() + 12),
              (std::vector<std::uint8_t>{5, 0, 0, 0}));
    // The writer refuses frames that do not fit the file's alpha flag.
    EXPECT_TRUE(writer.AddFrame(colour));
    CMjaWriter opaque(12, false);
    EXPECT_TRUE(opaque.AddFrame(colour, alpha));
    // An empty image is refused as well.
    EXPECT_TRUE(opaque.AddFrame({}));
}

TEST(Mja, AVideoThatDoesNotLoopStopsOnItsLastFrame) {
    CClip clip;
    clip.frames = 10;
    CMjaPlayer player(MakeMja(clip, 5, false), false);
    ASSERT_TRUE(player.opened);
    // The first Update starts the clock; the frame is floor(elapsed / 200 ms) until the last is reached.
    const std::pair<std::uint64_t, int> steps[] = {{500, 0},  {699, 0},  {700, 1}, {1499, 4},
                                                   {2099, 7}, {2299, 8}, {2300, 9}};
    for (const auto& [now, frame] : steps) {
        player.mja.Update(now);
        EXPECT_EQ(player.mja.GetShownFrame(), frame) << "at " << now;
        EXPECT_EQ(NumberOfPicture(*player.surface), frame) << "at " << now;
    }
    // Reaching the last frame of a non-looping clip stops playback.
    EXPECT_FALSE(player.mja.IsPlaying());
    player.mja.Update(2500);
    // Later updates keep the last frame on the surface.
    EXPECT_EQ(NumberOfPicture(*player.surface), 9);
}

TEST(Mja, ALoopingVideoRestartsItsClockAtTheLastFrame) {
    CClip clip;
    clip.frames = 3;
    CMjaPlayer player(MakeMja(clip, 10, false), true);
    ASSERT_TRUE(player.opened);
    // At 10 frames a second each frame lasts 100 ms. Frame 2 is reached at 200, and the clock
    // restarts there, so 216 gives 16 ms and frame 0. It restarts again at 416, so 420 gives frame
    // 0.
    const std::pair<std::uint64_t, int> steps[] = {{0, 0}, {100, 1}, {200, 2}, {216, 0}, {316, 1}, {416, 2}, {420, 0}};
    for (const auto& [now, frame] : steps) {
        player.mja.Update(now);
        EXPECT_EQ(player.mja.GetShownFrame(), frame) << "at " << now;
    }
    EXPECT_TRUE(player.mja.IsPlaying());
}

TEST(Mja, FilesThatAreNotMjaOrHaveNoFrameRateAreRefused) {
    CClip clip;
    clip.frames = 2;
    std::vector<std::uint8_t> zeroRate = MakeMja(clip, 5, false);
    // Byte 4 is the frame rate, set to zero here.
    zeroRate[4] = 0;
    std::vector<std::uint8_t> wrongMagic = MakeMja(clip, 5, false);
    wrongMagic[2] = 'B';
    // The third case is a 7-byte header, one byte short of the 8 the writer produces.
    for (const auto& bytes : {zeroRate, wrongMagic, std::vector<std::uint8_t>{'M', 'J', 'A', 0, 5, 0, 0}}) {
        CMjaPlayer player(bytes, false);
        EXPECT_FALSE(player.opened);
        // A clip that failed to open never reports playing.
        EXPECT_FALSE(player.mja.IsPlaying());
    }
}

} // namespace
} // namespace velmora::test
