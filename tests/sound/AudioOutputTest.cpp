// The audio outputs: the headless one paced by engine frames, the SDL one on a device (SDL's dummy driver) or,
// without one, on the engine clock; recordings of both; conversion that does not depend on the output.
#include "SoundFixtures.h"

#include "platform/AudioConverter.h"
#include "platform/AudioFormat.h"
#include "platform/headless/HeadlessAudioOutput.h"
#include "platform/sdl2/SdlAudioOutput.h"
#include "sound/Mixer.h"
#include "sound/Wave.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace velmora::test {
namespace {

// A mixer with one voice looping a constant.
std::unique_ptr<CMixer> ConstantMixer(std::int16_t left, std::int16_t right) {
    // The voice loops a 100-frame buffer, so any number of rendered frames reads back as the same
    // two samples; Samples turns the little-endian bytes from Constant into the mixer's 16-bit
    // samples.
    auto mixer = std::make_unique<CMixer>();
    const int voice = mixer->Acquire();
    mixer->Start(voice, Samples(Constant(100, left, right)), CMixer::kLoop, 0, {});
    return mixer;
}

// The recorded samples; fails the test when the file is not the mix format.
std::string ReadRecording(const std::filesystem::path& path) {
    auto file = std::make_shared<CFile>();
    CWave wave;
    // Both Opens report failure by returning true, and the || skips opening the wave when the file
    // did not open.
    if (file->Open(path.string()) || wave.Open(file)) {
        ADD_FAILURE() << "no WAVE file at " << path;
        return {};
    }
    // 44100 Hz, 16-bit stereo is the mix format, so each recorded frame is 4 bytes.
    EXPECT_EQ(wave.GetSamplesPerSec(), 44100);
    EXPECT_EQ(wave.GetBitsPerSample(), 16);
    EXPECT_EQ(wave.GetChannels(), 2);
    return ReadPcm(wave);
}

TEST(AudioOutput, HeadlessFramesGiveOneSixtiethOfASecondEach) {
    CMixer mixer;
    CHeadlessAudioOutput output;
    std::string error;
    ASSERT_FALSE(output.Open(mixer, error));
    EXPECT_FALSE(output.HasDevice());
    output.Frame(1);
    // The first frame already gives a sixtieth of a second at 44100 Hz: 735 frames.
    EXPECT_EQ(output.FramesProduced(), 735u);
    for (int i = 1; i < 60; ++i)
        output.Frame(1 + i * 1000 / 60);
    // Each later call also adds 735, so sixty frames make exactly one second: 60 × 735 = 44100.
    EXPECT_EQ(output.FramesProduced(), 44100u);
    for (std::uint64_t frame = 0; frame < 120; ++frame)
        EXPECT_EQ(MixFramesOfEngineFrame(frame), 735u);
    // Rates that do not divide by 60 still add up to a second every 60 frames.
    std::size_t second = 0;
    for (std::uint64_t frame = 0; frame < 60; ++frame)
        second += MixFramesOfEngineFrame(frame, 22050);
    EXPECT_EQ(second, 22050u);
}

TEST(AudioOutput, HeadlessRecordingHoldsTheWholeRunTheSameEveryTime) {
    ScratchDir dir;
    std::string recordings[2];
    for (int run = 0; run < 2; ++run) {
        auto mixer = ConstantMixer(1200, -800);
        CMixer silent;
        CHeadlessAudioOutput output;
        std::string error;
        const auto path = dir / ("run" + std::to_string(run) + ".wav");
        // Recording starts before Open, and the second Open on the same output switches the mixer
        // without ending the file: 60 frames × 735 × 4 bytes, 10 silent frames, then 50 of the
        // constant.
        ASSERT_FALSE(output.Record(path.string(), error)) << error;
        // Ten silent frames first, then the sound.
        ASSERT_FALSE(output.Open(silent, error));
        for (int i = 0; i < 10; ++i)
            output.Frame(0);
        ASSERT_FALSE(output.Open(*mixer, error));
        for (int i = 0; i < 50; ++i)
            output.Frame(0);
        output.Close();
        // The raw bytes, header included, are kept so the two runs can be compared byte for byte.
        recordings[run] = ScratchDir::Read(path);
        const std::string pcm = ReadRecording(path);
        ASSERT_EQ(pcm.size(), 60u * 735 * 4);
        EXPECT_TRUE(SamePcm(pcm.substr(0, 10 * 735 * 4), std::string(10 * 735 * 4, '\0')));
        EXPECT_TRUE(SamePcm(pcm.substr(10 * 735 * 4), Constant(50 * 735, 1200, -800)));
    }
    EXPECT_EQ(recordings[0], recordings[1]);
}

TEST(AudioOutput, RecordingToAnUnwritablePathFails) {
    CHeadlessAudioOutput output;
    std::string error;
    // Record returns true on failure and leaves a message in error.
    EXPECT_TRUE(output.Record("/nonexistent-folder/x.wav", error));
    EXPECT_FALSE(error.empty());
}

TEST(AudioOutput, SdlDevicePullsTheMixerAndRecordsWhatItPlayed) {
    // SDL takes its driver from this variable when it opens audio; the dummy driver plays to no
    // hardware but still asks for samples.
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    ScratchDir dir;
    auto mixer = ConstantMixer(300, 600);
    CSdlAudioOutput output;
    std::string error;
    ASSERT_FALSE(output.Record((dir / "sdl.wav").string(), error)) << error;
    ASSERT_FALSE(output.Open(*mixer, error)) << error;
    EXPECT_TRUE(output.HasDevice());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The device pulls at its own pace, so the test polls until 8192 frames are produced or ten
    // seconds pass, calling Frame each round.
    while (output.FramesProduced() < 8192 && std::chrono::steady_clock::now() < deadline) {
        output.Frame(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    output.Close();
    const std::uint64_t produced = output.FramesProduced();
    EXPECT_GE(produced, 8192u);
    EXPECT_EQ(output.RecordingDropped(), 0u);
    const std::string pcm = ReadRecording(dir / "sdl.wav");
    // With nothing dropped, the file holds every produced frame at 4 bytes each.
    EXPECT_EQ(pcm.size(), produced * 4);
    EXPECT_TRUE(SamePcm(pcm, Constant(produced, 300, 600)));
}

TEST(AudioOutput, SdlWithoutADeviceKeepsTimeOnTheEngineClock) {
    // An unknown driver makes Open fail (true, with a message), but the output still counts and
    // records frames.
    ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
    ScratchDir dir;
    auto mixer = ConstantMixer(5, 5);
    CSdlAudioOutput output;
    std::string error;
    ASSERT_FALSE(output.Record((dir / "silent.wav").string(), error));
    EXPECT_TRUE(output.Open(*mixer, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(output.HasDevice());
    output.Frame(5000);
    // The first frame gives 735, as in the headless output; after that, frames follow engine time:
    // 5000 to 5500 is 500 ms, adding 22050, and 6000 adds another 22050.
    EXPECT_EQ(output.FramesProduced(), 735u);
    output.Frame(5500);
    EXPECT_EQ(output.FramesProduced(), 735u + 22050u);
    output.Frame(6000);
    EXPECT_EQ(output.FramesProduced(), 735u + 44100u);
    output.Close();
    // Even without a device, the recording holds the mix: 735 + 44100 frames of 5, 5.
    EXPECT_TRUE(SamePcm(ReadRecording(dir / "silent.wav"), Constant(735 + 44100, 5, 5)));
}

TEST(AudioOutput, ConversionDoesNotDependOnTheAudioDevice) {
    // Even when the environment asks SDL for another resampler.
    ScopedEnvironment mode("SDL_AUDIO_RESAMPLING_MODE", "best");
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    const std::string input = Bytes(Tone(30000, 1, 22050, 440));
    const auto convert = [&input] {
        std::string error;
        // A new converter is made on each call, so nothing from the first conversion carries into
        // the second.
        auto converter = CreateAudioConverter({22050, 1, 16}, kMixFormat, error);
        EXPECT_TRUE(converter) << error;
        if (!converter)
            return std::string();
        EXPECT_FALSE(converter->Put(input.data(), input.size()));
        // Flush pushes out what the converter still holds, so Available covers the whole input.
        EXPECT_FALSE(converter->Flush());
        std::string out(converter->Available(), '\0');
        // Get may return fewer bytes than Available, so the string is cut to what was read.
        out.resize(converter->Get(out.data(), out.size()));
        return out;
    };
    const std::string withoutDevice = convert();
    // 30000 mono frames at 22050 Hz become 60000 frames at 44100 Hz, each 4 bytes in 16-bit
    // stereo.
    EXPECT_EQ(withoutDevice.size(), 60000u * 4);
    CMixer mixer;
    CSdlAudioOutput output;
    std::string error;
    // The second conversion runs while a device is open; it must match the first.
    ASSERT_FALSE(output.Open(mixer, error)) << error;
    const std::string withDevice = convert();
    output.Close();
    EXPECT_TRUE(SamePcm(withDevice, withoutDevice));
}

} // namespace
} // namespace velmora::test
