// Whole headless runs of the velmora executable with the video tag: layer videos on the engine's fixed clock
// (pictures, wait video=, looping, masks, alpha, bad files) and full-window movies (their wait, skipping,
// s.clickskip, letterboxing and their sound in -soundout).
#include "MovieFixtures.h"
#include "VideoFixtures.h"

#include "render/Png.h"
#include "render/Surface.h"
#include "support/Process.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <span>
#include <string>
#include <vector>

namespace velmora::test {

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr const char* kNotFound = "指定されたファイルは見つかりません。";
constexpr const char* kUnsupported = "指定されたファイルは非対応形式です。";

std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A red background under everything the scripts show.
std::string WithBackground(const std::string& script) {
    return "[lyc id=a width=64 height=48 color=FF0000]\n" + script;
}

struct CRun {
    int status = -1;
    std::string log;
    std::string state;

    // The frame in which the block on `line` of main.iet ran (the trace at level 3), or -1.
    int FrameOfLine(int line) const {
        const std::regex pattern("\\[frame (\\d+)\\] main\\.iet\\(" + std::to_string(line) + "\\)");
        std::smatch match;
        return std::regex_search(log, match, pattern) ? std::atoi(match[1].str().c_str()) : -1;
    }
};

class VideoRun : public ::testing::Test {
protected:
    void SetUp() override { m_dir.Write("system.ini", "[WINDOWS]\nWIDTH=64\nHEIGHT=48\nCHARSET=UTF-8\n"); }

    // Runs `frames` frames; `shots` are frame numbers whose pictures are kept.
    CRun Run(const std::string& script, int frames, const std::vector<int>& shots = {},
             std::vector<std::string> extra = {}) {
        m_dir.Write("main.iet", script);
        const auto log = m_dir / "run.log";
        const auto state = m_dir / "state.json";
        std::vector<std::string> arguments{m_dir.Path().string(),  "-headless", "-clock",     "fixed",       "-frames",
                                           std::to_string(frames), "-log",      log.string(), "-debugmode",  "1",
                                           "-debuglevel",          "3",         "-dumpstate", state.string()};
        for (int shot : shots)
            arguments.insert(arguments.end(), {"-screenshot", std::to_string(shot) + ":" + Shot(shot).string()});
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        CRun run;
        run.status = RunVelmora(arguments);
        run.log = ScratchDir::Read(log);
        run.state = ScratchDir::Read(state);
        return run;
    }

    std::filesystem::path Shot(int frame) const { return m_dir / ("shot" + std::to_string(frame) + ".png"); }

    // The picture after `frame` frames; false when it cannot be read.
    bool Picture(int frame, CSurface& outPicture) const {
        const std::string bytes = ScratchDir::Read(Shot(frame));
        CPng png;
        return !png.Load(outPicture, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) &&
               outPicture.GetWidth() == kWidth && outPicture.GetHeight() == kHeight;
    }

    static const std::uint8_t* At(CSurface& picture, int x, int y) {
        return picture.GetLine(y) + std::size_t(x) * std::size_t(picture.GetBytesPerPixel());
    }

