// The backlog through the velmora executable: the player's keys open it on the newest page and scroll it, the
// replayed pages look as they did when first shown, a voice line clicked in it is heard again, its pages survive a
// save loaded by another process, and a reset empties it.
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSystemIni = "[WINDOWS]\nWIDTH=320\nHEIGHT=240\nCHARSET=UTF-8\nBOOT=main.iet\n";

// Three pages; the message layer fades out at once while the backlog covers it (its hide list), so the screen
// shows only the replayed page, where the page first stood. The pages keep their font changes.
constexpr const char* kPages = R"([fontdefault face=IPAGothic size=20 color=0xFFFFFF]
[chgmsg id=message]
[font left=10 top=100 width=300 height=120]
[backlog allow=1 messagelayer=backlog includefont=1]
[scetween mode=init type=hide]
[scetween mode=add type=hide param=alpha diff=-255 time=0]
[setonbacklogin handler=debugprint level=1 data=backlogin]
[setonbacklogout handler=debugprint level=1 data=backlogout]
[print data="Page one"]@
[rp]
[font color=0xFF8080][print data="Page two"][/font][rt][print data="second line"]@
[rp]
[print data="Page three"]@
[debugprint level=1 data=end]
[stop]
)";

// A mono 16-bit WAVE of a constant level.
std::string Beep(int samples) {
    std::string data;
    for (int i = 0; i < samples; ++i) {
        data += static_cast<char>(0x20);
        data += static_cast<char>(0x4E); // 20000
    }
    const auto le = [](std::uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    };
    return "RIFF" + le(36 + static_cast<std::uint32_t>(data.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
           le(44100, 4) + le(88200, 4) + le(2, 2) + le(16, 2) + "data" +
           le(static_cast<std::uint32_t>(data.size()), 4) + data;
}

// How often `part` occurs in `text`.
int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The script with one part of it replaced.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class BackLogRun : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir.Write("game/system.ini", kSystemIni);
        m_dir.Write("game/main.iet", kPages);
        fs::create_directories(m_dir / "saves");
    }
    // Runs `frames` frames with the scripted input; true when the run ended cleanly.
    bool Run(const std::string& name, int frames, const std::string& input, std::vector<std::string> extra = {}) {
        m_dir.Write(name + ".input", input);
        std::vector<std::string> words{(m_dir / "game").string(),
                                       "-headless",
                                       "-clock",
                                       "fixed",
                                       "-frames",
                                       std::to_string(frames),
                                       "-savedir",
                                       (m_dir / "saves").string(),
                                       "-debugmode",
                                       "1",
                                       "-debuglevel",
                                       "1",
                                       "-input",
                                       (m_dir / (name + ".input")).string(),
                                       "-log",
                                       (m_dir / (name + ".log")).string(),
                                       "-screenshot",
                                       (m_dir / (name + ".png")).string()};
        words.insert(words.end(), extra.begin(), extra.end());
        return RunVelmora(words) == 0;
    }
    std::string Read(const std::string& file) const { return ScratchDir::Read(m_dir / file); }
    // Whether two runs left the same picture.
    bool SamePicture(const std::string& a, const std::string& b) const { return Read(a + ".png") == Read(b + ".png"); }
    // How often the run's log has a line ending in `text`.
    int LogLines(const std::string& name, const std::string& text) const {
        return Occurrences(Read(name + ".log"), text + "\n");
    }

    ScratchDir m_dir;
};

constexpr const char* kToPageThree = "5 click lbutton\n10 click lbutton\n";

