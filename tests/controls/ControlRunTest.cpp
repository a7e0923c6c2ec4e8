// Text entry, dialogs and sliders driven by scripted input through the velmora executable, headless: the variables
// the script sees (printed to the log) and the pictures the controls draw.
#include "render/ImageCompare.h"
#include "render/ImageLoaders.h"
#include "render/Screenshot.h"
#include "render/Surface.h"
#include "support/Process.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace velmora::test {

namespace {

constexpr const char* kGame = "[WINDOWS]\nWIDTH=320\nHEIGHT=240\nCHARSET=UTF-8\n";
// The message layer the input method draws into.
constexpr const char* kMessageFont = "[font left=10 top=10 width=300 height=100 size=24 face=IPAGothic "
                                     "color=0xFFFFFF style=0]\n";

class ControlRun : public ::testing::Test {
protected:
    // Runs the game for `frames` frames with the input script and returns its log (errors and debugprint lines).
    std::string Run(const std::string& script, const std::string& input, int frames,
                    const std::string& screenshot = {}) {
        m_dir.Write("system.ini", kGame);
        m_dir.Write("main.iet", script);
        m_dir.Write("input.txt", input);
        const auto log = m_dir / "run.log";
        std::vector<std::string> arguments{m_dir.Path().string(),
                                           "-headless",
                                           "-clock",
                                           "fixed",
                                           "-frames",
                                           std::to_string(frames),
                                           "-log",
                                           log.string(),
                                           "-debugmode",
                                           "1",
                                           "-debuglevel",
                                           "1",
                                           "-input",
                                           (m_dir / "input.txt").string()};
        if (!screenshot.empty()) {
            arguments.push_back("-screenshot");
            arguments.push_back((m_dir / screenshot).string());
        }
        m_status = RunVelmora(arguments);
        return ScratchDir::Read(log);
    }

    // True on failure.
    bool Load(const std::string& name, CSurface& out) {
        std::ifstream in(m_dir / name, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return bytes.empty() || CImageLoaders::MakeDefault()->Load(out, bytes);
    }

    // A plain opaque picture for the slider's images.
    void WritePicture(const std::string& name, int width, int height, std::uint8_t grey) {
        std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4, grey);
        ASSERT_FALSE(WritePixelsPng(pixels, width, height, (m_dir / name).string()));
    }

