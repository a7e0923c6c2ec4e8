// Whole headless runs of the velmora executable heard through -soundout: fades, cross-fades, pans, the volume
// variables, wait se=, the finish handler and bad sound files, measured on the WAVE file the run wrote.
#include "SoundFixtures.h"

#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::test {

namespace {

constexpr const char* kSmallGame = "[WINDOWS]\nWIDTH=64\nHEIGHT=48\nCHARSET=UTF-8\n";
constexpr int kRate = 44100;
// Samples the headless output produces per engine frame (1/60 s).
constexpr long kFrame = kRate / 60;
// The level of the test sounds: a constant, so the output's level is the gain the mixer applied.
constexpr int kLevel = 20000;
constexpr const char* kNotFound = "指定されたファイルは見つからないか、非対応形式です。";

// What a run wrote: the stereo samples of its -soundout file and its log.
struct CHeard {
    int status = -1;
    std::vector<std::int16_t> left, right;
    std::string log;
    bool wave = false; // the file was a 44100 Hz, 16-bit stereo PCM WAVE

    long Size() const { return static_cast<long>(left.size()); }
    // The mean absolute level of a channel over [from, to).
    static double Mean(const std::vector<std::int16_t>& channel, long from, long to) {
        double sum = 0;
        for (long i = from; i < to; ++i)
            sum += std::abs(channel[static_cast<std::size_t>(i)]);
        return to > from ? sum / static_cast<double>(to - from) : 0;
    }
    // The first sample from `from` whose absolute value reaches `level`, or -1.
    static long FirstReaching(const std::vector<std::int16_t>& channel, int level, long from = 0) {
        for (long i = from; i < static_cast<long>(channel.size()); ++i)
            if (std::abs(channel[static_cast<std::size_t>(i)]) >= level)
                return i;
        return -1;
    }
    // One past the last sample whose absolute value reaches `level`, or 0.
    static long EndOf(const std::vector<std::int16_t>& channel, int level) {
        for (long i = static_cast<long>(channel.size()); i > 0; --i)
            if (std::abs(channel[static_cast<std::size_t>(i - 1)]) >= level)
                return i;
        return 0;
    }
};

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint8_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads the canonical WAVE the recorder writes: "fmt " then "data".
void ReadWave(const std::string& bytes, CHeard& outHeard) {
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return;
    std::size_t at = 12;
    bool format = false;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = Le32(bytes, at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
            format = Le32(bytes, body) == (1u | 2u << 16) && Le32(bytes, body + 4) == kRate &&
                     (Le32(bytes, body + 12) >> 16) == 16;
        } else if (id == "data" && format) {
            const std::vector<std::int16_t> samples = Samples(bytes.substr(body, std::min(size, bytes.size() - body)));
            for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
                outHeard.left.push_back(samples[i]);
                outHeard.right.push_back(samples[i + 1]);
            }
            outHeard.wave = true;
            return;
        }
        at = body + size + (size & 1);
    }
}

// Constant-level mono sounds of 16-bit PCM at the mix rate.
std::string Dc(std::size_t frames, std::int16_t level = kLevel) {
    return MakeWave(1, kRate, 16, Bytes(std::vector<std::int16_t>(frames, level)));
}

class SoundRun : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir.Write("system.ini", kSmallGame);
        // Ten seconds: longer than any run here, so "dc" plays throughout.
        m_dir.Write("dc.wav", Dc(kRate * 10));
        // A quarter of a second less a little, ending inside a frame.
        m_dir.Write("short.wav", Dc(10000));
        m_dir.Write("quiet.wav", Dc(1000, 0));
    }

    CHeard Run(const std::string& script, int frames) {
        m_dir.Write("main.iet", script);
        const auto out = m_dir / "out.wav";
        const auto log = m_dir / "run.log";
        std::filesystem::remove(out);
        CHeard heard;
        heard.status =
            RunVelmora({m_dir.Path().string(), "-headless", "-clock", "fixed", "-frames", std::to_string(frames),
                        "-soundout", out.string(), "-log", log.string(), "-debugmode", "1", "-debuglevel", "1"});
        ReadWave(ReadAll(out), heard);
        heard.log = ReadAll(log);
        return heard;
    }

    ScratchDir m_dir;
};

