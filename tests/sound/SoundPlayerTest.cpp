// Sound players on a mixer: static and streamed playback, the end countdown, loop parts, conversion, volume and
// pan, failures, and the finish callback.
#include "SoundFixtures.h"

#include "platform/AudioFormat.h"
#include "sound/Mixer.h"
#include "sound/SoundLaws.h"
#include "sound/SoundPlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace velmora::test {
namespace {

class SoundPlayer : public ::testing::Test {
protected:
    // Each player reads the fixture's m_now as its clock and counts finishes in m_finished, so
    // tests set the time and see every callback.
    std::shared_ptr<CSoundPlayer> MakePlayer() {
        auto player = std::make_shared<CSoundPlayer>(m_mixer, [this] { return m_now; });
        player->SetFinishCallback([this] { ++m_finished; });
        return player;
    }
    // One engine frame: players update, then the output takes the frame's samples.
    std::vector<std::int16_t> Frame(const std::vector<std::shared_ptr<CSoundPlayer>>& players,
                                    std::size_t frames = 735) {
        for (const auto& player : players)
            player->Update();
        std::vector<std::int16_t> out(frames * 2);
        m_mixer->Render(out.data(), frames);
        // The clock advances a flat 16 ms per frame while the mix advances 735 frames.
        m_now += 16;
        return out;
    }

