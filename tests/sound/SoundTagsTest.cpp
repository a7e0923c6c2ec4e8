// The operations behind the sound tags, driven frame by frame: fades, cross-fades, pans, gains and volumes,
// effect ids, finish handlers, failures, and what waits and get_sound_info see.
#include "SoundRig.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// 44100 mix frames a second over 60 engine frames a second gives 735 per engine frame, so mix
// index f * kFrame is the first sample of engine frame f.
constexpr std::size_t kFrame = 735; // mix frames per engine frame

// Builds start params from a file, a fade time and a loop flag, leaving gain and pan unset; the
// tests use it for effects as well as music.
CSoundStartParams Music(const std::string& file, int time = 0, bool loop = true) {
    CSoundStartParams params;
    params.file = file;
    params.loop = loop;
    params.time = time;
    return params;
}

TEST(SoundTags, MusicFadeInReachesFullLevelAtTheExpectedSample) {
    CSoundRig rig;
    const std::string music = rig.Constant("bgm.wav", 44100 * 3, 10000, 10000);
    // PlayTrack returns true on failure, so ASSERT_FALSE checks that the track started; a time of
    // 1000 gives a one-second fade-in.
    rig.Frame([&] { ASSERT_FALSE(rig.Bgm().PlayTrack(Music(music, 1000), rig)); });
    rig.Frames(70);
    // The tween starts with the next frame (clock 17) and ends at clock 1017, the clock of frame 61.
    EXPECT_EQ(rig.Left(0), 0);
    EXPECT_EQ(rig.Left(kFrame), 0);
    // Clock 17 to 517 is 500 of the 1000 ms.
    EXPECT_EQ(rig.Left(31 * kFrame), AtVolume(10000, 500)); // clock 517: half way
    EXPECT_LT(rig.Left(61 * kFrame - 1), 10000);
    EXPECT_EQ(rig.Left(61 * kFrame), 10000);
    // Comparing the last sample of each engine frame with the first of the next shows that the
    // level never falls across a frame boundary.
    for (std::size_t f = 1; f < 70; ++f)
        EXPECT_LE(rig.Left(f * kFrame - 1), rig.Left(f * kFrame)) << f;
    EXPECT_EQ(rig.Bgm().IsPlaying(rig.Bgm().Current()), ISoundPlayer::kPlayingLoop);
}

TEST(SoundTags, CrossFadeOverlapsTheTracksForItsTime) {
    CSoundRig rig;
    // Each track sounds on one channel only, so the left channel shows the old track and the right
    // channel the new one.
    const std::string left = rig.Constant("left.wav", 44100 * 4, 8000, 0);
    const std::string right = rig.Constant("right.wav", 44100 * 4, 0, 8000);
    rig.Frame([&] { ASSERT_FALSE(rig.Bgm().PlayTrack(Music(left), rig)); });
    rig.Frames(9);
    int first = 0;
    rig.Frame([&] {
        first = rig.Bgm().Current();
        ASSERT_FALSE(rig.Bgm().CrossFade(Music(right, 1000), rig));
    });
    // Once the cross-fade starts, the old current track becomes FadingOut.
    EXPECT_EQ(rig.Bgm().FadingOut(), first);
    rig.Frames(80);
    int overlap = 0, lastLeft = -1, firstRight = -1;
    for (std::size_t f = 0; f < 90; ++f) {
        const bool leftOn = rig.Left(f * kFrame) > 0, rightOn = rig.Right(f * kFrame) > 0;
        overlap += leftOn && rightOn;
        if (leftOn)
            lastLeft = static_cast<int>(f);
        if (rightOn && firstRight < 0)
            firstRight = static_cast<int>(f);
    }
    EXPECT_EQ(firstRight, 12);
    EXPECT_EQ(lastLeft, 70);
    // The overlap is counted in frames of 1000/60 ms, so 60 frames make 1000 ms, and the tolerance
    // allows about one frame (17.7 ms).
    EXPECT_NEAR(overlap * 1000.0 / 60.0, 1000.0, 1000.0 / 60.0 + 1);
    EXPECT_EQ(rig.Left(75 * kFrame), 0);
    EXPECT_EQ(rig.Right(75 * kFrame), 8000);
    EXPECT_EQ(rig.Bgm().IsPlaying(first), ISoundPlayer::kStopped);
}

