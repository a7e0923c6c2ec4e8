// Decoding Ogg Vorbis through our file layer: same PCM as libvorbisfile alone, preloading, rewinding, damage.
#include "SoundFixtures.h"

#include "file/File.h"
#include "sound/Vorbis.h"
#include "sound/Wave.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// A plain file that counts its reads.
class CCountingFile : public CFile {
public:
    // Counts the read before handing it to the base class, so a test can compare the counter
    // before and after some steps to see whether the sound went back to its file.
    std::size_t Read(void* buffer, std::size_t length) override {
        ++reads;
        return CFile::Read(buffer, length);
    }
    // Never reset, but each call to the fixture's Open puts a new counting file in m_file, so
    // every opened sound starts from zero.
    int reads = 0;
};

class Vorbis : public ::testing::Test {
protected:
    // Opens `bytes` written as `name`; null on failure.
    std::shared_ptr<CVorbis> Open(const std::string& name, const std::string& bytes) {
        // The bytes stay in the scratch directory for the whole test, so ReferenceVorbisPcm can
        // later decode the same file at m_dir / name.
        const auto path = m_dir.Write(name, bytes);
        // The fixture holds this file as well as the sound, so tests can read its counter after
        // handing it to CVorbis.
        m_file = std::make_shared<CCountingFile>();
        // CFile::Open and CVorbis::Open both return true on failure, so a true result here becomes
        // a null sound.
        if (m_file->Open(path.string()))
            return nullptr;
        auto sound = std::make_shared<CVorbis>();
        if (sound->Open(m_file))
            return nullptr;
        return sound;
    }

    ScratchDir m_dir;
    std::shared_ptr<CCountingFile> m_file;
    // Long enough to span several Ogg pages.
    const std::vector<std::int16_t> m_tone = Tone(100000, 2, 22050, 330);
    const std::string m_ogg = MakeOgg(m_tone, 22050, 2);
};

TEST_F(Vorbis, DecodesWhatLibvorbisfileDecodes) {
    auto sound = Open("tone.ogg", m_ogg);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->GetSamplesPerSec(), 22050);
    EXPECT_EQ(sound->GetChannels(), 2);
    EXPECT_EQ(sound->GetBitsPerSample(), 16);
    // Length is in bytes, and each 16-bit value of m_tone is two bytes of PCM.
    EXPECT_EQ(sound->GetLength(), m_tone.size() * 2);
    const std::string pcm = ReadPcm(*sound, 5000);
    // The reference is libvorbisfile decoding the same file directly, so any difference comes from
    // the file layer under CVorbis.
    EXPECT_TRUE(SamePcm(pcm, ReferenceVorbisPcm(m_dir / "tone.ogg")));
    // The size must match exactly: the decoder may neither drop samples nor add padding at the
    // end.
    EXPECT_EQ(pcm.size(), m_tone.size() * 2);
}

TEST_F(Vorbis, RewindReparsesFromTheStart) {
    auto sound = Open("tone.ogg", m_ogg);
    ASSERT_TRUE(sound);
    const std::string whole = ReadPcm(*sound);
    // Rewinding after a read to the end must restart decoding from the first sample.
    sound->Rewind();
    std::string part(1000, '\0');
    // 1000 bytes is 250 whole stereo frames of 4 bytes each.
    ASSERT_EQ(sound->Read(part.data(), part.size()), 1000);
    EXPECT_TRUE(SamePcm(part, whole.substr(0, 1000)));
    // A second rewind, this time after only part of the stream was read, must again give the whole
    // stream.
    sound->Rewind();
    EXPECT_TRUE(SamePcm(ReadPcm(*sound), whole));
}

TEST_F(Vorbis, PreloadedSoundNoLongerReadsItsFile) {
    auto sound = Open("tone.ogg", m_ogg);
    ASSERT_TRUE(sound);
    const std::string whole = ReadPcm(*sound);
    sound->Rewind();
    sound->Preload();
    // The snapshot is taken after Preload, so reads made by Preload itself are not counted, and
    // every later read, even after Rewind, must be served from memory.
    const int readsAfterPreload = m_file->reads;
    EXPECT_TRUE(SamePcm(ReadPcm(*sound), whole));
    sound->Rewind();
    // Reading the preloaded data again with a different argument to ReadPcm must still give the
    // same bytes.
    EXPECT_TRUE(SamePcm(ReadPcm(*sound, 772), whole));
    EXPECT_EQ(m_file->reads, readsAfterPreload);
}

TEST_F(Vorbis, ZeroBytesReadNothingAndAnUnopenedSoundReportsFailure) {
    auto sound = Open("tone.ogg", m_ogg);
    ASSERT_TRUE(sound);
    char byte;
    // A zero-length read gives 0, not the -1 that an unopened sound reports below.
    EXPECT_EQ(sound->Read(&byte, 0), 0);
    CVorbis unopened;
    EXPECT_EQ(unopened.Read(&byte, 1), -1);
    // Open returns true for failure, so a null file is refused.
    EXPECT_TRUE(unopened.Open(nullptr));
}

