// The sound tags run through the engine's dispatch: what they play, and what they keep for a saved game (the
// looping music's block, the effect blocks, the voice lists) with the replay, skip and debug-skip rules.
#include "SoundFixtures.h"

#include "display/TweenManager.h"
#include "script/TagRegistration.h"
#include "script/Velmora.h"
#include "sound/SoundService.h"
#include "sound/SoundSystem.h"
#include "sound/SoundTags.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace velmora::test {
namespace {

using CParams = std::initializer_list<std::pair<const char*, std::string>>;

// Builds a real engine, tween manager, sound system, service and tag set. The system reads the
// engine's clock, the tags count their wakes in wakes, and every voice layer is named "message".
class SoundTagState : public ::testing::Test {
protected:
    SoundTagState()
        : m_system(std::make_shared<CFileFactory>(), m_tweens, [this] { return m_engine.Now(); }), m_service(m_system),
          m_tags(
              m_engine.TagContext(), m_service, [this] { ++wakes; }, [] { return std::string("message"); }) {
        RegisterEngineTags(m_engine);
        m_tags.Register();
        m_engine.SetSound(&m_service);
        // A wave of 44100 samples at the constant value 1000 is written to the scratch directory,
        // and its path replaces the "$wave" placeholder.
        m_wave = m_dir.Write("dc.wav", MakeWave(1, 44100, 16, Bytes(std::vector<std::int16_t>(44100, 1000)))).string();
    }
    // Members are destroyed in reverse order, so m_engine outlives m_service. Detaching the
    // service in the body runs before any member is destroyed.
    ~SoundTagState() override { m_engine.SetSound(nullptr); }

    CScriptBlock Block(const char* name, CParams params) const {
        CScriptBlock block;
        block.SetName(name);
        // "$wave" is swapped for the written file's path, so tests need not know the scratch path;
        // every other value is set as given.
        for (const auto& [key, value] : params)
            block.SetParam(key, value == "$wave" ? m_wave : value);
        return block;
    }
    void Run(const char* name, CParams params, bool replaying = false) {
        m_engine.Execute(Block(name, params), replaying);
    }
    const CSoundSaveState& State() { return m_service.SaveState(); }

    int wakes = 0;
    ScratchDir m_dir;
    std::string m_wave;
    // Members are built in declaration order, and the initializers of m_system and m_tags use
    // m_engine, m_tweens and m_service, so these must stay declared above the members that use
    // them.
    CVelmora m_engine;
    CTweenManager m_tweens;
    CSoundSystem m_system;
    CSoundService m_service;
    CSoundTags m_tags;
};

TEST_F(SoundTagState, MusicTagsKeepTheLoopingTracksBlockWithItsLaterGainAndPan) {
    Run("splay", {{"file", "$wave"}, {"gain", "800"}});
    EXPECT_TRUE(State().bgmPlaying);
    EXPECT_EQ(State().bgm.GetParam("file"), m_wave);
    // The loop param is absent, so the music loops.
    EXPECT_EQ(m_system.Bgm().IsPlaying(m_system.Bgm().Current()), ISoundPlayer::kPlayingLoop);
    Run("sfade", {{"gain", "300"}});
    Run("span", {{"pan", "-200"}});
    // sfade and span rewrite the gain and pan kept in the music's block, as well as changing the
    // playing sound.
    EXPECT_EQ(State().bgm.GetParam("gain"), "300");
    EXPECT_EQ(State().bgm.GetParam("pan"), "-200");
    EXPECT_EQ(m_system.Bgm().GetPan(m_system.Bgm().Current()), -200);
    Run("sstop", {});
    EXPECT_FALSE(State().bgmPlaying);
    // A track that plays once is not kept; one that cannot be played changes nothing.
    Run("sxfade", {{"file", "$wave"}});
    // A cross-fade start is kept like splay.
    EXPECT_TRUE(State().bgmPlaying);
    Run("splay", {{"file", "$wave"}, {"loop", "0"}});
    EXPECT_FALSE(State().bgmPlaying);
    Run("splay", {{"file", "$wave"}});
    Run("splay", {{"file", "nowhere"}});
    EXPECT_TRUE(State().bgmPlaying);
    EXPECT_EQ(State().bgm.GetParam("file"), m_wave);
    // The wake callback fired at least once during these tags.
    EXPECT_GT(wakes, 0);
}

TEST_F(SoundTagState, EffectTagsKeepLoopingBlocksEmptyBlocksForOneShotsAndDropStoppedIds) {
    Run("seplay", {{"id", "rain"}, {"file", "$wave"}, {"loop", "1"}});
    Run("seplay", {{"id", "door"}, {"file", "$wave"}});
    Run("sefade", {{"id", "wind"}, {"gain", "5"}});
    Run("sepan", {{"id", "rain"}, {"pan", "400"}});
    EXPECT_EQ(State().effects.at("rain").Name(), "seplay");
    EXPECT_EQ(State().effects.at("rain").GetParam("pan"), "400");
    // The one-shot "door" keeps a block with no name, while sefade on "wind", which has no
    // channel, still records its gain.
    EXPECT_TRUE(State().effects.at("door").Name().empty());
    EXPECT_EQ(State().effects.at("wind").GetParam("gain"), "5");
    EXPECT_TRUE(m_system.HasChannel("rain") && m_system.HasChannel("door"));
    EXPECT_FALSE(m_system.HasChannel("wind"));
    Run("sestop", {{"id", "rain"}});
    // sestop removes the id from the kept effects as well as stopping its sound.
    EXPECT_EQ(State().effects.count("rain"), 0u);
    EXPECT_FALSE(m_system.IsChannelPlaying("rain"));
}

TEST_F(SoundTagState, ReplayedBlocksPlayWithoutTouchingTheKeptState) {
    Run("splay", {{"file", "$wave"}}, true);
    Run("seplay", {{"id", "rain"}, {"file", "$wave"}, {"loop", "1"}}, true);
    Run("voice", {{"id", "v"}, {"file", "$wave"}}, true);
    EXPECT_NE(m_system.Bgm().Current(), 0);
    EXPECT_TRUE(m_system.IsChannelPlaying("rain"));
    // A replayed voice does nothing at all: the backlog replays voices itself.
    EXPECT_FALSE(m_system.HasChannel("v"));
    EXPECT_FALSE(State().bgmPlaying);
    EXPECT_TRUE(State().effects.empty());
    EXPECT_TRUE(State().voices.empty());
}

TEST_F(SoundTagState, VoicesPlayAndWaitInTheCurrentLayersList) {
    Run("voice", {{"id", "v"}, {"file", "$wave"}});
    Run("/voice", {});
    EXPECT_TRUE(m_system.IsChannelPlaying("v"));
    // The key is the name the fixture's provider returns, and the list keeps voice and /voice in
    // the order they ran.
    ASSERT_EQ(State().voices.count("message"), 1u);
    const std::vector<CScriptBlock>& list = State().voices.at("message");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Name(), "voice");
    EXPECT_EQ(list[1].Name(), "/voice");
    // An engine reset stops every sound and forgets what a save would keep.
    m_service.Recreate();
    EXPECT_FALSE(m_system.HasChannel("v"));
    EXPECT_TRUE(State().voices.empty());
}

