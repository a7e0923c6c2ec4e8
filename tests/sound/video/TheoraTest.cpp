// The Theora layer decoder: pictures equal to libtheora's own decode, the frame clock, skipping when late,
// looping, the end of the stream and the mask companion.
#include <gtest/gtest.h>

#include <filesystem>

#include "VideoFixtures.h"
#include "sound/video/Theora.h"
#include "sound/video/TheoraStream.h"
#include "sound/video/VideoMessages.h"
#include "support/TestData.h"

namespace velmora::test {
namespace {

// Owns everything one CTheora needs: the files, the log and the surface it draws into. theora is
// declared after log so that its {&log} initialiser sees a log that has already been constructed.
// Open returns true on failure, so its result is inverted into opened.
struct CPlayer {
    // Stores the bytes under name in the player's own factory and opens the file with loop, which
    // stays false.
    explicit CPlayer(const std::vector<std::uint8_t>& bytes, const std::string& name = "clip.ogv") {
        files.Add(name, bytes);
        surface = std::make_shared<CSurface>();
        opened = !theora.Open(surface, files.OpenFile(name), loop);
    }
    // Opens a file from a factory that the test filled, so a mask file can sit beside it, and
    // passes the given looping.
    CPlayer(CMemoryFileFactory& shared, const std::string& name, bool looping)
        : surface(std::make_shared<CSurface>()), theora(&log) {
        opened = !theora.Open(surface, shared.OpenFile(name), looping);
    }

