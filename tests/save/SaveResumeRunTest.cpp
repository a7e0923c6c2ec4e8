// A game saved by one velmora process and loaded by another goes on as if it had never stopped: the message
// layers keep their fonts and layout, the key configuration and handlers are back, a running tween continues, the
// music of a cross-fade plays on, calls return, an edited script is followed, and a killed save is cleaned up.
#include "SaveRunSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// The message layer's settings are made on the first page and on the page in progress, the default font is
// changed, the advance key becomes B and C calls a handler; the save falls in the middle of a page, after which
// the text goes on in the same layer and in a new one.
constexpr const char* kStateScript = R"([fontdefault face=IPAGothic size=16 color=0xFFFFFF]
[lyc id=bg color=0xFF203040 width=320 height=240]
[flip]
[chgmsg id=message]
[font left=4 top=4 width=150 height=230]
[indent pair=「」]
[wordparts parts=abcdefghijklmnopqrstuvwxyz]
「An indented quote that runs over lines」
[rp]
[fontdefault color=0xFF8080 size=14]
[keyconfig role=0 keys=66]
[setonpush key=67 label=pushed call=1]
「Page two, begun
[prohibit head=x]
[save file=state.dat]
[print data="and wrapped after the save by xxxx」"]
[chgmsg id=second layered=1]
[font left=164 top=4 width=150 height=230]
[print data="A new layer in the default font"]
[/chgmsg]
[flip]
@
[var name=advanced1 data=1]
@
[var name=advanced2 data=1]
[stop]
*pushed
[var name=pushed data=1]
[return]
)";

// Clicks that do not advance any more, the handler's key, and the new advance key.
constexpr const char* kStateInput = "5 click lbutton\n10 click lbutton\n15 click c\n20 click b\n";

TEST(SaveResumeRun, MessageLayersKeyConfigurationAndHandlersComeBackWithALoadedGame) {
    CRunGame game;
    game.dir.Write("game/main.iet", kStateScript);
    game.dir.Write("game/load.iet", "[load file=state.dat]\n[stop]\n");
    game.dir.Write("input.txt", kStateInput);
    const std::vector<std::string> input{"-input", (game.dir / "input.txt").string()};
    // Both runs save or load in their first frame, so the same input lands on the same moments.
    ASSERT_TRUE(game.Run("saved", 30, {}, input));
    ASSERT_TRUE(fs::exists(game.saves / "state.dat")) << game.Read("saved.log");
    ASSERT_TRUE(game.Run("loaded", 30, "load.iet", input));

    const std::string saved = game.Read("saved.json");
    // The left button no longer advances, C ran its handler and B ended the first wait only.
    EXPECT_TRUE(HasVariable(saved, "pushed", "1")) << saved;
    EXPECT_TRUE(HasVariable(saved, "advanced1", "1")) << saved;
    EXPECT_EQ(saved.find("\"advanced2\": "), std::string::npos) << saved;
    EXPECT_EQ(GameState(saved), GameState(game.Read("loaded.json"))) << game.Read("loaded.log");
    // The page goes on indented, broken and coloured as it began; the new layer takes the changed default font.
    EXPECT_EQ(game.Read("saved.png"), game.Read("loaded.png")) << "pictures differ";
}

TEST(SaveResumeRun, ATweenSavedMidwayContinuesFromWhereItWasInTheLoadingProcess) {
    CRunGame game;
    game.dir.Write("game/main.iet", "[lyc id=bg color=0xFF000000 width=320 height=240]\n"
                                    "[lyc id=box color=0xFFFF8000 width=40 height=40]\n[flip]\n"
                                    "[lytween id=box param=left from=0 to=280 time=2000 ease=easeinout_quad]\n"
                                    "[wait time=500 input=0]\n[save file=tween.dat]\n[wait time=100000 input=0]\n");
    // The loading process loads half a second later than the saving one saved: the tween continues from the
    // moment it was saved, not from the clock of the other process.
    game.dir.Write("game/load.iet", "[wait time=1000 input=0]\n[load file=tween.dat]\n[stop]\n");
    const auto shots = [&game](const std::string& run, std::initializer_list<int> frames) {
        std::vector<std::string> words;
        for (const int frame : frames)
            words.insert(words.end(),
                         {"-screenshot",
                          std::to_string(frame) + ":" + (game.dir / (run + std::to_string(frame) + ".png")).string()});
        return words;
    };
    ASSERT_TRUE(game.Run("saved", 200, {}, shots("saved", {40, 60, 200})));
    ASSERT_TRUE(game.Run("loaded", 100, "load.iet", shots("loaded", {70, 90})));
    ASSERT_NE(game.Read("saved40.png"), game.Read("saved60.png")) << "the box does not move";
    EXPECT_EQ(game.Read("saved40.png"), game.Read("loaded70.png")) << game.Read("loaded.log");
    EXPECT_EQ(game.Read("saved60.png"), game.Read("loaded90.png"));
    EXPECT_NE(game.Read("loaded70.png"), game.Read("saved200.png")) << "the loaded tween jumped to its end";
}