TEST_F(BackLogRun, TheWheelOpensOnTheNewestPageAndScrollsAsThePagesWereShown) {
    // Each page as first shown.
    ASSERT_TRUE(Run("page1", 5, ""));
    ASSERT_TRUE(Run("page2", 10, "5 click lbutton\n"));
    ASSERT_TRUE(Run("page3", 15, kToPageThree));
    ASSERT_FALSE(SamePicture("page1", "page2")) << "the pages are not drawn: is IPAGothic installed?";
    ASSERT_FALSE(SamePicture("page2", "page3"));

    struct CCase {
        const char* name;
        const char* keys;
        const char* shows;
        int in, out;
    };
    const CCase cases[] = {
        {"open", "15 wheel up\n", "page2", 1, 0},
        {"older", "15 wheel up\n20 wheel up\n", "page1", 1, 0},
        // Older on the first page keeps it.
        {"oldest", "15 wheel up\n20 wheel up\n25 wheel up\n", "page1", 1, 0},
        {"arrow keys", "15 down 38\n16 up 38\n20 down 38\n21 up 38\n25 down 40\n26 up 40\n", "page2", 1, 0},
        // Newer on the newest page leaves the backlog: the page in progress is back.
        {"leave", "15 wheel up\n20 wheel down\n", "page3", 1, 1},
        {"close key", "15 wheel up\n20 wheel up\n25 click rbutton\n", "page3", 1, 1},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Run(c.name, 30, std::string(kToPageThree) + c.keys));
        EXPECT_TRUE(SamePicture(c.name, c.shows)) << "not " << c.shows;
        EXPECT_EQ(LogLines(c.name, "backlogin"), c.in) << Read(std::string(c.name) + ".log");
        EXPECT_EQ(LogLines(c.name, "backlogout"), c.out);
        // The script waits in the page in progress throughout.
        EXPECT_EQ(LogLines(c.name, "end"), 0);
    }
    // After leaving, the click wait goes on where it was.
    ASSERT_TRUE(Run("after", 40, std::string(kToPageThree) + "15 wheel up\n20 wheel down\n30 click lbutton\n"));
    EXPECT_EQ(LogLines("after", "end"), 1) << Read("after.log");
}

TEST_F(BackLogRun, WithoutIncludeFontAPageIsReplayedInTheFontItBeganWith) {
    const std::string pages = Replaced(kPages, " includefont=1", "");
    const std::string plain =
        Replaced(pages, "[font color=0xFF8080][print data=\"Page two\"][/font]", "[print data=\"Page two\"]");
    m_dir.Write("game/main.iet", plain);
    ASSERT_TRUE(Run("plain", 10, "5 click lbutton\n"));
    m_dir.Write("game/main.iet", pages);
    ASSERT_TRUE(Run("red", 10, "5 click lbutton\n"));
    ASSERT_FALSE(SamePicture("plain", "red"));
    ASSERT_TRUE(Run("replayed", 20, std::string(kToPageThree) + "15 wheel up\n"));
    EXPECT_TRUE(SamePicture("replayed", "plain"));
}