    ScratchDir m_dir;
    int m_status = -1;
};

TEST_F(ControlRun, ANameTypedIntoTheMessageLayerIsCorrectedAndCommittedWithEnter) {
    const std::string script =
        std::string(kMessageFont) + "[ime varname=t.name default=Al]\n[debugprint data=$t.name]\n";
    struct CCase {
        const char* input;
        const char* log;
    };
    const CCase cases[] = {
        {"2 click enter\n", "main.iet(3): Al\n"},
        {"2 text ex\n4 text i\n6 click backspace\n8 click enter\n", "main.iet(3): Alex\n"},
        // Backspace takes a whole three-byte character, and nothing from an empty text.
        {"2 click backspace\n4 click backspace\n6 click backspace\n8 text ミオx\n10 click backspace\n12 click enter\n",
         "main.iet(3): ミオ\n"},
        // Keys typed while the input method composes belong to it; the result arrives as committed text.
        {"2 compose みお 2\n4 click backspace\n6 click enter\n8 text 美緒\n10 compose\n12 click enter\n",
         "main.iet(3): Al美緒\n"},
        // Text that is not UTF-8 is dropped with a log line.
        {"2 text \xff\xfe\n4 click enter\n",
         "ime: text from the input method that is not UTF-8 was dropped\nmain.iet(3): Al\n"},
        // Without Enter the script keeps waiting.
        {"2 text ex\n", ""},
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(Run(script, c.input, 20), c.log) << c.input;
        EXPECT_EQ(m_status, 0) << c.input;
    }
}

TEST_F(ControlRun, EntriesOneAfterAnotherEachTakeTheirOwnText) {
    // The second entry starts in the same frame in which the first ends.
    const std::string script = std::string(kMessageFont) + "[ime varname=t.first]\n[ime varname=t.second]\n"
                                                           "[debugprint data=$t.first]\n[debugprint data=$t.second]\n";
    EXPECT_EQ(Run(script, "2 text ab\n4 click enter\n8 text cd\n10 click enter\n", 20),
              "main.iet(4): ab\nmain.iet(5): cd\n");
}

TEST_F(ControlRun, TheCompositionIsDrawnUnderlinedAndReplacedByItsResult) {
    const std::string script = std::string(kMessageFont) + "[ime varname=t.name]\n";
    // A composition shown against the same text committed: only an underline below the glyphs differs.
    Run(script, "2 compose みお 2\n", 6, "composing.png");
    Run(script, "2 text みお\n", 6, "committed.png");
    // The result of the composition looks exactly like text typed directly.
    Run(script, "2 compose みお 2\n3 text 美緒\n4 compose\n", 6, "result.png");
    Run(script, "2 text 美緒\n", 6, "typed.png");
    CSurface composing, committed, result, typed;
    ASSERT_FALSE(Load("composing.png", composing));
    ASSERT_FALSE(Load("committed.png", committed));
    ASSERT_FALSE(Load("result.png", result));
    ASSERT_FALSE(Load("typed.png", typed));

    const CImageDifference underline = CompareImages(committed, composing, 0);
    ASSERT_FALSE(underline.Matches());
    // The difference is a thin band across the two characters, below the top half of the line.
    EXPECT_LE(underline.bottom - underline.top, 3);
    EXPECT_GE(underline.top, 10 + 12);
    EXPECT_GE(underline.right - underline.left, 40);
    EXPECT_TRUE(CompareImages(typed, result, 0).Matches());
}

TEST_F(ControlRun, AnEditBoxReportsTypingAndDecidesOnlyAfterItsFirstSecond) {
    const std::string script = "[ime type=field left=20 top=20 width=200 height=30 varname=t.name default=]\n"
                               "[debugprint data=$t.name]\n";
    struct CCase {
        const char* input;
        const char* log;
    };
    const CCase cases[] = {
        // Enter within the first second is swallowed.
        {"2 text a\n3 text b\n4 text c\n5 click enter\n", ""},
        {"2 text a\n3 text b\n4 text c\n80 click enter\n", "main.iet(2): abc\n"},
        // Shift with Left selects "bc"; Delete removes the selection.
        {"2 text abcd\n3 click left\n5 down shift\n6 click left\n8 click left\n10 up shift\n11 click 46\n"
         "80 click enter\n",
         "main.iet(2): ad\n"},
        {"2 text bc\n3 click 36\n4 text a\n5 click 35\n6 text d\n80 click enter\n", "main.iet(2): abcd\n"},
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(Run(script, c.input, 90), c.log) << c.input;
        EXPECT_EQ(m_status, 0) << c.input;
    }
}

TEST_F(ControlRun, ADialogSetsItsVariablesFromOkCancelEnterAndEscape) {
    const std::string script = "[dialog varname=t.ok textfield=t.text textfieldsize=4 message=名前 title=Name]\n"
                               "[debugprint data=$t.ok]\n[debugprint data=$t.text]\n";
    // The dialog is 240 x 80 on the 320 x 240 screen: OK at (50, 136) and Cancel at (170, 136), 100 x 30 each.
    struct CCase {
        const char* input;
        const char* log;
    };
    const CCase cases[] = {
        {"40 click enter\n", "main.iet(2): 1\nmain.iet(3): 名前\n"},
        {"5 text は\n40 click esc\n", "main.iet(2): 0\nmain.iet(3): 名前は\n"},
        // Answers within the first half second are ignored.
        {"5 click enter\n10 click esc\n", ""},
        {"5 click enter\n40 click esc\n", "main.iet(2): 0\nmain.iet(3): 名前\n"},
        // The text is cut to four characters.
        {"5 click 36\n6 down shift\n7 click 35\n8 up shift\n9 text あいうえお\n40 click enter\n",
         "main.iet(2): 1\nmain.iet(3): あいうえ\n"},
        {"0 move 200 150\n40 click lbutton\n", "main.iet(2): 0\nmain.iet(3): 名前\n"},
        {"0 move 100 150\n40 click lbutton\n", "main.iet(2): 1\nmain.iet(3): 名前\n"},
        // Tab moves the focus from the field to OK to Cancel; Enter still answers OK.
        {"5 click tab\n6 click tab\n7 text x\n40 click enter\n", "main.iet(2): 1\nmain.iet(3): 名前\n"},
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(Run(script, c.input, 50), c.log) << c.input;
        EXPECT_EQ(m_status, 0) << c.input;
    }
}

TEST_F(ControlRun, AMessageDialogWithoutCancelAnswersOkAndKeepsTheGameFromClicks) {
    const std::string script =
        "[lyc id=bg width=320 height=240 color=0x000000]\n[lyevent id=bg type=click mode=init label=clicked]\n"
        "[dialog message=Note title=Note]\n[debugprint data=answered]\n[stop]\n*clicked\n"
        "[debugprint data=clicked]\n[stop]\n";
    // The dialog is 240 x 80: without Cancel, OK alone sits in the middle at (110, 136), 100 x 30; a click beside
    // it answers nothing and does not reach the layer behind.
    EXPECT_EQ(Run(script, "0 move 230 150\n40 click lbutton\n", 50), "");
    EXPECT_EQ(Run(script, "0 move 150 150\n40 click lbutton\n", 50), "main.iet(4): answered\n");
}

TEST_F(ControlRun, ASliderFollowsTheDragClampedToItsTrack) {
    WritePicture("track.png", 200, 20, 0x80);
    WritePicture("knob.png", 20, 20, 0xFF);
    const std::string slider = "[var name=t.v data=15]\n"
                               "[slider id=1 x=50 y=100 width=200 background_path=track.png "
                               "controller_path=knob.png var_min=10 var_max=20 var_name=t.v]\n";
    const std::string print = "[wait time=800]\n[debugprint data=$t.v]\n";
    struct CCase {
        const char* input;
        const char* value;
    };
    const CCase cases[] = {
        {"", "15"},
        {"0 move 150 110\n2 down lbutton\n4 move 0 110\n6 up lbutton\n", "10"},
        {"0 move 150 110\n2 down lbutton\n4 move 319 110\n6 up lbutton\n", "20"},
        // The knob's middle under the pointer: x 160 puts its left edge at 150, 100 of the 180-pixel track.
        {"0 move 60 110\n2 down lbutton\n4 move 160 110\n6 up lbutton\n", "15"},
        {"0 move 60 110\n2 down lbutton\n4 move 132 110\n6 up lbutton\n", "14"},
        // A press that begins off the track drags nothing.
        {"0 move 20 110\n2 down lbutton\n4 move 150 110\n6 move 300 110\n8 up lbutton\n", "15"},
        // A vertical drag along a horizontal slider moves nothing along its axis.
        {"0 move 150 110\n2 down lbutton\n4 move 150 200\n6 up lbutton\n", "15"},
        // A finger drags as the button does, and likewise only from the track.
        {"2 touchdown 1 150 110\n4 touchmove 1 0 110\n6 touchup 1 0 110\n", "10"},
        {"2 touchdown 1 150 110\n4 touchmove 1 60 110\n6 touchmove 1 319 110\n8 touchup 1 319 110\n", "20"},
        {"2 touchdown 1 60 110\n4 touchmove 1 160 110\n6 touchup 1 160 110\n", "15"},
        {"2 touchdown 1 20 110\n4 touchmove 1 150 110\n6 touchmove 1 300 110\n8 touchup 1 300 110\n", "15"},
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(Run(slider + print, c.input, 60), std::string("main.iet(4): ") + c.value + "\n") << c.input;
        EXPECT_EQ(m_status, 0) << c.input;
    }
    // uidel takes the slider away: the same drag then changes nothing.
    EXPECT_EQ(Run(slider + "[uidel id=1]\n" + print, "0 move 150 110\n2 down lbutton\n4 move 0 110\n", 60),
              "main.iet(5): 15\n");
}

TEST_F(ControlRun, APressedSliderStepsWithItsArrowKeys) {
    WritePicture("track.png", 200, 20, 0x80);
    WritePicture("knob.png", 20, 20, 0xFF);
    WritePicture("column.png", 20, 200, 0x80);
    const std::string print = "[wait time=800]\n[debugprint data=$t.v]\n";
    // Pressed on the track (the knob does not move: the pointer rests on its middle), the slider takes the keys.
    const std::string press = "0 move 150 110\n2 click lbutton\n";
    const auto slider = [](const char* range, const char* now, const char* axis, const char* picture) {
        return std::string("[var name=t.v data=") + now + "]\n[slider id=1 x=50 y=100 " + axis +
               "=200 background_path=" + picture + " controller_path=knob.png " + range + " var_name=t.v]\n";
    };
    const std::string across = slider("var_min=10 var_max=20", "15", "width", "track.png");
    // 0 to 100 goes in steps of a twentieth; the top of a vertical slider is its minimum.
    const std::string down = slider("var_min=0 var_max=100", "50", "height", "column.png");
    // The right arrow heads for var_max, even when it is the smaller end.
    const std::string reversed = slider("var_min=20 var_max=10", "15", "width", "track.png");
    struct CCase {
        const std::string& script;
        std::string input;
        const char* value;
    };
    const CCase cases[] = {
        {across, press + "5 click right\n7 click right\n", "17"},
        {across, press + "5 click left\n7 click left\n9 click left\n11 click left\n13 click left\n15 click left\n",
         "10"},
        {across, press + "5 click 35\n7 click right\n", "20"},
        {across, press + "5 click 36\n", "10"},
        // Keys along the other axis, keys before any press and keys after a press elsewhere change nothing.
        {across, press + "5 click up\n7 click down\n", "15"},
        {across, "5 click right\n", "15"},
        {across, press + "4 move 10 10\n5 click lbutton\n7 click right\n", "15"},
        {down, "0 move 60 200\n2 click lbutton\n5 click down\n", "55"},
        {down, "0 move 60 200\n2 click lbutton\n5 click up\n7 click right\n", "45"},
        {reversed, press + "5 click right\n", "14"},
        {reversed, press + "5 click 35\n", "10"},
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(Run(c.script + print, c.input, 60), "main.iet(4): " + std::string(c.value) + "\n") << c.input;
        EXPECT_EQ(m_status, 0) << c.input;
    }
    // The knob goes where the value puts it: End leaves the same picture as a drag to the far right.
    Run(across + "[stop]\n", press + "5 click 35\n", 20, "end.png");
    Run(across + "[stop]\n", "0 move 150 110\n2 down lbutton\n4 move 319 110\n6 up lbutton\n", 20, "dragged.png");
    CSurface end, dragged;
    ASSERT_FALSE(Load("end.png", end));
    ASSERT_FALSE(Load("dragged.png", dragged));
    EXPECT_TRUE(CompareImages(end, dragged, 0).Matches());
}

TEST_F(ControlRun, ASliderWithoutItsImagesOrOrientationIsReported) {
    WritePicture("track.png", 200, 20, 0x80);
    const std::string error = "パラメータが不足しているか、間違っています。";
    const char* const scripts[] = {
        "[slider id=1 width=200 background_path=track.png controller_path=missing.png var_min=0 var_max=9 "
        "var_name=t.v]\n",
        "[slider id=1 background_path=track.png controller_path=track.png var_min=0 var_max=9 var_name=t.v]\n",
    };
    for (const char* script : scripts) {
        const std::string log = Run(script, "", 5);
        EXPECT_NE(log.find(error), std::string::npos) << log;
        EXPECT_EQ(log.rfind("main.iet(1): [slider", 0), 0u) << log;
    }
}

} // namespace
} // namespace velmora::test