// A WAVE file of 16-bit stereo samples at 44100 Hz: one second of a sine at `amplitude` (of full scale).
std::string SineWave(double amplitude, double frequency) {
    constexpr int kRate = 44100;
    std::string samples;
    for (int i = 0; i < kRate; ++i) {
        const auto value =
            static_cast<std::int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * frequency * i / kRate)));
        for (int channel = 0; channel < 2; ++channel)
            samples.append(reinterpret_cast<const char*>(&value), 2);
    }
    const auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    return "RIFF" + u32(static_cast<std::uint32_t>(36 + samples.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(2) +
           u32(kRate) + u32(kRate * 4) + u16(4) + u16(16) + "data" + u32(static_cast<std::uint32_t>(samples.size())) +
           samples;
}

// The root mean square of the left channel of a written WAVE file between two times, in parts of full scale;
// -1 when the file holds no such stretch.
double Level(const std::string& wave, double from, double to) {
    std::size_t pos = 12;
    while (pos + 8 <= wave.size() && wave.compare(pos, 4, "data") != 0) {
        std::uint32_t size = 0;
        std::memcpy(&size, wave.data() + pos + 4, 4);
        pos += 8 + size;
    }
    const std::size_t first = pos + 8 + static_cast<std::size_t>(from * 44100) * 4;
    const std::size_t last = pos + 8 + static_cast<std::size_t>(to * 44100) * 4;
    if (pos + 8 > wave.size() || last > wave.size() || first >= last)
        return -1;
    double sum = 0;
    for (std::size_t at = first; at < last; at += 4) {
        std::int16_t sample = 0;
        std::memcpy(&sample, wave.data() + at, 2);
        sum += static_cast<double>(sample) * sample;
    }
    return std::sqrt(sum / static_cast<double>((last - first) / 4)) / 32768;
}

TEST(SaveResumeRun, MusicSavedDuringACrossFadePlaysOnInTheLoadingProcessAndItsNextSave) {
    CRunGame game;
    game.dir.Write("game/sound/quiet.wav", SineWave(0.1, 330));
    game.dir.Write("game/sound/loud.wav", SineWave(0.5, 440));
    // The game saves twice; the second save of the loading process is what the third process loads.
    game.dir.Write("game/main.iet", "[splay file=sound/quiet]\n[wait time=300 input=0]\n"
                                    "[sxfade file=sound/loud time=1000]\n[wait time=500 input=0]\n"
                                    "[save file=music.dat]\n[wait time=500 input=0]\n[save file=again.dat]\n"
                                    "[wait time=100000 input=0]\n");
    game.dir.Write("game/load.iet", "[load file=music.dat]\n[stop]\n");
    game.dir.Write("game/again.iet", "[load file=again.dat]\n[stop]\n");
    const auto soundOut = [&game](const std::string& run) {
        return std::vector<std::string>{"-soundout", (game.dir / (run + ".wav")).string()};
    };
    ASSERT_TRUE(game.Run("saved", 180, {}, soundOut("saved")));
    ASSERT_TRUE(game.Run("loaded", 180, "load.iet", soundOut("loaded")));

    ASSERT_TRUE(game.Run("again", 180, "again.iet", soundOut("again")));

    const std::string saved = game.Read("saved.wav");
    const std::string loaded = game.Read("loaded.wav");
    const std::string again = game.Read("again.wav");
    // A sine's level is its amplitude over the square root of two; the loud track alone in the end.
    const double loud = 0.5 / std::sqrt(2.0);
    EXPECT_NEAR(Level(saved, 2.0, 3.0), loud, 0.05 * loud);
    // The loaded game has music from its first moments and ends on the loud track, not on both.
    EXPECT_GT(Level(loaded, 0.2, 0.4), 0.05 * loud);
    EXPECT_NEAR(Level(loaded, 2.0, 3.0), loud, 0.05 * loud) << game.Read("loaded.log");
    EXPECT_NEAR(Level(again, 2.0, 3.0), loud, 0.05 * loud) << game.Read("again.log");
}

TEST(SaveResumeRun, ADebugSkipRebuildsWhatItHeldBackThroughTheSaveData) {
    CRunGame game;
    game.dir.Write("game/sound/loud.wav", SineWave(0.5, 440));
    // The skip runs past the music and a picture, which it only notes; at its target the game is written to memory
    // and rebuilt, which plays the music and loads the picture, and then the handler runs.
    game.dir.Write("game/main.iet", R"([lua]
local e = ...
function skip(e) e:debugSkip{label = "target"} end
function out(e) e:tag{"var", name = "skipped", data = "1"} end
e:setEventHandler{onDebugSkipOut = "out"}
[/lua]
[calllua function=skip]
[splay file=sound/loud]
[lyc id=bg color=0xFFFF0000 width=320 height=240]
[flip]
@
*target
[var name=arrived data=1]
@
)");
    ASSERT_TRUE(game.Run("skip", 60, {}, {"-soundout", (game.dir / "skip.wav").string()}));
    const std::string state = game.Read("skip.json");
    EXPECT_TRUE(HasVariable(state, "skipped", "1")) << state << game.Read("skip.log");
    EXPECT_EQ(state.find("\"arrived\""), std::string::npos) << state;
    EXPECT_NEAR(Level(game.Read("skip.wav"), 0.5, 1.0), 0.5 / std::sqrt(2.0), 0.05) << game.Read("skip.log");
    // The whole screen is the red picture.
    CRunGame red;
    red.dir.Write("game/main.iet", "[lyc id=bg color=0xFFFF0000 width=320 height=240]\n[flip]\n[stop]\n");
    ASSERT_TRUE(red.Run("red", 60));
    EXPECT_EQ(game.Read("skip.png"), red.Read("red.png"));
}

TEST(SaveResumeRun, AGameSavedTwoCallsDeepReturnsThroughBothFilesAfterLoad) {
    CRunGame game;
    game.dir.Write("game/main.iet", "[var name=depth data=0]\n[call file=sub.iet label=inner]\n"
                                    "[var name=back data=\"$back + 'main'\"]\n[stop]\n");
    game.dir.Write("game/sub.iet", "*inner\n[call label=deeper]\n[var name=back data=\"$back + 'sub,'\"]\n[return]\n"
                                   "*deeper\n[var name=depth data=2]\n[save file=calls.dat]\n"
                                   "[var name=back data=deeper,]\n[return]\n");
    game.dir.Write("game/load.iet", "[load file=calls.dat]\n[stop]\n");
    ASSERT_TRUE(game.Run("saved", 5));
    ASSERT_TRUE(game.Run("loaded", 5, "load.iet"));
    const std::string saved = game.Read("saved.json");
    EXPECT_TRUE(HasVariable(saved, "back", "deeper,sub,main")) << saved;
    EXPECT_EQ(GameState(saved), GameState(game.Read("loaded.json"))) << game.Read("loaded.log");
}

TEST(SaveResumeRun, AScriptEditedAboveTheSavedPlaceIsFollowedToTheSameBlock) {
    CRunGame game;
    const std::string script = "[var name=before data=1]\n[save file=edit.dat]\n[var name=after data=1]\n[stop]\n";
    game.dir.Write("game/main.iet", script);
    game.dir.Write("game/load.iet", "[load file=edit.dat]\n[stop]\n");
    ASSERT_TRUE(game.Run("saved", 5));
    // Lines with blocks of their own above the saved place: its index and its line both move by two.
    game.dir.Write("game/main.iet", "[var name=inserted data=1]\n[var name=inserted data=2]\n" + script);
    ASSERT_TRUE(game.Run("loaded", 5, "load.iet"));
    const std::string loaded = game.Read("loaded.json");
    EXPECT_TRUE(HasVariable(loaded, "after", "1")) << loaded;
    EXPECT_EQ(loaded.find("\"inserted\""), std::string::npos) << loaded;
    EXPECT_NE(game.Read("loaded.log").find("ロードデータを自己修復しました file:main.iet index:2->4"),
              std::string::npos)
        << game.Read("loaded.log");

    // A script whose saved block is gone keeps the saved index and says so.
    game.dir.Write("game/main.iet", "[var name=other data=1]\n[var name=other data=2]\n[var name=other data=3]\n"
                                    "[var name=landed data=1]\n[stop]\n");
    ASSERT_TRUE(game.Run("lost", 5, "load.iet"));
    EXPECT_NE(game.Read("lost.log").find("ロードデータの自己修復に失敗しました file:main.iet index:2"),
              std::string::npos)
        << game.Read("lost.log");
    EXPECT_TRUE(HasVariable(game.Read("lost.json"), "landed", "1")) << game.Read("lost.json");
}

TEST(SaveResumeRun, TemporaryFilesOfAKilledSaveAreRemovedWhenTheGameStarts) {
    CRunGame game;
    game.dir.Write("game/main.iet", "[stop]\n");
    // What a save killed before its rename leaves, beside names that only look alike and are not ours to remove.
    const std::vector<std::string> stale{".slot1.dat.velmora-Ab12Cd", ".saveg.dat.velmora-000000"};
    const std::vector<std::string> kept{"slot1.dat.velmora-Ab12Cd", ".slot1.dat.velmora-Ab12C", ".slot1.dat.tmp",
                                        ".notes.velmora-abcdefg"};
    for (const std::string& name : stale)
        game.dir.Write("saves/" + name, "half a save");
    for (const std::string& name : kept)
        game.dir.Write("saves/" + name, "the player's own");
    ASSERT_TRUE(game.Run("start", 3));
    const std::string log = game.Read("start.log");
    for (const std::string& name : stale) {
        EXPECT_FALSE(fs::exists(game.saves / name)) << name;
        EXPECT_NE(log.find(name), std::string::npos) << log;
    }
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(game.saves / name)) << name;
}

} // namespace
} // namespace velmora::test
