// Full-window movies through FFmpeg: the letterbox, each container with its size, length and sound, the picture
// for a movie time, the same output on every run, and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "MovieFixtures.h"
#include "VideoFixtures.h"
#include "sound/video/Letterbox.h"
#include "sound/video/Movie.h"
#include "sound/video/VideoMessages.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

namespace velmora::test {
namespace {

// Each row gives the native size, the client size and the expected rect. Take 640x360 in 800x600:
// it is wider than the client, so the width stays 800, the height becomes 800 * 360 / 640 = 450
// and the top is (600 - 450) / 2 = 75. Take 352x288: it is narrower, so the height stays 600, the
// width 600 * 352 / 288 = 733.3 truncates to 733, and the left is (800 - 733) / 2 = 33. A zero in
// either size gives an empty rect at the origin.
TEST(Letterbox, ThePictureSpansTheWidthOrTheHeightCentred) {
    struct CCase {
        int nativeWidth, nativeHeight, clientWidth, clientHeight;
        int left, top, width, height;
    } cases[] = {
        {640, 360, 800, 600, 0, 75, 800, 450},  // wider: bars above and below
        {320, 240, 800, 600, 0, 0, 800, 600},   // the same shape fills the client
        {352, 288, 800, 600, 33, 0, 733, 600},  // narrower: bars left and right, width truncated
        {100, 200, 800, 600, 250, 0, 300, 600}, // portrait
        {1920, 1080, 1280, 720, 0, 0, 1280, 720},
        {480, 270, 801, 601, 0, 75, 801, 450}, // 801 / (16 / 9) = 450.56 -> 450; (601 - 450) / 2 = 75
        {0, 240, 800, 600, 0, 0, 0, 0},
        {320, 240, 800, 0, 0, 0, 0, 0},
    };
    for (const CCase& c : cases) {
        const TRect<int> rect = LetterboxRect(c.nativeWidth, c.nativeHeight, c.clientWidth, c.clientHeight);
        // Comparing the four values as one vector prints all of them together when a row fails,
        // and the streamed sizes name the failing row.
        EXPECT_EQ((std::vector<int>{rect.GetLeft(), rect.GetTop(), rect.GetWidth(), rect.GetHeight()}),
                  (std::vector<int>{c.left, c.top, c.width, c.height}))
            << c.nativeWidth << "x" << c.nativeHeight << " in " << c.clientWidth << "x" << c.clientHeight;
    }
}

// Holds what one playing run leaves behind, filled by Play and compared between runs or against a
// movie's expected length.
struct CPlayed {
    bool opened = false;
    std::vector<std::uint32_t> pictureHashes; // one per 40 ms of movie time
    std::vector<std::int16_t> samples;
    // Stays 0 when the movie never reports finishing within the limit, which is how the
    // damaged-file test detects a movie that does not end.
    std::uint64_t finishedAt = 0;
    CReporterLog log;
};

// Folds each byte in by xor and then a multiply that wraps modulo 2^32, so two runs' pictures
// compare through one number per step; an empty vector returns the starting value.
std::uint32_t Hash(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t hash = 2166136261u;
    for (std::uint8_t byte : bytes)
        hash = (hash ^ byte) * 16777619u;
    return hash;
}

// Plays the movie on a fixed clock of 40 ms steps, reading the sound as the mixer would, until it finishes.
void Play(CMovie& movie, CPlayed& out, std::uint64_t limit = 20000) {
    // Holds 1764 stereo pairs (44100 Hz * 40 ms), which Read fills as interleaved left and right
    // values.
    std::int16_t buffer[2 * 1764];
    // The bound includes limit itself, so the default covers the steps 0 through 20000 ms.
    for (std::uint64_t t = 0; t <= limit; t += 40) {
        const CMovieFrame* frame = movie.FrameAt(t);
        // A step with no picture records 0, so the hash list keeps exactly one entry per step.
        out.pictureHashes.push_back(frame ? Hash(frame->pixels) : 0);
        const std::size_t got = movie.Read(buffer, 1764); // 40 ms of sound
        // Read returns a count of sample pairs, so twice that many int16 values are copied.
        out.samples.insert(out.samples.end(), buffer, buffer + 2 * got);
        // Finishing is checked after the step's picture and sound are taken, so the final step is
        // recorded too.
        if (movie.IsFinished(t)) {
            out.finishedAt = t;
            return;
        }
    }
}

// Returns with opened false when either the file or the movie fails to open; both Open calls
// signal failure by returning true.
CPlayed PlayFile(const std::filesystem::path& path, int width = 800, int height = 600) {
    CPlayed played;
    auto file = std::make_shared<CFile>();
    if (file->Open(path.string()))
        return played;
    CMovie movie(&played.log);
    played.opened = !movie.Open(file, width, height);
    if (played.opened)
        Play(movie, played);
    return played;
}

// Channel 0 reads the even values and channel 1 the odd ones. The divisor is the number of pairs,
// samples.size() / 2, and an empty vector returns 0 instead of dividing by zero.
double Rms(const std::vector<std::int16_t>& samples, int channel) {
    double sum = 0;
    for (std::size_t i = std::size_t(channel); i < samples.size(); i += 2)
        sum += double(samples[i]) * samples[i];
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size() / 2));
}