TEST_F(BackLogRun, WhileOpenTheHideSetIsHiddenAndTheBacklogLayerShown) {
    m_dir.Write("game/main.iet", R"([chgmsg id=message]
[backlog allow=1 messagelayer=backlog hide=box layer=mark]
[lyc id=box color=0xFFFF0000 width=20 height=20]
[lyc id=mark color=0xFF00FF00 width=20 height=20]
[lyprop id=mark left=40 visible=0]
[flip]
[print data=one]@
[rp]
[print data=two]@
[stop]
)");
    struct CCase {
        const char* name;
        const char* keys;
        const char* box;
        const char* mark;
    };
    const CCase cases[] = {
        {"reading", "5 click lbutton\n", "\"visible\": 1", "\"visible\": 0"},
        {"open", "5 click lbutton\n10 wheel up\n", "\"visible\": 0", "\"visible\": 1"},
        {"closed", "5 click lbutton\n10 wheel up\n15 click escape\n", "\"visible\": 1", "\"visible\": 0"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dump = std::string(c.name) + ".json";
        ASSERT_TRUE(Run(c.name, 20, c.keys, {"-dumpstate", (m_dir / dump).string()}));
        const std::string json = Read(dump);
        const auto layer = [&json](const std::string& id) {
            const std::size_t at = json.find("\"" + id + "\": {");
            return at == std::string::npos ? std::string() : json.substr(at, json.find('}', at) - at);
        };
        EXPECT_NE(layer("box").find(c.box), std::string::npos) << layer("box");
        EXPECT_NE(layer("mark").find(c.mark), std::string::npos) << layer("mark");
    }
}

TEST_F(BackLogRun, NothingOpensWithoutPagesOrWhenNotAllowed) {
    ASSERT_TRUE(Run("page1", 5, ""));
    ASSERT_TRUE(Run("nopages", 10, "3 wheel up\n"));
    EXPECT_TRUE(SamePicture("nopages", "page1"));
    EXPECT_EQ(LogLines("nopages", "backlogin"), 0);

    // The backlog's message layer may not be the one being read: its page in progress would be lost.
    m_dir.Write("game/main.iet", Replaced(kPages, "messagelayer=backlog", "messagelayer=message"));
    ASSERT_TRUE(Run("page3", 15, kToPageThree));
    ASSERT_TRUE(Run("same", 30, std::string(kToPageThree) + "15 wheel up\n20 click lbutton\n"));
    EXPECT_TRUE(SamePicture("same", "page3"));
    EXPECT_EQ(LogLines("same", "backlogin"), 0);
    EXPECT_EQ(LogLines("same", "end"), 1) << Read("same.log");
    EXPECT_NE(Read("same.log").find("the backlog cannot open: its message layer message is the one being read"),
              std::string::npos);

    m_dir.Write("game/main.iet", Replaced(kPages, "allow=1", "allow=0"));
    ASSERT_TRUE(Run("page3", 15, kToPageThree));
    ASSERT_TRUE(Run("refused", 20, std::string(kToPageThree) + "15 wheel up\n"));
    EXPECT_TRUE(SamePicture("refused", "page3"));
    EXPECT_EQ(LogLines("refused", "backlogin"), 0);
}

TEST_F(BackLogRun, PagesComeBackWithASaveLoadedByAnotherProcess) {
    // The saved game also carries a voice line and a scroll list of the backlog.
    m_dir.Write("game/beep.wav", Beep(441));
    std::string saving =
        Replaced(kPages, "[print data=\"Page three\"]@", "[print data=\"Page three\"][save file=s1.dat]@");
    saving = Replaced(saving, "[print data=\"Page one\"]@",
                      "[voice id=voice file=beep.wav][print data=\"Page one\"][/voice]@");
    saving = Replaced(saving, "[setonbacklogin",
                      "[scetween mode=add type=backlog_down_in param=alpha diff=-255 time=0]\n[setonbacklogin");
    m_dir.Write("game/main.iet", saving);
    m_dir.Write("game/load.iet", "[load file=s1.dat]\n[stop]\n");
    ASSERT_TRUE(Run("page1", 5, ""));
    ASSERT_TRUE(Run("page2", 10, "5 click lbutton\n"));
    ASSERT_TRUE(Run("saved", 15, kToPageThree));
    ASSERT_TRUE(fs::exists(m_dir / "saves" / "s1.dat")) << Read("saved.log");
    // What the file holds, as velmora-tool explains it: each page with its rectangle (the text's box in the message
    // layer: left 10, top 100), the voice line among its blocks, and the scroll list set by scetween.
    const CProcessRun dump =
        RunShellCommand(Quote(BinaryRoot() / "velmora-tool") + " save dump " + Quote(m_dir / "saves" / "s1.dat"));
    ASSERT_EQ(dump.status, 0);
    EXPECT_EQ(Occurrences(dump.out, "\"rect\":[10,100,"), 2) << dump.out;
    EXPECT_EQ(Occurrences(dump.out, "\"tag\":\"voice\""), 1);
    EXPECT_EQ(Occurrences(dump.out, "\"tag\":\"/voice\""), 1);
    EXPECT_EQ(Occurrences(dump.out, "\"downIn\":[{\"target\":2"), 1);
    EXPECT_EQ(Occurrences(dump.out, "\"upOut\":[]"), 1);

    ASSERT_TRUE(Run("loaded", 20, "10 wheel up\n", {"-start", "load.iet"}));
    EXPECT_TRUE(SamePicture("loaded", "page2")) << Read("loaded.log");
    ASSERT_TRUE(Run("loadedolder", 20, "10 wheel up\n15 wheel up\n", {"-start", "load.iet"}));
    EXPECT_TRUE(SamePicture("loadedolder", "page1"));
}

TEST_F(BackLogRun, AResetEmptiesTheBacklog) {
    m_dir.Write("game/main.iet", R"([chgmsg id=message]
[var system=get_backlog_size name=t.pages]
[debugprint level=1 data="$'pages ' + t.pages"]
[if estimate="$s.resetdone == 1"]
[stop]
[/if]
[print data=one][rp]
[print data=two][rp]
[var system=get_backlog_size name=t.pages]
[debugprint level=1 data="$'pages ' + t.pages"]
[var name=s.resetdone data=1]
[reset]
)");
    // The reset's transition takes a second.
    ASSERT_TRUE(Run("reset", 80, ""));
    const std::string log = Read("reset.log");
    EXPECT_EQ(LogLines("reset", "pages 0"), 2) << log;
    EXPECT_EQ(LogLines("reset", "pages 2"), 1) << log;
}

// The scrollable layer through the backloglayer tag: margins and offsets, the scroll maximum, the pages shown as
// the layer's top moves (clamped), clear refused while pages are shown, and unbinding.
constexpr const char* kScrollable = R"([fontdefault face=IPAGothic size=20 color=0xFFFFFF]
[chgmsg id=message]
[font left=10 top=10 width=300 height=40]
[print data=one][rp]
[var name=s.backlog.annotation data=second]
[print data=two][rp]
[var name=s.backlog.annotation data=third]
[print data=three][rp]
[backloglayer set_margin_top=nan set_margin_middle=1e99 set_margin_bottom=7px]
[backloglayer id="" bind=1]
[backloglayer id=backlog]
[backloglayer set_margin_top=5 set_margin_middle=10 set_margin_bottom=5 bind=1 get_page_size=t.size get_scroll_max=t.scroll page=1 get_page_offset=t.offset1 get_page_annotation=t.note1]
[flip][wait time=50]
[backloglayer get_displayed_page_min=t.newestmin get_displayed_page_max=t.newestmax]
[lyprop id=backlog top=0]
[flip][wait time=50]
[backloglayer get_displayed_page_min=t.oldestmin get_displayed_page_max=t.oldestmax]
[lyprop id=backlog top=-1000]
[flip][wait time=50]
[backloglayer get_displayed_page_min=t.clampmin page=7 get_page_annotation=t.none]
[backloglayer clear=1 get_page_size=t.kept]
[backloglayer bind=0]
[flip][wait time=50]
[backloglayer get_displayed_page_min=t.closedmin clear=1 get_page_size=t.cleared]
[stop]
)";