TEST(SoundTags, NewCrossFadeCutsTheTrackStillFadingOut) {
    CSoundRig rig;
    const std::string a = rig.Constant("a.wav", 44100 * 4, 3000, 0);
    const std::string b = rig.Constant("b.wav", 44100 * 4, 0, 3000);
    const std::string c = rig.Constant("c.wav", 44100 * 4, 100, 100);
    rig.Frame([&] { ASSERT_FALSE(rig.Bgm().PlayTrack(Music(a), rig)); });
    rig.Frame([&] { ASSERT_FALSE(rig.Bgm().CrossFade(Music(b, 2000), rig)); });
    // a is now fading out, and the second cross-fade below, 20 frames into a's 2000 ms fade, comes
    // well before that fade ends.
    const int fadingA = rig.Bgm().FadingOut();
    rig.Frames(20);
    const int currentB = rig.Bgm().Current();
    rig.Frame([&] { ASSERT_FALSE(rig.Bgm().CrossFade(Music(c, 2000), rig)); });
    // The second cross-fade stops a and forgets it at once, and b moves from current to fading out
    // while it keeps looping.
    EXPECT_EQ(rig.Bgm().IsPlaying(fadingA), ISoundPlayer::kStopped);
    EXPECT_EQ(rig.Bgm().Find(fadingA), nullptr);
    EXPECT_EQ(rig.Bgm().FadingOut(), currentB);
    EXPECT_EQ(rig.Bgm().IsPlaying(currentB), ISoundPlayer::kPlayingLoop);
    // Only b (fading out) and c (fading in) sound now; a's left channel is gone at once.
    const std::size_t f = rig.FramesMixed() - 1;
    EXPECT_EQ(rig.Left(f), 0);
}

TEST(SoundTags, EffectPanMovesEnergyBetweenChannels) {
    CSoundRig rig;
    const std::string hum = rig.Constant("hum.wav", 44100, 8000, 8000);
    CSoundStartParams params = Music(hum);
    rig.Frame([&] { EXPECT_EQ(rig.Se().PlayEffect("hum", params, false, {}, rig), CSeManager::EPlayResult::kPlayed); });
    rig.Frames(4);
    // PanEffect moves hum to pan 1000 over 500 ms, which is 30 engine frames.
    rig.Frame([&] { rig.Se().PanEffect("hum", 1000, 500); });
    rig.Frames(40);
    // Sums the squared samples of one channel over the kFrame samples starting at from.
    const auto energy = [&rig](std::size_t from, bool left) {
        double sum = 0;
        for (std::size_t i = from; i < from + kFrame; ++i) {
            const double v = left ? rig.Left(i) : rig.Right(i);
            sum += v * v;
        }
        return sum;
    };
    // Before the pan, both channels carry equal energy.
    EXPECT_EQ(energy(2 * kFrame, true), energy(2 * kFrame, false));
    for (std::size_t f = 6; f < 36; ++f) {
        EXPECT_LE(energy((f + 1) * kFrame, true), energy(f * kFrame, true)) << f;
        // Panning right lowers only the left channel; the right channel keeps its full 8000 over
        // the checked frames.
        EXPECT_EQ(rig.Right(f * kFrame), 8000) << f;
    }
    EXPECT_EQ(rig.Left(40 * kFrame), 0);
    EXPECT_EQ(rig.Se().GetPan(rig.Se().Handle("hum")), 1000);
    // With a time of 0, the pan to -1000 applies within the same frame: the left is full and the
    // right is silent.
    rig.Frame([&] { rig.Se().PanEffect("hum", -1000, 0); });
    EXPECT_EQ(rig.Left(rig.FramesMixed() - 1), 8000);
    EXPECT_EQ(rig.Right(rig.FramesMixed() - 1), 0);
}