struct CMovieCase {
    std::string name;
    int width, height;
    bool audio;
};

// Opens the movie at 800x600 and checks its reported size, sound and duration against the case. It
// then plays the movie and checks that the picture changes and that the sound has the right length
// and level. length is in ms, and every time check allows 120 ms, which is three 40 ms steps.
void ExpectPlays(const std::filesystem::path& path, const CMovieCase& c, std::int64_t length) {
    auto file = std::make_shared<CFile>();
    ASSERT_FALSE(file->Open(path.string()));
    CReporterLog log;
    CMovie movie(&log);
    ASSERT_FALSE(movie.Open(file, 800, 600)) << ::testing::PrintToString(log.messages);
    EXPECT_TRUE(movie.HasVideo());
    EXPECT_EQ(movie.NativeWidth(), c.width);
    EXPECT_EQ(movie.NativeHeight(), c.height);
    EXPECT_EQ(movie.HasAudio(), c.audio);
    EXPECT_NEAR(double(movie.Duration()), double(length), 120.0);
    CPlayed played;
    Play(movie, played);
    EXPECT_NEAR(double(played.finishedAt), double(length), 120.0);
    // The pictures move: more than a handful of different ones.
    std::vector<std::uint32_t> distinct = played.pictureHashes;
    // Sorting and then erasing the unique tail leaves one entry per distinct picture hash.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_GT(distinct.size(), 10u);
    if (c.audio) {
        // About the movie's length of 44100 Hz stereo, and audible.
        EXPECT_NEAR(double(played.samples.size()) / 2 / 44100 * 1000, double(length), 150.0);
        // Both channels must exceed 300 RMS, so a silent channel fails on its own.
        EXPECT_GT(Rms(played.samples, 0), 300.0);
        EXPECT_GT(Rms(played.samples, 1), 300.0);
    } else {
        EXPECT_TRUE(played.samples.empty());
    }
    // A movie in good order reports nothing at all.
    EXPECT_TRUE(log.messages.empty()) << ::testing::PrintToString(log.messages);
}

TEST(Movie, EachMovieOfTheTestDataPlaysWithItsSizeLengthAndSound) {
    const CMovieCase cases[] = {
        {"movie-h264-aac.mp4", 480, 270, true},
        {"movie-mpeg1.mpg", 352, 288, true},
        {"movie-vp8-vorbis.webm", 640, 360, true},
        {"theora-320x240-15fps-vorbis.ogv", 320, 240, true},
        {"theora-322x242-24fps-odd-size.ogv", 322, 242, false},
    };
    for (const CMovieCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = SharedTestData("video") / c.name;
        // A clip absent from the shared test data is skipped with a printed note rather than
        // failing, so the other containers still run.
        if (!std::filesystem::exists(path)) {
            std::printf("skipped: no %s\n", path.c_str());
            continue;
        }
        // The odd-size clip lasts 1000 ms and the others 2000 ms.
        ExpectPlays(path, c, c.name.find("odd-size") != std::string::npos ? 1000 : 2000);
    }
}

// These files are written at test time: 30 frames at 25 fps make 1200 ms.
TEST(Movie, AviAndWmvFilesPlay) {
    ScratchDir dir;
    CClip clip;
    clip.width = 160;
    clip.height = 120;
    clip.fpsNumerator = 25;
    clip.frames = 30;
    const CMovieRecipe recipes[] = {{"avi", "mpeg4", "mp2", clip}, {"asf", "wmv2", "wmav2", clip}};
    for (const CMovieRecipe& recipe : recipes) {
        SCOPED_TRACE(recipe.format);
        // The asf format is saved with the wmv extension.
        const auto path = dir / ("movie." + std::string(recipe.format == "asf" ? "wmv" : "avi"));
        std::string error;
        // WriteMovie returns true and fills error when it cannot write that container, and the
        // container is then skipped.
        if (WriteMovie(path.string(), recipe, error)) {
            std::printf("skipped %s: %s\n", recipe.format.c_str(), error.c_str());
            continue;
        }
        ExpectPlays(path, {recipe.format, 160, 120, true}, 1200);
    }
}