TEST_F(SoundRun, TheFileCoversEveryFrameOfTheRunSilenceIncluded) {
    const CHeard heard = Run("[wait time=100000]\n", 90);
    ASSERT_EQ(heard.status, 0);
    ASSERT_TRUE(heard.wave);
    EXPECT_EQ(heard.Size(), 90 * kFrame);
    EXPECT_EQ(CHeard::FirstReaching(heard.left, 1), -1);
    EXPECT_EQ(CHeard::FirstReaching(heard.right, 1), -1);
}

TEST_F(SoundRun, TheSameRunGivesTheSameSamples) {
    const std::string script = "[splay file=dc time=700]\n[wait time=300]\n"
                               "[seplay id=a file=short pan=-400]\n[wait time=100000]\n";
    const CHeard first = Run(script, 60);
    const CHeard second = Run(script, 60);
    ASSERT_TRUE(first.wave);
    EXPECT_GT(CHeard::Mean(first.left, 0, first.Size()), 0);
    EXPECT_TRUE(first.left == second.left && first.right == second.right);
}

TEST_F(SoundRun, AMusicFadeInReachesHalfLevelHalfwayAndFullLevelAtItsEnd) {
    const CHeard heard = Run("[splay file=dc time=1000]\n[wait time=100000]\n", 90);
    ASSERT_TRUE(heard.wave);
    // The fade is linear in amplitude, starts with the frame after the tag and sets the gain once per frame: frame k
    // plays at the fade's value for the clock of frame k, counted from the clock of frame 1.
    const auto clock = [](long frame) { return 1 + frame * 1000 / 60; };
    for (long frame : {1L, 15L, 31L, 45L, 59L}) {
        const double expected = kLevel * std::min(1.0, (clock(frame) - clock(1)) / 1000.0);
        EXPECT_NEAR(CHeard::Mean(heard.left, frame * kFrame, (frame + 1) * kFrame), expected, kLevel / 200.0)
            << "frame " << frame;
    }
    EXPECT_NEAR(CHeard::FirstReaching(heard.left, kLevel / 2), kRate / 2, 2 * kFrame);
    // After one second and one frame the music plays at full level, in both channels alike.
    EXPECT_NEAR(CHeard::Mean(heard.left, kRate + kFrame, 90 * kFrame), kLevel, 2);
    EXPECT_EQ(heard.left, heard.right);
    EXPECT_LT(CHeard::Mean(heard.left, 0, kFrame), kLevel / 50.0);
}

TEST_F(SoundRun, ACrossFadeOverlapsBothTracksForItsTime) {
    // The old track is heard on the left only, the new one on the right only.
    const CHeard heard = Run("[splay file=dc pan=-1000]\n[wait time=500]\n"
                             "[sxfade file=dc pan=1000 time=1000]\n[wait time=100000]\n",
                             150);
    ASSERT_TRUE(heard.wave);
    EXPECT_EQ(CHeard::FirstReaching(heard.right, 1), CHeard::FirstReaching(heard.right, 1, kRate / 2));
    const long rightFrom = CHeard::FirstReaching(heard.right, 100);
    const long leftEnd = CHeard::EndOf(heard.left, 100);
    // The tag runs when the wait ends, the fade-in's first step a frame later.
    EXPECT_GE(rightFrom, kRate / 2);
    EXPECT_LE(rightFrom, kRate / 2 + 4 * kFrame);
    // Both are heard together for the fade's second.
    EXPECT_NEAR(leftEnd - rightFrom, kRate, 3 * kFrame);
    // Halfway the two meet at half level.
    const long middle = kRate / 2 + kRate / 2;
    EXPECT_NEAR(CHeard::Mean(heard.left, middle - kFrame, middle + kFrame), kLevel / 2, kLevel / 20.0);
    EXPECT_NEAR(CHeard::Mean(heard.right, middle - kFrame, middle + kFrame), kLevel / 2, kLevel / 20.0);
    // The new track stays; the old one is gone.
    EXPECT_NEAR(CHeard::Mean(heard.right, 2 * kRate, 150 * kFrame), kLevel, 2);
    EXPECT_EQ(CHeard::Mean(heard.left, 2 * kRate, 150 * kFrame), 0);
}