TEST_F(Vorbis, DamagedStreamsAreRefusedOrEndEarlyWithoutCrashing) {
    // Damages the middle of the file while leaving its start intact. For a 9000-byte file, bytes
    // 3000, 3007, 3014 and so on up to 4497 are XORed with 0x5A.
    std::string scrambled = m_ogg;
    for (std::size_t i = scrambled.size() / 3; i < scrambled.size() / 2; i += 7)
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5A);
    const struct {
        const char* what;
        std::string bytes;
        bool opens;
    } cases[] = {
        {"empty", "", false},
        {"not Ogg", std::string(4000, 'x'), false},
        {"headers only", m_ogg.substr(0, 200), false},
        {"cut in the middle", m_ogg.substr(0, m_ogg.size() / 2), true},
        {"bytes flipped in the middle", scrambled, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto sound = Open("damaged.ogg", c.bytes);
        // ASSERT stops the whole test on the first case that opens when it should not, or fails to
        // open when it should.
        ASSERT_EQ(sound != nullptr, c.opens);
        if (!sound)
            continue;
        const std::string pcm = ReadPcm(*sound);
        // A damaged stream may end early but must never give more than the tone holds.
        EXPECT_LE(pcm.size(), m_tone.size() * 2);
        // Stereo 16-bit frames are 4 bytes, so a stream that ends early must still stop on a frame
        // boundary.
        EXPECT_EQ(pcm.size() % 4, 0u);
    }
}

TEST_F(Vorbis, ChainedStreamEndsWhereItsFormatChanges) {
    // A mono 8000 Hz tone, whose format differs from the 22050 Hz stereo stream in front of it.
    const std::vector<std::int16_t> mono = Tone(3000, 1, 8000, 200);
    // Two logical streams one after the other: Ogg allows it, this engine plays only the first format.
    auto sound = Open("chain.ogg", m_ogg + MakeOgg(mono, 8000, 1, 2));
    ASSERT_TRUE(sound);
    // Only the first stream's bytes come out; decoding stops where the format changes.
    EXPECT_EQ(ReadPcm(*sound).size(), m_tone.size() * 2);
}

// The files written by other programs, where they lie.
TEST(SharedSoundFiles, DecodeToTheirLengthRateAndChannels) {
    const struct {
        const char* name;
        int rate, channels, bits;
        double seconds;
    } cases[] = {
        {"pcm16-stereo-44100.wav", 44100, 2, 16, 1.5},      {"pcm8-mono-11025.wav", 11025, 1, 8, 1.0},
        {"pcm16-mono-22050.wav", 22050, 1, 16, 0.75},       {"pcm16-stereo-48000-listchunk.wav", 48000, 2, 16, 0.5},
        {"vorbis-mono-22050.ogg", 22050, 1, 16, 2.0},       {"vorbis-stereo-44100.ogg", 44100, 2, 16, 3.0},
        {"vorbis-mono-32000-noise.ogg", 32000, 1, 16, 0.3},
    };
    // The shared data folder is optional, and the test skips instead of failing when it is absent.
    const auto folder = SharedTestData("sounds");
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << folder << " is absent";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder / c.name).string();
        auto file = std::make_shared<CFile>();
        // The file must exist and open; CFile::Open returns true on failure.
        ASSERT_FALSE(file->Open(path));
        // The decoder is chosen by file extension, so CVorbis handles the .ogg files and CWave the
        // others.
        const bool vorbis = std::string(c.name).ends_with(".ogg");
        std::shared_ptr<ISound> sound;
        if (vorbis)
            sound = std::make_shared<CVorbis>();
        else
            sound = std::make_shared<CWave>();
        ASSERT_FALSE(sound->Open(file));
        EXPECT_EQ(sound->GetSamplesPerSec(), c.rate);
        EXPECT_EQ(sound->GetChannels(), c.channels);
        EXPECT_EQ(sound->GetBitsPerSample(), c.bits);
        // Bytes per frame: 2 channels × 16 bits / 8 = 4 for stereo 16-bit, and 1 × 8 / 8 = 1 for
        // 8-bit mono.
        const auto frameBytes = static_cast<std::uint64_t>(c.channels * c.bits / 8);
        // GetLength is in bytes, so dividing by frameBytes gives frames, which are compared with
        // seconds × rate.
        const auto frames = static_cast<std::int64_t>(sound->GetLength() / frameBytes);
        // The writer's sources end within a frame or two of the nominal duration.
        EXPECT_NEAR(frames, static_cast<std::int64_t>(c.seconds * c.rate), 2);
        EXPECT_EQ(sound->GetLength() % frameBytes, 0u);
        const std::string pcm = ReadPcm(*sound);
        // Decoding must deliver exactly as many bytes as GetLength reported beforehand.
        EXPECT_EQ(pcm.size(), sound->GetLength());
        if (vorbis) {
            // Only the Vorbis files have an independent decoder to compare against.
            EXPECT_TRUE(SamePcm(pcm, ReferenceVorbisPcm(path)));
        }
    }
}

} // namespace
} // namespace velmora::test