    std::shared_ptr<CMixer> m_mixer = std::make_shared<CMixer>();
    std::uint32_t m_now = 1000;
    int m_finished = 0;
};

// Offsets and lengths count stereo frames, so each is doubled to index the interleaved samples.
std::vector<std::int16_t> Slice(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t frames) {
    return {samples.begin() + from * 2, samples.begin() + (from + frames) * 2};
}

// The 1000 frames fill the first 735-frame block and 265 frames of the second, and the rest is
// silence. The player still reports playing at that point. The third frame's Update sees the end,
// stops the player and fires the callback once, and it never fires again on later frames.
TEST_F(SoundPlayer, StaticSoundInTheMixFormatPlaysBitExactThenFinishesOnce) {
    const auto tone = Tone(1000, 2, 44100, 440);
    auto player = MakePlayer();
    ASSERT_FALSE(player->Open(std::make_shared<CPcmSound>(Bytes(tone), 44100, 2), true));
    ASSERT_FALSE(player->Play(false));
    EXPECT_EQ(player->GetState(), ISoundPlayer::kPlayingOnce);
    std::vector<std::int16_t> out = Frame({player});
    EXPECT_EQ(out, Slice(tone, 0, 735));
    out = Frame({player});
    EXPECT_EQ(Slice(out, 0, 265), Slice(tone, 735, 265));
    EXPECT_EQ(Slice(out, 265, 470), std::vector<std::int16_t>(940, 0));
    EXPECT_EQ(player->GetState(), ISoundPlayer::kPlayingOnce);
    EXPECT_EQ(m_finished, 0);
    Frame({player});
    EXPECT_EQ(player->GetState(), ISoundPlayer::kStopped);
    EXPECT_EQ(m_finished, 1);
    for (int i = 0; i < 5; ++i)
        Frame({player});
    EXPECT_EQ(m_finished, 1);
}

TEST_F(SoundPlayer, StreamedOnceSoundStopsWhenTheHalfAfterItsLastDataBegins) {
    // 1.5 s: the first half holds one second, the second half the rest and silence.
    auto player = MakePlayer();
    ASSERT_FALSE(player->Open(std::make_shared<CPcmSound>(Constant(66150, 700, -700), 44100, 2), false));
    ASSERT_FALSE(player->Play(false));
    int frames = 0;
    std::vector<std::int16_t> all;
    while (player->GetState() != ISoundPlayer::kStopped && frames < 1000) {
        const auto out = Frame({player});
        all.insert(all.end(), out.begin(), out.end());
        ++frames;
    }
    // The player notices at the first update after the output entered the third half (two seconds).
    EXPECT_EQ(frames, 121);
    EXPECT_EQ(m_finished, 1);
    EXPECT_EQ(Slice(all, 0, 66150), Samples(Constant(66150, 700, -700)));
    // 120 frames of 735 are 88200 frames, two seconds. Everything after the 1.5 s of data up to
    // that point is silence.
    EXPECT_EQ(Slice(all, 66150, 88200 - 66150), std::vector<std::int16_t>((88200 - 66150) * 2, 0));
}

// 240 frames give 176400 output frames. The first 30000 are intro, then the 20000-frame loop part
// repeats with no gap and no intro value between repeats. A looping player never calls back.
TEST_F(SoundPlayer, StreamedLoopPlaysTheIntroOnceThenRepeatsTheLoopPart) {
    auto loop = std::make_shared<CPcmSound>(Constant(20000, 2000, -2000), 44100, 2);
    auto intro = std::make_shared<CPcmSound>(Constant(30000, 1000, 1000), 44100, 2, 16, loop);
    auto player = MakePlayer();
    ASSERT_FALSE(player->Open(intro, false));
    ASSERT_FALSE(player->Play(true));
    std::vector<std::int16_t> all;
    for (int i = 0; i < 240; ++i) {
        const auto out = Frame({player});
        all.insert(all.end(), out.begin(), out.end());
    }
    EXPECT_EQ(player->GetState(), ISoundPlayer::kPlayingLoop);
    EXPECT_EQ(Slice(all, 0, 30000), Samples(Constant(30000, 1000, 1000)));
    EXPECT_EQ(Slice(all, 30000, 240 * 735 - 30000), Samples(Constant(240 * 735 - 30000, 2000, -2000)));
    EXPECT_EQ(m_finished, 0);
}

// Every case holds one second of source: 22050 mono samples, 11025 8-bit mono bytes, 48000 stereo
// frames, or 8000 stereo frames of 8-bit bytes. All of them come out at 44100 Hz stereo.
TEST_F(SoundPlayer, OtherFormatsAreConvertedToTheMixFormat) {
    const struct {
        int rate, channels, bits;
        std::string pcm;
    } cases[] = {
        {22050, 1, 16, Bytes(std::vector<std::int16_t>(22050, 3000))},
        {11025, 1, 8, std::string(11025, '\xc0')},
        {48000, 2, 16, Constant(48000, 3000, -3000)},
        {8000, 2, 8, std::string(16000, '\x70')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        auto player = MakePlayer();
        ASSERT_FALSE(player->Open(std::make_shared<CPcmSound>(c.pcm, c.rate, c.channels, c.bits), true));
        ASSERT_FALSE(player->Play(false));
        std::size_t sounding = 0, frames = 0;
        bool sameChannels = true;
        // The 200-frame cap only keeps a player that never stops from hanging the test.
        while (player->GetState() != ISoundPlayer::kStopped && frames < 200 * 735) {
            const auto out = Frame({player});
            for (std::size_t i = 0; i < 735; ++i) {
                // A frame counts as sounding when either channel is non-zero. Mono sources must
                // come out identical in both channels.
                sounding += out[i * 2] != 0 || out[i * 2 + 1] != 0;
                sameChannels = sameChannels && (c.channels == 2 || out[i * 2] == out[i * 2 + 1]);
            }
            frames += 735;
        }
        // Each case holds one second of sound.
        EXPECT_NEAR(double(sounding), 44100.0, 4.0);
        EXPECT_TRUE(sameChannels);
    }
}

// Volume 500 halves the 10000 input to 5000. Pan 1000 silences the left and keeps the right at
// volume 500's level, and pan -500 at full volume halves only the right. Volume 0 silences both
// channels, but the getters still return the last values set.
TEST_F(SoundPlayer, VolumeAndPanScaleThePlayingSound) {
    auto player = MakePlayer();
    ASSERT_FALSE(player->Open(std::make_shared<CPcmSound>(Constant(44100, 10000, 10000), 44100, 2), true));
    player->SetVolume(500);
    ASSERT_FALSE(player->Play(false));
    EXPECT_EQ(Slice(Frame({player}), 0, 1), (std::vector<std::int16_t>{5000, 5000}));
    player->SetPan(1000);
    EXPECT_EQ(Slice(Frame({player}), 0, 1), (std::vector<std::int16_t>{0, 5000}));
    player->SetPan(-500);
    player->SetVolume(1000);
    EXPECT_EQ(Slice(Frame({player}), 0, 1), (std::vector<std::int16_t>{10000, 5000}));
    player->SetVolume(0);
    EXPECT_EQ(Slice(Frame({player}), 0, 1), (std::vector<std::int16_t>{0, 0}));
    EXPECT_EQ(player->GetVolume(), 0);
    EXPECT_EQ(player->GetPan(), -500);
}

// Runs once static and once streamed. Stop clears the start time and skips the callback, and Play
// again restarts from the tone's first frame. Dropping the last reference silences the mix without
// a callback.
TEST_F(SoundPlayer, StopSilencesWithoutTheCallbackAndPlayStartsOver) {
    const auto tone = Tone(4000, 2, 44100, 440);
    for (bool isStatic : {true, false}) {
        SCOPED_TRACE(isStatic);
        auto player = MakePlayer();
        ASSERT_FALSE(player->Open(std::make_shared<CPcmSound>(Bytes(tone), 44100, 2), isStatic));
        ASSERT_FALSE(player->Play(false));
        EXPECT_EQ(player->GetStartTime(), m_now);
        Frame({player});
        player->Stop();
        EXPECT_EQ(player->GetState(), ISoundPlayer::kStopped);
        EXPECT_EQ(player->GetStartTime(), 0u);
        EXPECT_EQ(Frame({player}), std::vector<std::int16_t>(1470, 0));
        ASSERT_FALSE(player->Play(false));
        EXPECT_EQ(Frame({player}), Slice(tone, 0, 735));
        player.reset();
        EXPECT_EQ(Frame({}), std::vector<std::int16_t>(1470, 0));
        EXPECT_EQ(m_finished, 0);
    }
}

// Open refuses each of these: a zero rate, six channels, 24 bits, zero channels and a 2 MHz rate.
// It returns true on failure, Play then fails too, and opening a null sound fails as well.
TEST_F(SoundPlayer, FormatsTheMixerCannotTakeFailToOpen) {
    const struct {
        int rate, channels, bits;
    } cases[] = {{0, 2, 16}, {44100, 6, 16}, {44100, 2, 24}, {44100, 0, 16}, {2000000, 1, 16}};
    for (const auto& c : cases) {
        auto player = MakePlayer();
        EXPECT_TRUE(player->Open(std::make_shared<CPcmSound>("abcd", c.rate, c.channels, c.bits), true));
        EXPECT_TRUE(player->Play(false));
    }
    EXPECT_TRUE(MakePlayer()->Open(nullptr, false));
}

// An empty sound opens, but Play fails and leaves the player stopped and closed, so a second Play
// fails too. No mixer voice stays taken.
TEST_F(SoundPlayer, SoundThatDeliversNothingFailsToPlayAndClosesThePlayer) {
    for (bool isStatic : {true, false}) {
        auto player = MakePlayer();
        auto empty = std::make_shared<CPcmSound>("", 44100, 2);
        ASSERT_FALSE(player->Open(empty, isStatic));
        EXPECT_TRUE(player->Play(false));
        EXPECT_EQ(player->GetState(), ISoundPlayer::kStopped);
        EXPECT_TRUE(player->Play(true));
    }
    EXPECT_EQ(m_mixer->ActiveVoices(), 0);
}

// 200000 frames is about 4.5 s, and decoding fails after the first frame. The bound of 180 frames
// (132300 frames, three seconds) limits how long buffered audio may keep playing before the player
// stops. It stops without the callback and cannot be played again.
TEST_F(SoundPlayer, DecoderFailureWhileStreamingEndsThePlayerWithoutTheCallback) {
    auto sound = std::make_shared<CPcmSound>(Constant(200000, 5, 5), 44100, 2);
    auto player = MakePlayer();
    ASSERT_FALSE(player->Open(sound, false));
    ASSERT_FALSE(player->Play(true));
    Frame({player});
    sound->failing = true;
    // What was decoded before still plays out; then the player gives up.
    int frames = 0;
    while (player->GetState() != ISoundPlayer::kStopped && frames < 1000) {
        Frame({player});
        ++frames;
    }
    EXPECT_LE(frames, 180);
    EXPECT_EQ(m_finished, 0);
    EXPECT_TRUE(player->Play(true));
}

// This makes one player more than kVoices, and Play returns true (failure) only for the last.
// Releasing the first player and rendering one frame leaves a voice free for the last player's
// retry.
TEST_F(SoundPlayer, PlayersBeyondTheMixersVoicesFailToStart) {
    std::vector<std::shared_ptr<CSoundPlayer>> players;
    auto sound = std::make_shared<CPcmSound>(Constant(100, 1, 1), 44100, 2);
    for (int i = 0; i <= CMixer::kVoices; ++i) {
        players.push_back(MakePlayer());
        ASSERT_FALSE(players.back()->Open(sound, true));
        EXPECT_EQ(players.back()->Play(true), i == CMixer::kVoices) << i;
    }
    players.front().reset();
    Frame({});
    ASSERT_FALSE(players.back()->Open(sound, true));
    EXPECT_FALSE(players.back()->Play(true));
}

// Blocks of 735 and 1024 frames split the output differently. Five seconds of a 22050 Hz mono
// stream, trimmed to exactly 441000 samples, must match sample for sample.
TEST_F(SoundPlayer, OutputBlockSizeDoesNotChangeTheSamples) {
    // A converted, streamed sound rendered by outputs that take different amounts at a time.
    const std::string pcm = Bytes(Tone(60000, 1, 22050, 330));
    std::vector<std::int16_t> runs[2];
    const std::size_t blocks[2] = {735, 1024};
    for (int run = 0; run < 2; ++run) {
        auto player = MakePlayer();
        ASSERT_FALSE(player->Open(std::make_shared<CPcmSound>(pcm, 22050, 1), false));
        ASSERT_FALSE(player->Play(true));
        while (runs[run].size() < 44100 * 2 * 5) {
            const auto out = Frame({player}, blocks[run]);
            runs[run].insert(runs[run].end(), out.begin(), out.end());
        }
        runs[run].resize(44100 * 2 * 5);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(SoundPlayer, PlayersWorkWhileAnOutputThreadMixes) {
    // The output pulls on its own thread, as a device does, while players start, refill, stop and go.
    std::atomic<bool> stop{false};
    // The output thread renders 512-frame blocks until told to stop, concurrently with the Open,
    // Play, Update and Stop calls below.
    std::thread output([this, &stop] {
        std::vector<std::int16_t> out(512 * 2);
        while (!stop.load())
            m_mixer->Render(out.data(), 512);
    });
    const auto music = std::make_shared<CPcmSound>(Bytes(Tone(30000, 1, 22050, 200)), 22050, 1);
    const auto tick = std::make_shared<CPcmSound>(Constant(3000, 100, 100), 44100, 2);
    std::vector<std::shared_ptr<CSoundPlayer>> players;
    for (int round = 0; round < 300; ++round) {
        auto player = MakePlayer();
        const bool streamed = round % 2 == 0;
        // Open and Play return false on success, so a player is kept only if both succeed. Even
        // rounds stream the music looped, and odd rounds play the static tick once.
        if (!player->Open(streamed ? music : tick, !streamed) && !player->Play(streamed))
            players.push_back(player);
        for (auto& playing : players)
            playing->Update();
        // Only the newest 20 players are kept; the oldest is stopped and dropped.
        if (players.size() > 20) {
            players.front()->Stop();
            players.erase(players.begin());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The flag is set before join; otherwise join would wait on a thread that never leaves its
    // loop.
    stop = true;
    output.join();
    EXPECT_GT(players.size(), 0u);
}

} // namespace
} // namespace velmora::test