TEST(SoundTags, MasterVolumeAndGainsMultiply) {
    CSoundRig rig;
    const std::string music = rig.Constant("bgm.wav", 44100, 10000, 10000);
    rig.bgmVolume = 500;
    CSoundStartParams params = Music(music);
    params.gain = 500;
    rig.Frame([&] { ASSERT_FALSE(rig.Bgm().PlayTrack(params, rig)); });
    rig.Frame();
    // 500 of 500 is 250: -1204 hundredths of a decibel.
    EXPECT_EQ(rig.Left(kFrame), AtVolume(10000, 250));
    // GetGain reports only the tag gain, 500, not the combined 250.
    EXPECT_EQ(rig.Bgm().GetGain(rig.Bgm().Current()), 500);
    // The rig's volume is read again at the next frame, so raising it to 1000 leaves only the 500
    // gain.
    rig.bgmVolume = 1000;
    rig.Frame();
    EXPECT_EQ(rig.Left(2 * kFrame), AtVolume(10000, 500));
}

TEST(SoundTags, FadeToSilenceKeepsTheMusicPlaying) {
    CSoundRig rig;
    const std::string music = rig.Constant("bgm.wav", 44100 * 2, 10000, 10000);
    rig.Frame([&] { ASSERT_FALSE(rig.Bgm().PlayTrack(Music(music), rig)); });
    rig.Frame([&] { rig.Bgm().FadeTrack(0, 1000); });
    rig.Frames(70);
    EXPECT_EQ(rig.Left(rig.FramesMixed() - 1), 0);
    EXPECT_EQ(rig.Bgm().IsPlaying(rig.Bgm().Current()), ISoundPlayer::kPlayingLoop);
    EXPECT_EQ(rig.Bgm().GetGain(rig.Bgm().Current()), 0);
    // With a time of 0, the gain returns to 1000 within the same frame.
    rig.Frame([&] { rig.Bgm().FadeTrack(1000, 0); });
    EXPECT_EQ(rig.Left(rig.FramesMixed() - 1), 10000);
}

TEST(SoundTags, FadeOutStopsTheMusicAndTheNextPlayCollectsIt) {
    CSoundRig rig;
    const std::string music = rig.Constant("bgm.wav", 44100 * 2, 10000, 10000);
    rig.Frame([&] { ASSERT_FALSE(rig.Bgm().PlayTrack(Music(music), rig)); });
    const int track = rig.Bgm().Current();
    rig.Frame([&] { rig.Bgm().FadeOutTrack(500); });
    // 35 frames run past the 500 ms fade (30 frames), after which the track is stopped but can
    // still be found.
    rig.Frames(35);
    EXPECT_EQ(rig.Bgm().IsPlaying(track), ISoundPlayer::kStopped);
    EXPECT_NE(rig.Bgm().Find(track), nullptr);
    EXPECT_EQ(rig.Left(rig.FramesMixed() - 1), 0);
    // Starting any sound, on either manager, collects the stopped one.
    rig.Frame(
        [&] { EXPECT_EQ(rig.Se().PlayEffect("x", Music(music), false, {}, rig), CSeManager::EPlayResult::kPlayed); });
    EXPECT_EQ(rig.Bgm().Find(track), nullptr);
}

TEST(SoundTags, FinishHandlerRunsOnceWhenASoundPlayedOnceEnds) {
    CSoundRig rig;
    // click is 4410 samples (0.1 s, 6 engine frames) and jingle is 22050 samples (0.5 s, 30 engine
    // frames).
    const std::string click = rig.Constant("click.wav", 4410, 5000, 5000);
    const std::string jingle = rig.Constant("jingle.wav", 22050, 5000, 5000);
    int effectEnds = 0, musicEnds = 0;
    rig.Frame([&] {
        EXPECT_EQ(rig.Se().PlayEffect("click", Music(click, 0, false), false, {}, rig),
                  CSeManager::EPlayResult::kPlayed);
        // SetFinishHandler returns false on success and true for an id with no sound, as with
        // "nothing"; the empty id addresses the music.
        EXPECT_FALSE(rig.System().SetFinishHandler("click", [&] { ++effectEnds; }));
        ASSERT_FALSE(rig.Bgm().PlayTrack(Music(jingle, 0, false), rig));
        EXPECT_FALSE(rig.System().SetFinishHandler("", [&] { ++musicEnds; }));
        EXPECT_TRUE(rig.System().SetFinishHandler("nothing", [&] { ++effectEnds; }));
    });
    rig.Frames(10);
    EXPECT_EQ(effectEnds, 1);
    // 10 frames cover the 6-frame click but not the 30-frame jingle.
    EXPECT_EQ(musicEnds, 0);
    // Streamed once: it ends when the output reaches the half after its last data.
    rig.Frames(60);
    EXPECT_EQ(musicEnds, 1);
    // A further 100 frames add no calls, so each handler runs once.
    rig.Frames(100);
    EXPECT_EQ(effectEnds, 1);
    EXPECT_EQ(musicEnds, 1);
}