    CMemoryFileFactory files;
    CReporterLog log;
    std::shared_ptr<CSurface> surface;
    bool loop = false;
    CTheora theora{&log};
    bool opened = false;
};

TEST(Theora, EveryFrameEqualsLibtheorasDecodeConvertedWithTheTables) {
    for (const char* name : {"theora-320x240-15fps-vorbis.ogv", "theora-322x242-24fps-odd-size.ogv"}) {
        SCOPED_TRACE(name);
        const auto path = SharedTestData("video") / name;
        // GTEST_SKIP here ends the whole test, so a missing first clip skips the second clip as
        // well.
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "no " << path;
        const std::vector<std::uint8_t> bytes = ReadBytes(path.string());
        // The reference is decoded separately with libtheora and converted by ConvertReference,
        // giving one picture per frame, repeats included.
        const std::vector<CPicture> reference = ReferenceTheoraFrames(bytes);
        ASSERT_FALSE(reference.empty());
        CPlayer player(bytes);
        ASSERT_TRUE(player.opened);
        EXPECT_EQ(player.surface->GetWidth(), reference[0].width);
        EXPECT_EQ(player.surface->GetHeight(), reference[0].height);
        EXPECT_EQ(player.surface->GetFormat(), kFormatOpaque);
        // A 60 Hz engine clock shows every frame of a 15 or 24 fps clip once it plays without skipping.
        std::int64_t compared = -1;
        // Steps of 16 ms make a 60 Hz clock, and the 10000 ms bound stops a clip that never ends.
        for (std::uint64_t now = 0; player.theora.IsPlaying() && now < 10000; now += 16) {
            player.theora.Update(now);
            const std::int64_t shown = player.theora.GetShownFrame();
            // An Update that leaves the same frame shown gives nothing new to compare.
            if (shown == compared)
                continue;
            // A change must go to exactly the next frame, so any skip or jump fails here.
            ASSERT_EQ(shown, compared + 1) << "at " << now;
            ASSERT_LT(shown, std::int64_t(reference.size()));
            // The difference must be 0 in all four channels, alpha included.
            ASSERT_EQ(LargestDifference(*player.surface, reference[std::size_t(shown)], true), 0) << "frame " << shown;
            compared = shown;
        }
        EXPECT_FALSE(player.theora.IsPlaying());
        // Every reference frame has been shown, with the last one showing when playing stopped.
        EXPECT_EQ(compared, std::int64_t(reference.size()) - 1);
        EXPECT_TRUE(player.log.messages.empty()) << player.log.messages.front();
    }
}

TEST(Theora, OddSizedPicturesKeepTheirSizeAndFrameRate) {
    const auto path = SharedTestData("video") / "theora-322x242-24fps-odd-size.ogv";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no " << path;
    CPlayer player(ReadBytes(path.string()));
    ASSERT_TRUE(player.opened);
    EXPECT_EQ(player.surface->GetWidth(), 322);
    EXPECT_EQ(player.surface->GetHeight(), 242);
    EXPECT_EQ(player.theora.GetFrameRate(), 24);
    EXPECT_DOUBLE_EQ(player.theora.GetFrameDuration(), 1000.0 / 24);
}

TEST(Theora, FrameRatesThatAreNotWholeRoundUp) {
    CClip clip;
    clip.fpsNumerator = 30000;
    clip.fpsDenominator = 1001;
    clip.frames = 2;
    CPlayer player(MakeTheora(clip));
    ASSERT_TRUE(player.opened);
    // 30000 / 1001 is 29.97 fps, which rounds up to 30, while the frame duration keeps the exact
    // 33.37 ms.
    EXPECT_EQ(player.theora.GetFrameRate(), 30);
    EXPECT_DOUBLE_EQ(player.theora.GetFrameDuration(), 1000.0 * 1001 / 30000);
}

// Each row: the engine time of an Update and the frame the surface shows after it.
struct CStep {
    std::uint64_t now;
    std::int64_t shown;
};

// After each Update, both the shown index and the picture on the surface are checked; the
// picture's number repeats every 33 frames, hence shown % 33.
void Play(CPlayer& player, const std::vector<CStep>& steps) {
    for (const CStep& step : steps) {
        player.theora.Update(step.now);
        EXPECT_EQ(player.theora.GetShownFrame(), step.shown) << "at " << step.now;
        const int pictured = NumberOfPicture(*player.surface);
        EXPECT_EQ(pictured, step.shown % 33) << "at " << step.now;
    }
}

TEST(Theora, TheDecoderWorksOneFrameAheadOfTheClock) {
    CClip clip; // 10 fps: a frame lasts 100 ms
    clip.frames = 6;
    CPlayer player(MakeTheora(clip));
    ASSERT_TRUE(player.opened);
    // A frame is asked for once the frame before it is due, and shown by the next Update.
    Play(player, {{1000, 0}, {1050, 1}, {1099, 1}, {1100, 1}, {1116, 2}, {1199, 2}, {1200, 2}, {1201, 3}});
    EXPECT_TRUE(player.theora.IsPlaying());
}

TEST(Theora, ALateClockWithoutAMarginShowsEveryFrameInTurn) {
    CClip clip;
    clip.frames = 12;
    CPlayer player(MakeTheora(clip));
    ASSERT_TRUE(player.opened);
    // 900 ms late, but the margin is -1: one frame further per Update.
    Play(player, {{0, 0}, {900, 1}, {916, 2}, {932, 3}, {948, 4}});
}

TEST(Theora, ALateClockBeyondTheMarginSkipsToTheNextKeyFrame) {
    CClip clip;
    clip.frames = 30;
    clip.keyFrameInterval = 8; // key frames 0, 8, 16, 24
    CPlayer player(MakeTheora(clip));
    ASSERT_TRUE(player.opened);
    // With a 50 ms margin, a clock running later than that lets the worker drop frames.
    player.theora.SetDelayMargin(50);
    // At 1000 ms frame 10 is due while frame 1 is the last decoded: the target jumps to 2 + min(10, 9) = 11.
    // The worker drops inter frames up to key frame 8, and keeps dropping after it until the next key frame.
    Play(player,
         {{0, 0}, {16, 1}, {1000, 1}, {1016, 8}, {1100, 8}, {1200, 8}, {1500, 8}, {1516, 16}, {1600, 16}, {1616, 17}});
}

TEST(Theora, AMarginNotExceededKeepsEveryFrame) {
    CClip clip;
    clip.frames = 12;
    clip.keyFrameInterval = 4;
    CPlayer player(MakeTheora(clip));
    ASSERT_TRUE(player.opened);
    // A 500 ms margin is wider than the 300 ms delay below, so nothing is dropped.
    player.theora.SetDelayMargin(500);
    // Frame 4 is due with frame 1 last decoded: 300 ms late, within the margin.
    Play(player, {{0, 0}, {16, 1}, {400, 1}, {416, 2}, {432, 3}});
}

TEST(Theora, AVideoThatDoesNotLoopEndsOnItsLastFrame) {
    CClip clip;
    clip.frames = 5;
    CPlayer player(MakeTheora(clip));
    ASSERT_TRUE(player.opened);
    // Five frames at 10 fps: each of frames 1 to 3 appears 16 ms after the frame before it falls
    // due.
    Play(player, {{0, 0}, {16, 1}, {100, 1}, {116, 2}, {200, 2}, {216, 3}, {300, 3}});
    EXPECT_TRUE(player.theora.IsPlaying());
    // Frame 4 is decoded after 300 ms and the worker then meets the end of the file.
    player.theora.Update(316);
    // Playing stops once the last frame has been shown.
    EXPECT_FALSE(player.theora.IsPlaying());
    EXPECT_EQ(player.theora.GetShownFrame(), 4);
    EXPECT_EQ(NumberOfPicture(*player.surface), 4);
    // An Update long after the end leaves the last picture on the surface.
    player.theora.Update(5000);
    EXPECT_EQ(NumberOfPicture(*player.surface), 4);
    EXPECT_TRUE(player.log.messages.empty());
}

TEST(Theora, ALoopingVideoStartsAgainAndNeverEnds) {
    CClip clip;
    clip.frames = 4;
    CMemoryFileFactory files;
    files.Add("loop.ogv", MakeTheora(clip));
    // The shared-factory constructor is the only one that passes looping.
    CPlayer player(files, "loop.ogv", true);
    ASSERT_TRUE(player.opened);
    std::int64_t lastShown = -1;
    for (std::uint64_t now = 0; now <= 1500; now += 16) {
        player.theora.Update(now);
        const std::int64_t shown = player.theora.GetShownFrame();
        // shown keeps counting across loops instead of falling back to 0, while the picture cycles
        // as shown % 4.
        ASSERT_GE(shown, lastShown);
        ASSERT_EQ(NumberOfPicture(*player.surface), shown % 4) << "at " << now;
        lastShown = shown;
    }
    EXPECT_TRUE(player.theora.IsPlaying());
    EXPECT_GE(lastShown, 14); // counted on across three loops
    EXPECT_TRUE(player.log.messages.empty());
}

// Draws the mask clip: the left half black and the right half a gray of 160 + 2 * frame (170 for
// frame 5), all opaque.
void DrawMask(int frame, CPicture& picture) {
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t value = x < picture.width / 2 ? 0 : std::uint8_t(160 + 2 * frame);
            std::uint8_t* p = picture.At(x, y);
            p[0] = p[1] = p[2] = value;
            p[3] = 255;
        }
}

TEST(Theora, AMaskVideoBesideTheFileGivesTheAlpha) {
    CClip clip;
    clip.frames = 6;
    CClip mask = clip;
    mask.draw = DrawMask;
    CMemoryFileFactory files;
    // The mask is found by putting _m before the extension, in the same folder as the video.
    files.Add("movie\\op.ogv", MakeTheora(clip));
    files.Add("movie\\op_m.ogv", MakeTheora(mask));
    CPlayer player(files, "movie\\op.ogv", false);
    ASSERT_TRUE(player.opened);
    EXPECT_TRUE(player.theora.HasMask());
    // A mask switches the surface to the alpha format.
    EXPECT_EQ(player.surface->GetFormat(), kFormatAlpha);
    for (std::uint64_t now = 0; player.theora.IsPlaying() && now < 2000; now += 16) {
        player.theora.Update(now);
        const std::int64_t shown = player.theora.GetShownFrame();
        const std::uint8_t* row = player.surface->GetLine(clip.height / 2);
        // Samples byte 3, the alpha, on the middle row at 1/8 and 7/8 of the width, one point in
        // each half of the mask.
        const int right = row[(clip.width * 7 / 8) * 4 + 3];
        const int left = row[(clip.width / 8) * 4 + 3];
        EXPECT_LE(left, 2) << "frame " << shown;
        // The slack of 3 absorbs the lossy coding of the mask's gray.
        EXPECT_NEAR(right, 160 + 2 * shown, 3) << "frame " << shown;
        // The colour still comes from the main clip.
        EXPECT_EQ(NumberOfPicture(*player.surface), shown);
    }
    EXPECT_EQ(player.theora.GetShownFrame(), 5);
    EXPECT_TRUE(player.log.messages.empty());
}

TEST(Theora, AMaskOfAnotherSizeIsDroppedAndTheVideoPlaysOpaque) {
    CClip clip;
    clip.frames = 3;
    CClip mask = clip;
    // The mask is 32 wide against the main clip's 64.
    mask.width = 32;
    CMemoryFileFactory files;
    files.Add("op.ogv", MakeTheora(clip));
    files.Add("op_m.ogv", MakeTheora(mask));
    CPlayer player(files, "op.ogv", false);
    ASSERT_TRUE(player.opened);
    EXPECT_FALSE(player.theora.HasMask());
    EXPECT_EQ(player.surface->GetFormat(), kFormatOpaque);
    EXPECT_TRUE(player.log.Contains(video_messages::kTheoraMaskDropped))
        << ::testing::PrintToString(player.log.messages);
}

TEST(Theora, MaskNamesPutTheSuffixBeforeTheExtension) {
    const std::pair<std::string, std::string> cases[] = {
        {"op.ogv", "op_m.ogv"}, {"movie\\op.ogv", "movie\\op_m.ogv"}, {"a.b\\op", "a.b\\op_m"}, {"a.b/op", "a.b/op_m"},
        {"op", "op_m"},         {"op.x.ogv", "op.x_m.ogv"},
    };
    // The suffix goes before the last dot only when that dot follows the last slash or backslash,
    // so a.b\op gains _m at its end and op.x.ogv becomes op.x_m.ogv.
    for (const auto& [name, mask] : cases)
        EXPECT_EQ(CTheora::MaskName(name, 2), mask) << name;
}

TEST(Theora, PagesOfOtherLogicalStreamsAreIgnored) {
    CClip clip;
    clip.frames = 5;
    CClip other = clip;
    other.draw = DrawMask;
    // Both streams start with their first pages, then their pages alternate; the first Theora stream plays.
    const std::vector<std::uint8_t> bytes = InterleaveOgg(MakeTheora(clip), MakeTheora(other, 7));
    CPlayer player(bytes);
    ASSERT_TRUE(player.opened);
    for (std::uint64_t now = 0; player.theora.IsPlaying() && now < 2000; now += 16) {
        player.theora.Update(now);
        // Each shown frame must carry its own number, which a picture from the DrawMask stream
        // would not match.
        ASSERT_EQ(NumberOfPicture(*player.surface), player.theora.GetShownFrame()) << "at " << now;
    }
    EXPECT_EQ(player.theora.GetShownFrame(), 4);
    EXPECT_TRUE(player.log.messages.empty());
}

} // namespace
} // namespace velmora::test