TEST(Movie, ThePictureForATimeIsTheLastOneStartedByThen) {
    ScratchDir dir;
    CClip clip; // 64 x 48 at 10 fps
    clip.frames = 12;
    const auto path = dir / "numbers.avi";
    std::string error;
    // The sound codec name is empty, so the file carries no sound stream.
    ASSERT_FALSE(WriteMovie(path.string(), {"avi", "mpeg4", "", clip}, error)) << error;
    auto file = std::make_shared<CFile>();
    ASSERT_FALSE(file->Open(path.string()));
    CMovie movie;
    ASSERT_FALSE(movie.Open(file, 64, 48));
    EXPECT_FALSE(movie.HasAudio());
    // With no sound, AtEnd already holds right after Open.
    EXPECT_TRUE(movie.AtEnd());
    CSurface surface;
    ASSERT_FALSE(surface.Create(64, 48, kFormatOpaque, false));
    // Each pair is a movie time in ms and the expected frame. At 10 fps frame n starts at n * 100,
    // so 99 still shows frame 0, 100 shows frame 1, and 1100 shows the last frame, 11.
    const std::pair<std::uint64_t, int> steps[] = {{0, 0}, {99, 0}, {100, 1}, {150, 1}, {550, 5}, {560, 5}, {1100, 11}};
    for (const auto& [time, number] : steps) {
        const CMovieFrame* frame = movie.FrameAt(time);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->start, number * 100) << "at " << time;
        // The movie was opened at its native 64x48, so each frame row is 64 * 4 bytes and copies
        // straight into the surface that NumberOfPicture reads.
        for (int y = 0; y < 48; ++y)
            std::copy_n(frame->pixels.data() + y * 64 * 4, 64 * 4, surface.GetLine(y));
        EXPECT_EQ(NumberOfPicture(surface), number) << "at " << time;
    }
    // Twelve frames of 100 ms end the video at 1200 ms, and not a millisecond earlier.
    EXPECT_FALSE(movie.IsVideoFinished(1199));
    EXPECT_TRUE(movie.IsVideoFinished(1200));
    EXPECT_TRUE(movie.IsFinished(1200));
}

TEST(Movie, PicturesAndSoundAreTheSameOnEveryRun) {
    const auto path = SharedTestData("video") / "movie-h264-aac.mp4";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no " << path;
    // The two runs use separate file and movie objects, so nothing carries over from the first run
    // to the second.
    const CPlayed first = PlayFile(path), second = PlayFile(path);
    ASSERT_TRUE(first.opened);
    EXPECT_EQ(first.pictureHashes, second.pictureHashes);
    EXPECT_TRUE(first.samples == second.samples);
}

TEST(Movie, BarsAroundThePictureAreOpaqueBlack) {
    const auto path = SharedTestData("video") / "movie-vp8-vorbis.webm";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no " << path;
    auto file = std::make_shared<CFile>();
    ASSERT_FALSE(file->Open(path.string()));
    CMovie movie;
    ASSERT_FALSE(movie.Open(file, 800, 600));
    // 640x360 in 800x600 letterboxes to 800x450 with its top at 75, so rows 75 to 524 hold the
    // picture.
    const TRect<int> rect = movie.PictureRect();
    EXPECT_EQ(rect.GetTop(), 75);
    const CMovieFrame* frame = movie.FrameAt(500);
    ASSERT_NE(frame, nullptr);
    // The frame covers the whole client, bars included, at four bytes a pixel.
    ASSERT_EQ(frame->pixels.size(), 800u * 600 * 4);
    // Rows 0 and 74 are the edges of the top bar and rows 525 and 599 the edges of the bottom bar,
    // each sampled at column 400.
    for (const int y : {0, 74, 525, 599}) {
        const std::uint8_t* pixel = frame->pixels.data() + (std::size_t(y) * 800 + 400) * 4;
        EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2], pixel[3]}), (std::vector<int>{0, 0, 0, 255}))
            << "row " << y;
    }
    // Inside, the test pattern is not black everywhere along the middle row.
    int bright = 0;
    for (int x = 0; x < 800; ++x)
        bright += frame->pixels[(std::size_t(300) * 800 + x) * 4 + 1] > 64;
    EXPECT_GT(bright, 100);
}

} // namespace
} // namespace velmora::test