// An integer variable of a -dumpstate file, or -999 when it is missing.
int Variable(const std::string& json, const std::string& name) {
    const std::size_t at = json.find("\"" + name + "\": ");
    return at == std::string::npos ? -999 : std::atoi(json.c_str() + at + name.size() + 4);
}

TEST_F(BackLogRun, TheScrollableLayerStacksThePagesAndScrollsThroughThem) {
    m_dir.Write("game/main.iet", kScrollable);
    ASSERT_TRUE(Run("scroll", 30, "", {"-dumpstate", (m_dir / "scroll.json").string()}));
    const std::string json = Read("scroll.json");
    // Pages one line high each: the second lies after the top margin, the first page and the middle margin.
    const int height = Variable(json, "t.offset1") - 5 - 10;
    ASSERT_GT(height, 10) << json;
    EXPECT_EQ(Variable(json, "t.size"), 3);
    // 5 + 3 pages + 2 middle margins + 5 against the visible height of 40 (the message layer's text box).
    EXPECT_EQ(Variable(json, "t.scroll"), 5 + 3 * height + 20 + 5 - 40);
    EXPECT_NE(json.find("\"t.note1\": \"second\""), std::string::npos);
    EXPECT_EQ(json.find("t.none"), std::string::npos) << "page 7 does not exist";
    // Bound, the newest page shows; at top 0 the oldest; a top far below is clamped back to the newest.
    EXPECT_EQ(Variable(json, "t.newestmin"), 2);
    EXPECT_EQ(Variable(json, "t.newestmax"), 2);
    EXPECT_EQ(Variable(json, "t.oldestmin"), 0);
    EXPECT_EQ(Variable(json, "t.oldestmax"), 0);
    EXPECT_EQ(Variable(json, "t.clampmin"), 2);
    EXPECT_EQ(Variable(json, "t.kept"), 3) << "clear while pages are shown";
    EXPECT_EQ(Variable(json, "t.closedmin"), -1);
    EXPECT_EQ(Variable(json, "t.cleared"), 0);
    // Margins that are no finite numbers are refused, each with its reason.
    const std::string log = Read("scroll.log");
    for (const char* refused :
         {"set_margin_top takes a finite number (nan)", "set_margin_middle takes a finite number (1e99)",
          "set_margin_bottom takes a finite number (7px)",
          "the backlog has no name, so it cannot be put in the layer tree"})
        EXPECT_NE(log.find(refused), std::string::npos) << refused << "\n" << log;
}