TEST(SoundTags, FinishHandlerNeverRunsForLoopsStopsOrRemovedHandlers) {
    CSoundRig rig;
    const std::string click = rig.Constant("click.wav", 4410, 5000, 5000);
    int ends = 0;
    rig.Frame([&] {
        (void)rig.Se().PlayEffect("loop", Music(click, 0, true), false, {}, rig);
        (void)rig.Se().PlayEffect("stopped", Music(click, 0, false), false, {}, rig);
        (void)rig.Se().PlayEffect("removed", Music(click, 0, false), false, {}, rig);
        for (const char* id : {"loop", "stopped", "removed"})
            EXPECT_FALSE(rig.System().SetFinishHandler(id, [&] { ++ends; }));
        // Passing nullptr removes the handler of "removed" and still reports success.
        EXPECT_FALSE(rig.System().SetFinishHandler("removed", nullptr));
        // A fade-out with a time of 0 stops "stopped" before it can end by itself.
        rig.Se().FadeOutEffect("stopped", 0);
    });
    rig.Frames(30);
    EXPECT_EQ(ends, 0);
}

TEST(SoundTags, EffectWaitEndsWithinOneFrameOfTheSoundsEnd) {
    CSoundRig rig;
    const std::string voice = rig.Constant("voice.wav", 10000, 4000, 4000);
    // Three idle frames put the voice's first sample at mix index 3 * 735 = 2205.
    rig.Frames(3);
    rig.Frame([&] { (void)rig.Se().PlayEffect("v", Music(voice, 0, false), false, {}, rig); });
    const int handle = rig.System().ChannelHandle("v");
    EXPECT_TRUE(rig.System().HasChannel("v"));
    EXPECT_NE(rig.System().ChannelEndTime("v"), 0u);
    int endedAt = -1;
    for (int f = 0; f < 40 && endedAt < 0; ++f) {
        rig.Frame();
        if (!rig.System().IsHandlePlaying(handle))
            endedAt = static_cast<int>(rig.EngineFrame()) - 1;
    }
    std::size_t lastSound = 0;
    for (std::size_t i = 0; i < rig.FramesMixed(); ++i)
        if (rig.Left(i) != 0)
            lastSound = i;
    // 10000 samples starting at 2205 end at index 12204.
    EXPECT_EQ(lastSound, 3 * kFrame + 10000 - 1);
    // The wait sees the end at the first frame whose update follows the last sample.
    ASSERT_GE(endedAt, 0);
    // Only engine frame 17 passes both checks below: 17 * 735 = 12495 is past 12204 by 291, while
    // frame 16 starts at 11760, before the last sample.
    const std::size_t seenAt = static_cast<std::size_t>(endedAt) * kFrame;
    EXPECT_GT(seenAt, lastSound);
    EXPECT_LE(seenAt - lastSound, kFrame);
    EXPECT_FALSE(rig.System().IsChannelPlaying("v"));
}

TEST(SoundTags, EffectIdReusedCutsTheOlderSoundAtOnce) {
    CSoundRig rig;
    const std::string a = rig.Constant("a.wav", 44100, 1000, 0);
    const std::string b = rig.Constant("b.wav", 44100, 0, 1000);
    // a plays on the left and b on the right, so each channel shows which sound is heard.
    rig.Frame([&] { (void)rig.Se().PlayEffect("x", Music(a, 0, true), false, {}, rig); });
    const int first = rig.Se().Handle("x");
    rig.Frame([&] { rig.Se().FadeOutEffect("x", 500); });
    rig.Frames(5);
    EXPECT_GT(rig.Left(rig.FramesMixed() - 1), 0); // still fading
    // Reusing id "x" while its old sound is still fading drops the old handle at once, instead of
    // letting the fade finish.
    rig.Frame([&] { (void)rig.Se().PlayEffect("x", Music(b, 0, true), false, {}, rig); });
    EXPECT_EQ(rig.Se().Find(first), nullptr);
    EXPECT_NE(rig.Se().Handle("x"), first);
    EXPECT_EQ(rig.Left(rig.FramesMixed() - 1), 0);
    EXPECT_EQ(rig.Right(rig.FramesMixed() - 1), 1000);
}