    ScratchDir m_dir;
};

// The engine clock of frame f under -clock fixed, as the video's clock counts it from the first frame drawn.
double ElapsedAt(int frames) {
    return (frames - 1) * 1000.0 / 60.0;
}

TEST_F(VideoRun, LayerVideosShowTheFrameDueOnTheEngineClock) {
    CClip clip; // 64 x 48, 10 frames at 10 fps
    m_dir.Write("clip.ogv", AsText(MakeTheora(clip)));
    m_dir.Write("clip.mja", AsText(MakeMja(clip, 10, false)));
    struct CCase {
        const char* file;
        // Theora asks its worker for the next frame as soon as the current one is due and shows it at the next
        // frame step, so its picture may be the one after the frame due; .mja shows exactly the frame due.
        int ahead;
    };
    for (const CCase& c : {CCase{"clip.ogv", 1}, CCase{"clip.mja", 0}}) {
        SCOPED_TRACE(c.file);
        const std::vector<int> shots{2, 13, 31, 50};
        const CRun run = Run(std::string("[video id=v file=") + c.file + "]\n[flip]\n[wait time=100000]\n", 52, shots);
        ASSERT_EQ(run.status, 0);
        for (int shot : shots) {
            CSurface picture;
            ASSERT_TRUE(Picture(shot, picture)) << shot;
            const int due = int(ElapsedAt(shot) / 100.0);
            const int shown = NumberOfPicture(picture);
            EXPECT_GE(shown, due) << "frame " << shot;
            EXPECT_LE(shown, due + c.ahead) << "frame " << shot;
        }
    }
}

TEST_F(VideoRun, TheSameRunShowsTheSamePictures) {
    CClip clip;
    clip.frames = 30;
    m_dir.Write("clip.ogv", AsText(MakeTheora(clip)));
    const std::string script = "[video id=v file=clip.ogv xscale=50 rotate=10]\n[flip]\n"
                               "[wait time=100000]\n";
    ASSERT_EQ(Run(script, 40, {17, 40}).status, 0);
    const std::string first17 = ScratchDir::Read(Shot(17)), first40 = ScratchDir::Read(Shot(40));
    ASSERT_EQ(Run(script, 40, {17, 40}).status, 0);
    EXPECT_FALSE(first17.empty());
    EXPECT_EQ(first17, ScratchDir::Read(Shot(17)));
    EXPECT_EQ(first40, ScratchDir::Read(Shot(40)));
    EXPECT_NE(first17, first40);
}

TEST_F(VideoRun, WaitVideoEndsWhenALayerVideoEndsAndNeverWhileItLoops) {
    CClip clip; // one second
    m_dir.Write("clip.ogv", AsText(MakeTheora(clip)));
    m_dir.Write("clip.mja", AsText(MakeMja(clip, 10, false)));
    struct CCase {
        const char* tag;
        bool ends;
    };
    for (const CCase& c :
         {CCase{"[video id=v file=clip]", true}, CCase{"[video id=v file=clip.ogv]", true},
          CCase{"[video id=v file=clip.ogv loop=1]", false}, CCase{"[video id=v file=clip.mja loop=0]", true},
          CCase{"[video id=v file=clip.mja loop=yes]", false}}) {
        SCOPED_TRACE(c.tag);
        const CRun run = Run(std::string(c.tag) + "\n[flip]\n[wait video=v]\n[lydel id=v]\n[wait time=100000]\n", 200);
        ASSERT_EQ(run.status, 0);
        const int after = run.FrameOfLine(4);
        if (c.ends) {
            // One second is 60 frames; Theora ends a frame early (above), and the last frame shows for its tenth.
            EXPECT_GE(after, 48);
            EXPECT_LE(after, 72);
        } else {
            EXPECT_EQ(after, -1);
        }
    }
}

TEST_F(VideoRun, WaitVideoForALayerThatIsGoneOrNoVideoEndsAtOnce) {
    const CRun run = Run("[lyc id=plain width=8 height=8 color=00FF00]\n[wait video=plain]\n[wait video=none]\n"
                         "[lydel id=plain]\n[wait time=100000]\n",
                         10);
    ASSERT_EQ(run.status, 0);
    EXPECT_GE(run.FrameOfLine(4), 0);
    EXPECT_LE(run.FrameOfLine(4), 3);
}

TEST_F(VideoRun, AMaskVideoMakesATheoraLayerTransparentWhereItIsBlack) {
    CClip clip;
    m_dir.Write("clip.ogv", AsText(MakeTheora(clip)));
    CClip mask = clip;
    mask.draw = [](int, CPicture& picture) {
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                std::uint8_t* p = picture.At(x, y);
                p[0] = p[1] = p[2] = y < picture.height / 2 ? 0 : 255;
                p[3] = 255;
            }
    };
    m_dir.Write("clip_m.ogv", AsText(MakeTheora(mask)));
    ASSERT_EQ(Run(WithBackground("[video id=v file=clip.ogv]\n[flip]\n[wait time=100000]\n"), 20, {20}).status, 0);
    CSurface picture;
    ASSERT_TRUE(Picture(20, picture));
    // The top half (mask black) shows the red background; the bottom half is the video's opaque gray.
    const std::uint8_t* top = At(picture, 40, 8);
    EXPECT_EQ(top[2], 255);
    EXPECT_EQ(top[1], 0);
    const std::uint8_t* bottom = At(picture, 40, 40);
    EXPECT_NEAR(bottom[1], bottom[2], 2);
    EXPECT_LT(bottom[2], 255);
    EXPECT_GE(NumberOfPicture(picture), 0);
}