// The loudest sample of the frames [from, to) of a -soundout file (44100 Hz stereo, 735 samples a frame).
int Loudest(const std::string& wave, int from, int to) {
    const std::size_t data = wave.find("data");
    if (data == std::string::npos)
        return -1;
    int loudest = 0;
    for (std::size_t frame = static_cast<std::size_t>(from) * 735; frame < static_cast<std::size_t>(to) * 735;
         ++frame) {
        const std::size_t at = data + 8 + frame * 4;
        if (at + 2 > wave.size())
            break;
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(wave[at]) |
                                                      static_cast<std::uint8_t>(wave[at + 1]) << 8);
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    return loudest;
}

TEST_F(BackLogRun, AVoiceLineClickedInTheBacklogIsHeardAgain) {
    m_dir.Write("game/beep.wav", Beep(4410)); // 0.1 s, six frames
    m_dir.Write("game/main.iet", Replaced(kPages, "[print data=\"Page one\"]@",
                                          "[voice id=voice file=beep.wav][print data=\"Page one\"][/voice]@"));
    const fs::path sound = m_dir / "voice.wav";
    // Page two, then the backlog's older page (page one), then a click on its voice line.
    const std::string keys = "5 click lbutton\n15 wheel up\n20 wheel up\n25 move 40 110\n40 click lbutton\n";
    ASSERT_TRUE(Run("voice", 60, keys, {"-soundout", sound.string()}));
    const std::string heard = Read("voice.wav");
    EXPECT_GT(Loudest(heard, 0, 8), 1000) << "the voice plays when its line is shown";
    EXPECT_EQ(Loudest(heard, 12, 40), 0);
    EXPECT_GT(Loudest(heard, 40, 50), 1000) << Read("voice.log");

    // Without the click nothing more is heard.
    ASSERT_TRUE(Run("silent", 60, "5 click lbutton\n15 wheel up\n20 wheel up\n25 move 40 110\n",
                    {"-soundout", (m_dir / "silent.wav").string()}));
    EXPECT_EQ(Loudest(Read("silent.wav"), 12, 60), 0);
}

} // namespace
} // namespace velmora::test