TEST_F(SoundRun, SepanMovesAnEffectBetweenTheChannels) {
    const CHeard heard = Run("[seplay id=s file=dc loop=1]\n[wait time=500]\n[sepan id=s pan=-1000]\n"
                             "[wait time=500]\n[sepan id=s pan=1000 time=500]\n[wait time=100000]\n",
                             150);
    ASSERT_TRUE(heard.wave);
    const auto both = [&heard](long from, long to) {
        return std::make_pair(CHeard::Mean(heard.left, from, to), CHeard::Mean(heard.right, from, to));
    };
    // Centred: equal and full.
    const auto centred = both(kFrame, kRate / 2 - kFrame);
    EXPECT_NEAR(centred.first, kLevel, 2);
    EXPECT_NEAR(centred.second, kLevel, 2);
    // Full left at once.
    const auto left = both(kRate / 2 + kFrame, kRate - kFrame);
    EXPECT_NEAR(left.first, kLevel, 2);
    EXPECT_EQ(left.second, 0);
    // Halfway through the timed pan to the right both sides are heard; at its end only the right.
    const auto moving = both(kRate + kRate / 4 - kFrame, kRate + kRate / 4 + kFrame);
    EXPECT_GT(moving.first, kLevel / 10.0);
    EXPECT_GT(moving.second, kLevel / 10.0);
    const auto right = both(kRate * 2, 150 * kFrame);
    EXPECT_EQ(right.first, 0);
    EXPECT_NEAR(right.second, kLevel, 2);
}

TEST_F(SoundRun, VolumeVariablesScaleTheSoundsEachFrame) {
    struct CCase {
        const char* script;
        double level; // of the effect or music, relative to the file
    };
    const CCase cases[] = {
        {"[splay file=dc]\n", 1.0},
        // 0.5 x 0.5: -1204 hundredths of a decibel, a quarter.
        {"[var name=s.bgmvol data=500]\n[splay file=dc gain=500]\n", 0.25},
        {"[var name=s.sevol data=500]\n[seplay id=a file=dc]\n", 0.5},
        {"[var name=s.segain.a data=250]\n[seplay id=a file=dc]\n", 0.25},
        {"[seplay id=a file=dc]\n[var name=s.segain.a data=500]\n", 0.5},
        {"[var name=s.segain.b data=250]\n[seplay id=a file=dc]\n", 1.0},
        {"[splay file=dc]\n[var name=s.bgmvol data=0]\n", 0.0},
    };
    for (const CCase& c : cases) {
        const CHeard heard = Run(std::string(c.script) + "[wait time=100000]\n", 20);
        ASSERT_TRUE(heard.wave) << c.script;
        // The first frames may still carry the values from before a variable changed.
        EXPECT_NEAR(CHeard::Mean(heard.left, 2 * kFrame, 20 * kFrame), kLevel * c.level, kLevel / 500.0) << c.script;
    }
}

TEST_F(SoundRun, WaitSeEndsWithinAFrameOfTheEffectsEnd) {
    const CHeard heard = Run("[seplay id=a file=short pan=-1000]\n[wait se=a]\n"
                             "[seplay id=b file=short pan=1000]\n[wait time=100000]\n",
                             60);
    ASSERT_TRUE(heard.wave);
    const long end = CHeard::EndOf(heard.left, 1);
    const long next = CHeard::FirstReaching(heard.right, 1);
    EXPECT_EQ(end, 10000);
    EXPECT_GE(next, end);
    EXPECT_LE(next - end, kFrame);
}

