// Reading RIFF WAVE files: the header walk, what is refused, reading and rewinding, intro and loop parts.
#include "SoundFixtures.h"

#include "file/File.h"
#include "sound/Wave.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Built from a stereo tone, so its length is a whole number of 4-byte frames.
const std::string kPcm16 = Bytes(Tone(100, 2, 22050, 440));
// 77 bytes is an odd size, which is still whole frames for 8-bit mono, where a frame is one byte;
// the value 0x90 checks that unsigned 8-bit samples pass through unchanged.
const std::string kPcm8(77, '\x90');

// True on failure.
bool OpenWave(const ScratchDir& dir, const std::string& name, const std::string& bytes, CWave& out) {
    // Each call overwrites any earlier file with the same name, so one directory can serve a whole
    // loop of cases.
    dir.Write(name, bytes);
    auto file = std::make_shared<CFile>();
    if (file->Open((dir / name).string()))
        return true;
    return out.Open(file);
}

// Besides the format fields, pcm is both the exact bytes expected from reading and, through its
// size, the expected GetLength.
struct CAcceptedCase {
    const char* what;
    std::string bytes;
    int rate, bits, channels;
    std::string pcm;
};

TEST(Wave, AcceptedLayoutsDecodeTheirPcm) {
    // RIFF pads odd-sized chunks with one byte; the cases below walk such a chunk both with and
    // without that pad.
    const std::string odd = "abc"; // a chunk body of odd size
    // In the oversized-data case, the data header claims more bytes than follow, and the 2 extra
    // bytes "xy" are half a 4-byte stereo frame, so only kPcm16 remains. The same rule drops the
    // single byte "z" in the last case.
    const CAcceptedCase cases[] = {
        {"16-bit stereo", MakeWave(2, 22050, 16, kPcm16), 22050, 16, 2, kPcm16},
        {"8-bit mono passes unsigned bytes", MakeWave(1, 11025, 8, kPcm8), 11025, 8, 1, kPcm8},
        {"any rate", MakeWave(1, 7, 8, kPcm8), 7, 8, 1, kPcm8},
        {"LIST before fmt, fact before data",
         CWaveBuilder().Chunk("LIST", "INFOxxxx").Format(2, 22050, 16).Chunk("fact", "1234").Data(kPcm16).Build(),
         22050, 16, 2, kPcm16},
        {"LIST between fmt and data", CWaveBuilder().Format(2, 48000, 16).Chunk("LIST", "info").Data(kPcm16).Build(),
         48000, 16, 2, kPcm16},
        {"odd chunk walked without a pad byte",
         CWaveBuilder().Chunk("junk", odd).Format(1, 8000, 8).Data(kPcm8).Build(), 8000, 8, 1, kPcm8},
        {"odd chunk followed by a RIFF pad byte",
         CWaveBuilder().Chunk("junk", odd, true).Format(1, 8000, 8).Data(kPcm8).Build(), 8000, 8, 1, kPcm8},
        {"odd chunk between fmt and data, padded",
         CWaveBuilder().Format(2, 22050, 16).Chunk("note", odd, true).Data(kPcm16).Build(), 22050, 16, 2, kPcm16},
        {"format chunk longer than 16 bytes",
         CWaveBuilder()
             .Chunk("fmt ", std::string("\x01\x00\x01\x00\x40\x1f\x00\x00\x40\x1f\x00\x00\x01\x00\x08\x00\x00\x00", 18))
             .Data(kPcm8)
             .Build(),
         8000, 8, 1, kPcm8},
        {"data claiming more than the file holds is cut to whole frames",
         CWaveBuilder().Format(2, 22050, 16).Build() + "data" + std::string("\x00\x10\x00\x00", 4) + kPcm16 + "xy",
         22050, 16, 2, kPcm16},
        {"data of odd size is cut to whole frames", MakeWave(2, 22050, 16, kPcm16 + "z"), 22050, 16, 2, kPcm16},
    };
    // One directory for all cases, since OpenWave rewrites sound.wav each time.
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CWave wave;
        ASSERT_FALSE(OpenWave(dir, "sound.wav", c.bytes, wave));
        EXPECT_EQ(wave.GetSamplesPerSec(), c.rate);
        EXPECT_EQ(wave.GetBitsPerSample(), c.bits);
        EXPECT_EQ(wave.GetChannels(), c.channels);
        EXPECT_EQ(wave.GetLength(), c.pcm.size());
        // None of these files has a second part to loop, so the loop length stays zero.
        EXPECT_EQ(wave.GetLoopPartLength(), 0u);
        EXPECT_TRUE(SamePcm(ReadPcm(wave, 64), c.pcm));
    }
}