namespace velmora::test {
namespace {

TEST(Movie, DamagedMoviesAreReportedAndEnd) {
    const auto data = SharedTestData("video");
    if (!std::filesystem::exists(data / "movie-h264-aac.mp4"))
        GTEST_SKIP() << "no " << data;
    const auto mp4 = ReadBytes((data / "movie-h264-aac.mp4").string());
    const auto webm = ReadBytes((data / "movie-vp8-vorbis.webm").string());
    const auto mpg = ReadBytes((data / "movie-mpeg1.mpg").string());
    const auto ogv = ReadBytes((data / "theora-320x240-15fps-vorbis.ogv").string());
    // cut keeps the leading share of the bytes, so 0.5 of a 10000-byte file leaves bytes 0 to
    // 4999.
    const auto cut = [](std::vector<std::uint8_t> bytes, double part) {
        bytes.resize(std::size_t(double(bytes.size()) * part));
        return bytes;
    };
    // scramble rewrites the bytes between the from and to shares of the length as byte * 73 +
    // index, wrapping at 256, and leaves the head and tail as they were.
    const auto scramble = [](std::vector<std::uint8_t> bytes, double from, double to) {
        for (std::size_t i = std::size_t(double(bytes.size()) * from); i < std::size_t(double(bytes.size()) * to); ++i)
            bytes[i] = std::uint8_t(bytes[i] * 73 + i);
        return bytes;
    };
    // 20000 bytes of a fixed pattern, identical on every run.
    std::vector<std::uint8_t> noise(20000);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = std::uint8_t(i * 131 + (i >> 7));
    namespace msg = video_messages;
    // `message` is what must be reported; null where FFmpeg passes over the damage without a sign (its Ogg reader
    // resyncs silently and takes a cut file's length from the file's own last page).
    struct CCase {
        const char* what;
        std::vector<std::uint8_t> bytes;
        // Whether Open must succeed; only the cases that open are played.
        bool opens;
        const char* message;
    } cases[] = {
        {"empty", {}, false, msg::kMovieUnreadable},
        {"noise", noise, false, msg::kMovieUnreadable},
        {"mp4 cut in half (its index is at the end)", cut(mp4, 0.5), false, msg::kMovieUnreadable},
        {"mp4 scrambled middle", scramble(mp4, 0.4, 0.6), true, msg::kMovieDamaged},
        {"webm cut in half", cut(webm, 0.5), true, msg::kMovieTruncated},
        {"webm scrambled middle", scramble(webm, 0.4, 0.6), true, msg::kMovieTruncated},
        {"mpg cut in half", cut(mpg, 0.5), true, msg::kMovieDamaged},
        {"mpg scrambled middle", scramble(mpg, 0.4, 0.6), true, msg::kMovieDamaged},
        {"ogv cut in half", cut(ogv, 0.5), true, nullptr},
        {"ogv scrambled middle", scramble(ogv, 0.4, 0.6), true, nullptr},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        CMemoryFileFactory files;
        // Every case is stored as bad.mp4 whatever its container, so the movie has to recognise
        // the format from the bytes, and the reported message has to carry that name.
        files.Add("bad.mp4", c.bytes);
        CReporterLog log;
        CMovie movie(&log);
        const bool opened = !movie.Open(files.OpenFile("bad.mp4"), 320, 240);
        EXPECT_EQ(opened, c.opens);
        if (opened) {
            CPlayed played;
            // With a limit of 60000 ms, a movie that never finishes shows up as finishedAt 0
            // rather than stopping the test.
            Play(movie, played, 60000);
            EXPECT_GT(played.finishedAt, 0u) << "the movie never finished";
            // The source movies last 2000 ms, so 2100 allows 100 ms beyond that.
            EXPECT_LE(played.finishedAt, 2100u);
        }
        if (c.message) {
            // Exactly one message is expected, not one per damaged packet.
            ASSERT_EQ(log.messages.size(), 1u) << ::testing::PrintToString(log.messages);
            EXPECT_NE(log.messages[0].find(c.message), std::string::npos) << log.messages[0];
            EXPECT_NE(log.messages[0].find("bad.mp4"), std::string::npos) << log.messages[0];
        }
    }
}

} // namespace
} // namespace velmora::test