TEST(SoundTags, SkippedEffectStillStopsTheOlderSoundOfItsId) {
    CSoundRig rig;
    const std::string a = rig.Constant("a.wav", 44100, 1000, 1000);
    rig.Frame([&] { (void)rig.Se().PlayEffect("x", Music(a, 0, true), false, {}, rig); });
    const int first = rig.Se().Handle("x");
    rig.Frame([&] {
        // With the third argument true the effect is skipped and returns kSkipped, yet the looping
        // sound already on "x" is removed within the same frame.
        EXPECT_EQ(rig.Se().PlayEffect("x", Music(a, 0, true), true, {}, rig), CSeManager::EPlayResult::kSkipped);
    });
    EXPECT_EQ(rig.Se().Find(first), nullptr);
    EXPECT_EQ(rig.Left(rig.FramesMixed() - 1), 0);
    rig.Frame();
    // After one more frame, no channel of id "x" remains.
    EXPECT_FALSE(rig.System().HasChannel("x"));
}

TEST(SoundTags, EffectGainFollowsItsVariable) {
    CSoundRig rig;
    const std::string a = rig.Constant("a.wav", 44100, 10000, 10000);
    rig.effectGains["x"] = 500;
    rig.Frame([&] { (void)rig.Se().PlayEffect("x", Music(a, 0, true), false, 500, rig); });
    EXPECT_EQ(rig.Left(0), AtVolume(10000, 500));
    // A change to the rig's gain for "x" takes effect on the next frame.
    rig.effectGains["x"] = 250;
    rig.Frame();
    EXPECT_EQ(rig.Left(rig.FramesMixed() - 1), AtVolume(10000, 250));
    // The tag gain is another factor; get_sound_info reports only that one.
    rig.Frame([&] { rig.Se().FadeEffect("x", 500, 0); });
    // The fade to 500 multiplies with the variable's 250: 250 * 500 / 1000 = 125.
    EXPECT_EQ(rig.Left(rig.FramesMixed() - 1), AtVolume(10000, 125));
    EXPECT_EQ(rig.Se().GetGain(rig.Se().Handle("x")), 500);
}

TEST(SoundTags, MissingOrBrokenFilesAreReportedAndTheRestPlaysOn) {
    CSoundRig rig;
    const std::string hum = rig.Constant("hum.wav", 44100, 2000, 2000);
    // The content of this file is not a valid Ogg stream.
    const std::string broken = rig.File("broken.ogg", "OggS but not really");
    rig.Frame([&] { (void)rig.Se().PlayEffect("hum", Music(hum, 0, true), false, {}, rig); });
    rig.Frame([&] {
        // Music failures return true, and the effect failure returns kFailed.
        EXPECT_TRUE(rig.Bgm().PlayTrack(Music("no/such/file"), rig));
        EXPECT_TRUE(rig.Bgm().CrossFade(Music(broken, 500), rig));
        EXPECT_EQ(rig.Se().PlayEffect("other", Music(broken), false, {}, rig), CSeManager::EPlayResult::kFailed);
    });
    // Each of the three failures adds the same message to rig.messages.
    EXPECT_EQ(rig.messages, std::vector<std::string>(3, "指定されたファイルは見つからないか、非対応形式です。"));
    rig.Frames(3);
    // The looping hum keeps its 2000, and the failed music left no current track.
    EXPECT_EQ(rig.Left(rig.FramesMixed() - 1), 2000);
    EXPECT_EQ(rig.Bgm().Current(), 0);
    EXPECT_FALSE(rig.System().HasChannel("other"));
}