// Stereo 16-bit sound at 8000 Hz would have a byte rate of 2 × 8000 × 2 = 32000 and a block align
// of 4; the inconsistent cases give 1234 and 2.
TEST(Wave, RefusesWhatIsNotPlainPcm) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"not RIFF", "RIFX" + MakeWave(1, 8000, 8, kPcm8).substr(4)},
        {"not WAVE", MakeWave(1, 8000, 8, kPcm8).replace(8, 4, "AVI ")},
        {"float samples (tag 3)", CWaveBuilder().Format(1, 8000, 32, 3).Data("abcd").Build()},
        {"six channels", CWaveBuilder().Format(6, 8000, 16).Data(kPcm16).Build()},
        {"no channels", CWaveBuilder().Format(0, 8000, 16).Data(kPcm16).Build()},
        {"24-bit samples", CWaveBuilder().Format(2, 8000, 24).Data(kPcm16).Build()},
        {"byte rate inconsistent", CWaveBuilder().Format(2, 8000, 16, 1, 1234).Data(kPcm16).Build()},
        {"block align inconsistent", CWaveBuilder().Format(2, 8000, 16, 1, -1, 2).Data(kPcm16).Build()},
        {"no data chunk", CWaveBuilder().Format(1, 8000, 8).Chunk("LIST", "x").Build()},
        {"no format chunk", CWaveBuilder().Data(kPcm8).Build()},
        {"data before the format chunk", CWaveBuilder().Data(kPcm8).Format(1, 8000, 8).Build()},
        {"format chunk cut short", CWaveBuilder().Format(1, 8000, 8).Build().substr(0, 30)},
        {"chunk size running past the end", CWaveBuilder().Chunk("LIST", "abc").Build().substr(0, 18) + "\xff\xff"},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CWave wave;
        // True means refused, whether the file failed to open or the wave did.
        EXPECT_TRUE(OpenWave(dir, "bad.wav", c.bytes, wave));
        char buffer[16];
        // A refused wave reads 0 bytes, whereas an unopened CVorbis reports -1.
        EXPECT_EQ(wave.Read(buffer, sizeof buffer), 0);
    }
}

TEST(Wave, RewindStartsOverFromTheData) {
    ScratchDir dir;
    CWave wave;
    // The LIST chunk is placed after the data, to check that reading stops at the end of the data
    // chunk.
    ASSERT_FALSE(
        OpenWave(dir, "a.wav", CWaveBuilder().Format(2, 22050, 16).Data(kPcm16).Chunk("LIST", "tail").Build(), wave));
    std::string head(40, '\0');
    // 40 bytes is ten stereo 16-bit frames.
    ASSERT_EQ(wave.Read(head.data(), head.size()), 40);
    EXPECT_EQ(head, kPcm16.substr(0, 40));
    wave.Rewind();
    EXPECT_TRUE(SamePcm(ReadPcm(wave), kPcm16));
    // The chunk after the data is never read as sound.
    char more[8];
    // Once the data chunk is used up, reads give nothing, even though the file holds more bytes.
    EXPECT_EQ(wave.Read(more, sizeof more), 0);
}

TEST(Wave, IntroFlowsIntoItsLoopPartAndRewindsToTheLoop) {
    ScratchDir dir;
    const std::string intro = Bytes(Tone(300, 1, 8000, 300));
    const std::string loop = Bytes(Tone(200, 1, 8000, 500));
    // The loop part is written before the intro is opened, so that opening theme_a.wav can find
    // theme_b.wav beside it.
    dir.Write("bgm/theme_b.wav", MakeWave(1, 8000, 16, loop));
    CWave wave;
    ASSERT_FALSE(OpenWave(dir, "bgm/theme_a.wav", MakeWave(1, 8000, 16, intro), wave));
    // GetLength counts only the intro, and the loop part's length is reported separately.
    EXPECT_EQ(wave.GetLength(), intro.size());
    EXPECT_EQ(wave.GetLoopPartLength(), loop.size());

    // One read crosses from the intro into the loop part.
    std::string first(intro.size() + 100, '\0');
    // A read asking for the intro plus 100 bytes gets all of them in one call.
    ASSERT_EQ(wave.Read(first.data(), first.size()), static_cast<std::int64_t>(first.size()));
    EXPECT_TRUE(SamePcm(first, intro + loop.substr(0, 100)));
    // Reading carries on through the rest of the loop part.
    EXPECT_TRUE(SamePcm(ReadPcm(wave), loop.substr(100)));
    wave.Rewind();
    // Rewind goes back to the start of the loop part, not to the intro, so the intro plays only
    // once.
    EXPECT_TRUE(SamePcm(ReadPcm(wave), loop));
}

TEST(Wave, MissingOrBadLoopPartLeavesTheIntroAlone) {
    ScratchDir dir;
    const std::string intro = Bytes(Tone(50, 1, 8000, 300));
    CWave alone;
    // There is no x_b.wav in this folder, so the intro opens alone.
    ASSERT_FALSE(OpenWave(dir, "one/x_a.wav", MakeWave(1, 8000, 16, intro), alone));
    EXPECT_EQ(alone.GetLoopPartLength(), 0u);

    // A partner file exists but is not a wave; opening the intro must still succeed and simply
    // ignore it.
    dir.Write("two/x_b.wav", "not a wave at all");
    CWave bad;
    ASSERT_FALSE(OpenWave(dir, "two/x_a.wav", MakeWave(1, 8000, 16, intro), bad));
    EXPECT_EQ(bad.GetLoopPartLength(), 0u);
    EXPECT_TRUE(SamePcm(ReadPcm(bad), intro));
    bad.Rewind();
    // With no loop part, Rewind returns to the start of the intro.
    EXPECT_TRUE(SamePcm(ReadPcm(bad), intro));
}

} // namespace
} // namespace velmora::test