TEST_F(VideoRun, AnMjaWithAlphaBlendsOverTheLayersBelow) {
    CClip clip;
    m_dir.Write("alpha.mja", AsText(MakeMja(clip, 10, true)));
    m_dir.Write("plain.mja", AsText(MakeMja(clip, 10, false)));
    for (const bool alpha : {true, false}) {
        SCOPED_TRACE(alpha);
        const std::string file = alpha ? "alpha" : "plain";
        ASSERT_EQ(Run(WithBackground("[video id=v file=" + file + "]\n[flip]\n[wait time=100000]\n"), 2, {2}).status,
                  0);
        CSurface picture;
        ASSERT_TRUE(Picture(2, picture));
        // Frame 0: gray FrameLevel(0); the right half's alpha is AlphaOfFrame(0, x) (JPEG keeps it near).
        const int x = 48, y = 40;
        const int a = alpha ? AlphaOfFrame(0, x, kWidth) : 255;
        const int gray = FrameLevel(0);
        const std::uint8_t* p = At(picture, x, y);
        EXPECT_NEAR(p[2], (gray * a + 255 * (255 - a)) / 255, 8);
        EXPECT_NEAR(p[1], gray * a / 255, 8);
    }
}

TEST_F(VideoRun, BadLayerVideosAreReportedAndTheScriptGoesOn) {
    CClip clip;
    clip.frames = 20;
    const std::vector<std::uint8_t> ogv = MakeTheora(clip);
    m_dir.Write("garbage.ogv", std::string(5000, 'x'));
    m_dir.Write("empty.mja", "");
    m_dir.Write("truncated.ogv", AsText(std::vector<std::uint8_t>(ogv.begin(), ogv.begin() + long(ogv.size() / 2))));
    struct CCase {
        const char* file;
        const char* message; // null: no message needed, the video plays what it has
    };
    for (const CCase& c : {CCase{"missing", kNotFound}, CCase{"garbage.ogv", kUnsupported},
                           CCase{"empty.mja", kUnsupported}, CCase{"truncated.ogv", nullptr}}) {
        SCOPED_TRACE(c.file);
        const CRun run = Run(std::string("[video id=v file=") + c.file + "]\n[flip]\n[wait video=v]\n" +
                                 "[lyc id=after width=4 height=4 color=00FF00]\n[wait time=100000]\n",
                             240);
        ASSERT_EQ(run.status, 0);
        if (c.message) {
            EXPECT_NE(run.log.find(std::string("] ") + c.message), std::string::npos) << run.log;
        }
        EXPECT_GE(run.FrameOfLine(4), 0);
    }
}