TEST_F(SoundRun, TheFinishHandlerRunsOnceWhenTheEffectEndsByItself) {
    // A looping effect never finishes by itself, so its handler never runs.
    const CHeard heard = Run("[seplay id=a file=short pan=-1000]\n[setonsoundfinish id=a label=done]\n"
                             "[seplay id=loop file=quiet loop=1]\n[setonsoundfinish id=loop label=done]\n"
                             "[wait time=100000]\n*done\n[debugprint data=finished]\n"
                             "[seplay id=b file=short pan=1000]\n[wait time=100000]\n",
                             90);
    ASSERT_TRUE(heard.wave);
    std::size_t count = 0;
    for (std::size_t at = heard.log.find("finished"); at != std::string::npos; at = heard.log.find("finished", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << heard.log;
    // The handler's effect starts right after the first one ended.
    EXPECT_EQ(CHeard::EndOf(heard.left, 1), 10000);
    const long handled = CHeard::FirstReaching(heard.right, 1);
    EXPECT_GE(handled, 10000);
    EXPECT_LE(handled, 10000 + kFrame);
}

TEST_F(SoundRun, ABadSoundFileIsReportedAndTheScriptPlaysOn) {
    m_dir.Write("garbage.wav", "RIFF\x10\0\0\0WAVEjunkjunkjunk");
    m_dir.Write("cut.wav", Dc(1000).substr(0, 30));
    m_dir.Write("text.ogg", "OggS but not really a sound");
    for (const char* file : {"missing", "garbage", "cut", "text"}) {
        const CHeard heard = Run(std::string("[splay file=") + file + "]\n[seplay id=x file=" + file +
                                     "]\n[seplay id=a file=dc]\n" + "[debugprint data=after]\n[wait time=100000]\n",
                                 30);
        EXPECT_EQ(heard.status, 0) << file;
        ASSERT_TRUE(heard.wave) << file;
        EXPECT_NE(heard.log.find(kNotFound), std::string::npos) << file << "\n" << heard.log;
        EXPECT_NE(heard.log.find("after"), std::string::npos) << file;
        EXPECT_NEAR(CHeard::Mean(heard.left, kFrame, 30 * kFrame), kLevel, 2) << file;
    }
}

TEST_F(SoundRun, InAWindowTheDeviceOpensWithTheFirstSoundAndTheRunIsHeard) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (the test suite runs under xvfb-run)";
    struct CCase {
        const char* driver;
        bool plays;
        bool deviceMissing; // the log says there is no sound device
    };
    const CCase cases[] = {
        {"dummy", true, false},
        {"no-such-driver", true, true},
        // Nothing plays, so the device is never asked for and its absence never mentioned.
        {"no-such-driver", false, false},
    };
    for (const CCase& c : cases) {
        const std::string label = std::string(c.driver) + (c.plays ? " playing" : " silent");
        m_dir.Write("main.iet", std::string("[wait time=200]\n") + (c.plays ? "[seplay id=a file=dc]\n" : "") +
                                    "[wait time=600]\n[exit]\n");
        const auto out = m_dir / "out.wav";
        const auto log = m_dir / "run.log";
        std::filesystem::remove(out);
        const CProcessRun run =
            RunShellCommand("ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=" + std::string(c.driver) + " timeout 60 " +
                            Quote(BinaryRoot() / "velmora") + " " + Quote(m_dir.Path()) + " -soundout " + Quote(out) +
                            " -log " + Quote(log) + " -debugmode 1 -debuglevel 1 2>&1");
        EXPECT_EQ(run.status, 0) << label << run.out;
        CHeard heard;
        ReadWave(ReadAll(out), heard);
        heard.log = ReadAll(log);
        ASSERT_TRUE(heard.wave) << label;
        EXPECT_EQ(heard.log.find("no sound device") != std::string::npos, c.deviceMissing) << label << heard.log;
        // How much is recorded follows the device's pace and the window's frames; what matters is that the effect
        // is in it, at its level, when it played.
        EXPECT_GT(heard.Size(), 0) << label;
        EXPECT_EQ(CHeard::FirstReaching(heard.left, kLevel - 2) >= 0, c.plays) << label;
    }
}

TEST_F(SoundRun, AnUnwritableSoundFileEndsTheRunBeforeItStarts) {
    m_dir.Write("main.iet", "[wait time=100000]\n");
    EXPECT_EQ(RunVelmora({m_dir.Path().string(), "-headless", "-clock", "fixed", "-frames", "5", "-soundout",
                          (m_dir / "no" / "such" / "dir" / "out.wav").string()}),
              1);
}

} // namespace

} // namespace velmora::test