TEST(SoundTags, MuteSilencesEverySoundAndRestoresIt) {
    CSoundRig rig;
    const std::string hum = rig.Constant("hum.wav", 44100, 2000, 2000);
    rig.Frame([&] {
        ASSERT_FALSE(rig.Bgm().PlayTrack(Music(hum), rig));
        (void)rig.Se().PlayEffect("hum", Music(hum, 0, true), false, {}, rig);
    });
    // Music and effect each give 2000, summed to 4000.
    EXPECT_EQ(rig.Left(0), 4000);
    rig.Frame([&] { rig.System().SetMute(true); });
    // A music volume lowered while muted is heard only once mute is lifted.
    rig.bgmVolume = 500;
    rig.Frame();
    EXPECT_EQ(rig.Left(rig.FramesMixed() - 1), 0);
    rig.Frame([&] { rig.System().SetMute(false); });
    // After unmuting, the output is the effect's 2000 plus the music at volume 500.
    EXPECT_EQ(rig.Left(rig.FramesMixed() - 1), 2000 + AtVolume(2000, 500));
}

TEST(SoundTags, SoundInfoReportsMusicAndEveryEffect) {
    CSoundRig rig;
    const std::string hum = rig.Constant("hum.wav", 44100, 2000, 2000);
    CSoundStartParams panned = Music(hum, 0, false);
    panned.pan = -300;
    panned.gain = 700;
    EXPECT_EQ(rig.System().GetSoundInfo(std::nullopt),
              (CSoundInfo{{"playing", 0LL}, {"gain", -1LL}, {"pan", 0LL}, {"size", 0LL}}));
    rig.Frame([&] {
        ASSERT_FALSE(rig.Bgm().PlayTrack(Music(hum), rig));
        (void)rig.Se().PlayEffect("b", panned, false, {}, rig);
        (void)rig.Se().PlayEffect("a", Music(hum, 0, true), false, {}, rig);
    });
    EXPECT_EQ(rig.System().GetSoundInfo(std::string("b")),
              (CSoundInfo{{"playing", 1LL}, {"gain", 700LL}, {"pan", -300LL}}));
    // An unknown id reports only playing 0.
    EXPECT_EQ(rig.System().GetSoundInfo(std::string("zz")), (CSoundInfo{{"playing", 0LL}}));
    // Without an id, the top fields describe the music and the numbered keys describe each effect.
    // a sits at index 0 although b was started first, and the looping sounds report playing 2
    // while the one-shot b reports 1.
    EXPECT_EQ(rig.System().GetSoundInfo(std::nullopt), (CSoundInfo{{"playing", 2LL},
                                                                   {"gain", 1000LL},
                                                                   {"pan", 0LL},
                                                                   {"size", 2LL},
                                                                   {"0", std::string("a")},
                                                                   {"0.playing", 2LL},
                                                                   {"0.gain", 1000LL},
                                                                   {"0.pan", 0LL},
                                                                   {"1", std::string("b")},
                                                                   {"1.playing", 1LL},
                                                                   {"1.gain", 700LL},
                                                                   {"1.pan", -300LL}}));
}

TEST(SoundTags, RecreatedManagersStartSilentAndAtFullMasterVolume) {
    CSoundRig rig;
    const std::string hum = rig.Constant("hum.wav", 44100, 2000, 2000);
    rig.bgmVolume = 300;
    rig.Frame([&] {
        ASSERT_FALSE(rig.Bgm().PlayTrack(Music(hum), rig));
        (void)rig.Se().PlayEffect("hum", Music(hum, 0, true), false, {}, rig);
    });
    // Recreate silences everything within the same frame and drops the music track and the effect
    // channels.
    rig.Frame([&] { rig.System().Recreate(); });
    EXPECT_EQ(rig.Left(rig.FramesMixed() - 1), 0);
    EXPECT_EQ(rig.Bgm().Current(), 0);
    EXPECT_FALSE(rig.System().HasChannel("hum"));
    // The master volume reads 1000 until the next frame reads the rig's 300 again.
    EXPECT_EQ(rig.Bgm().GetMasterVolume(), 1000);
    rig.Frame();
    EXPECT_EQ(rig.Bgm().GetMasterVolume(), 300);
    // No mixer voices stay active after the reset.
    EXPECT_EQ(rig.System().Mixer().ActiveVoices(), 0);
}

} // namespace
} // namespace velmora::test