// Movies from FFmpeg's own encoders, written at test time.
class MovieRun : public VideoRun {
protected:
    // A movie of `frames` pictures at 10 fps with a tone; false (after noting why) when this FFmpeg cannot write it.
    bool WriteAvi(const std::string& name, int width, int height, int frames) {
        CMovieRecipe recipe{"avi", "mpeg4", "mp2", CClip{}};
        recipe.clip.width = width;
        recipe.clip.height = height;
        recipe.clip.frames = frames;
        std::string error;
        if (WriteMovie((m_dir / name).string(), recipe, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        return true;
    }
};

TEST_F(MovieRun, TheWaitEndsWhenTheMovieEndsAndItsSoundReachesSoundout) {
    if (!WriteAvi("movie.avi", 64, 48, 10))
        return;
    const auto wave = m_dir / "out.wav";
    const CRun run = Run(WithBackground("[flip]\n[video file=movie.avi]\n[lyc id=after width=4 height=4 "
                                        "color=00FF00]\n[flip]\n[wait time=100000]\n"),
                         120, {30}, {"-soundout", wave.string()});
    ASSERT_EQ(run.status, 0);
    // One second of pictures and sound.
    const int after = run.FrameOfLine(4);
    EXPECT_GE(after, 58);
    EXPECT_LE(after, 75);
    CSurface picture;
    ASSERT_TRUE(Picture(30, picture));
    // The movie covers the layers: frame ~3 of the movie, no red.
    const int shown = NumberOfPicture(picture);
    EXPECT_GE(shown, 2);
    EXPECT_LE(shown, 5);
    EXPECT_NE(At(picture, 2, 2)[2], 255);
    // The tone is heard while the movie plays and not after it.
    const std::string bytes = ScratchDir::Read(wave);
    ASSERT_GT(bytes.size(), 44u);
    const auto level = [&bytes](double fromSecond, double toSecond) {
        const std::size_t from = 44 + std::size_t(fromSecond * 44100) * 4, to = 44 + std::size_t(toSecond * 44100) * 4;
        double sum = 0;
        std::size_t count = 0;
        for (std::size_t at = from; at + 1 < to && at + 1 < bytes.size(); at += 2, ++count)
            sum += std::abs(int(std::int16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8)));
        return count ? sum / double(count) : 0.0;
    };
    EXPECT_GT(level(0.2, 0.8), 500.0);
    EXPECT_LT(level(1.5, 1.9), 1.0);
}

TEST_F(MovieRun, SkippingFollowsTheSkipParameterAndSetsClickskip) {
    if (!WriteAvi("movie.avi", 64, 48, 30))
        return;
    m_dir.Write("input.txt", "20 click lbutton\n25 click rbutton\n");
    struct CCase {
        const char* skip;
        int endsBy; // frame by which the wait has ended; 0 when it runs to the movie's end (three seconds)
    };
    for (const CCase& c : {CCase{"", 22}, CCase{" skip=1", 22}, CCase{" skip=2", 27}, CCase{" skip=0", 0}}) {
        SCOPED_TRACE(c.skip);
        const CRun run = Run(std::string("[video file=movie.avi") + c.skip +
                                 "]\n[lyc id=after width=4 height=4 color=00FF00]\n[wait time=100000]\n",
                             220, {}, {"-input", (m_dir / "input.txt").string()});
        ASSERT_EQ(run.status, 0);
        const int after = run.FrameOfLine(2);
        if (c.endsBy) {
            EXPECT_GE(after, 19);
            EXPECT_LE(after, c.endsBy);
            EXPECT_NE(run.state.find("\"s.clickskip\": 1"), std::string::npos) << run.state;
        } else {
            EXPECT_GE(after, 175);
        }
    }
}

TEST_F(MovieRun, AWideMovieIsLetterboxedOnTheScreen) {
    // 64 x 24 on a 64 x 48 screen: full width, 24 rows high, centred.
    if (!WriteAvi("wide.avi", 64, 24, 20))
        return;
    ASSERT_EQ(Run(WithBackground("[flip]\n[video file=wide.avi]\n[wait time=100000]\n"), 10, {10}).status, 0);
    CSurface picture;
    ASSERT_TRUE(Picture(10, picture));
    for (int y : {0, 11, 36, 47}) {
        const std::uint8_t* p = At(picture, 40, y);
        EXPECT_LT(p[0] + p[1] + p[2], 10) << "row " << y;
    }
    const std::uint8_t* inside = At(picture, 40, 30);
    EXPECT_GT(inside[1], 10);
}

TEST_F(MovieRun, AMissingOrUnplayableMovieIsReportedAndNotWaitedFor) {
    m_dir.Write("broken.avi", std::string(3000, '\x01'));
    struct CCase {
        const char* file;
        const char* message;
    };
    for (const CCase& c :
         {CCase{"missing.avi", kNotFound}, CCase{"broken.avi", "movie: the file cannot be played: "}}) {
        const char* file = c.file;
        SCOPED_TRACE(file);
        const CRun run = Run(std::string("[video file=") + file +
                                 "]\n[lyc id=after width=4 height=4 color=00FF00]\n"
                                 "[wait time=100000]\n",
                             10);
        ASSERT_EQ(run.status, 0);
        EXPECT_NE(run.log.find(c.message), std::string::npos) << run.log;
        EXPECT_GE(run.FrameOfLine(2), 0);
        EXPECT_LE(run.FrameOfLine(2), 1);
    }
}

} // namespace

} // namespace velmora::test