TEST_F(SoundTagState, SkippableEffectsWhileSkippingStopTheOldSoundAndLeaveNoTrace) {
    Run("seplay", {{"id", "a"}, {"file", "$wave"}, {"loop", "1"}});
    m_engine.SetSkipAllowed(true);
    m_engine.SetCommandSkip(true, true);
    // The skippable cases below need skipping to be on, and the assert checks that first.
    ASSERT_TRUE(m_engine.IsSkipping());
    Run("seplay", {{"id", "a"}, {"file", "$wave"}, {"skippable", "1"}});
    // With skippable="1" while skipping, the old "a" sound stops, the new one never starts and the
    // kept block is untouched; skippable="0" plays as usual.
    EXPECT_FALSE(m_system.IsChannelPlaying("a"));
    EXPECT_EQ(State().effects.at("a").Name(), "seplay"); // the older block stays as it was
    Run("seplay", {{"id", "b"}, {"file", "$wave"}, {"skippable", "0"}});
    EXPECT_TRUE(m_system.IsChannelPlaying("b"));
}

TEST_F(SoundTagState, ADebugSkipPlaysNothingButKeepsTheState) {
    Run("seplay", {{"id", "a"}, {"file", "$wave"}, {"loop", "1"}});
    // A nonzero debug-skip target makes the tags record state without playing, and without
    // stopping the old sound of a reused id.
    m_engine.SetDebugSkipTarget(100);
    Run("splay", {{"file", "$wave"}});
    Run("seplay", {{"id", "a"}, {"file", "$wave"}});
    Run("seplay", {{"id", "s"}, {"file", "$wave"}, {"skippable", "1"}});
    m_engine.SetDebugSkipTarget(0);
    EXPECT_EQ(m_system.Bgm().Current(), 0);
    EXPECT_TRUE(State().bgmPlaying);
    // The looping effect was not even stopped; its kept block is now the one-shot's empty one.
    EXPECT_TRUE(m_system.IsChannelPlaying("a"));
    EXPECT_TRUE(State().effects.at("a").Name().empty());
    // The skippable "s" leaves no kept block, and only one wake happened across the whole test.
    EXPECT_EQ(State().effects.count("s"), 0u);
    EXPECT_EQ(wakes, 1);
}

TEST_F(SoundTagState, GetSoundInfoWritesTheManagersFieldsUnderTheVariablesName) {
    Run("seplay", {{"id", "a"}, {"file", "$wave"}, {"gain", "600"}, {"pan", "-300"}});
    // The var tag with system="get_sound_info" writes the info fields under its own name: every
    // sound when no id is given, one sound when an id is given.
    Run("var", {{"name", "t.all"}, {"system", "get_sound_info"}});
    Run("var", {{"name", "t.one"}, {"system", "get_sound_info"}, {"id", "a"}});
    Run("var", {{"name", "t.none"}, {"system", "get_sound_info"}, {"id", "zz"}});
    const CVelmoraVariables& v = m_engine.Variables();
    EXPECT_EQ(v.GetInteger("t.all.size"), 1);
    EXPECT_EQ(v.GetString("t.all.0"), "a");
    EXPECT_EQ(v.GetInteger("t.all.0.gain"), 600);
    EXPECT_EQ(v.GetInteger("t.one.playing"), 1);
    EXPECT_EQ(v.GetInteger("t.one.pan"), -300);
    EXPECT_EQ(v.GetInteger("t.none.playing"), 0);
    // For an unknown id only playing is written, as 0.
    EXPECT_EQ(v.Find("t.none.gain"), nullptr);
}

} // namespace
} // namespace velmora::test
