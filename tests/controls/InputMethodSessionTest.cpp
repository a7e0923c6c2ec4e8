// Japanese typed through real input methods, IBus and Fcitx 5, each with Anthy in a private D-Bus session: romaji
// typed with xdotool into the engine's window (input-method-session.sh beside this file drives it). The composition
// must show underlined, the input method's candidate window must open at the text, and the committed text must reach
// the script's variable. Each is skipped, saying what is missing, without an X display, xdotool, the input method,
// its Anthy engine or the D-Bus tools.
#include "render/ImageCompare.h"
#include "render/ImageLoaders.h"
#include "render/Surface.h"
#include "support/Process.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace velmora::test {

namespace {

constexpr const char* kGame = "[WINDOWS]\nWIDTH=320\nHEIGHT=240\nCHARSET=UTF-8\n";
// Two entries on one message layer at (10, 10): the first is committed as composed, the second converted.
constexpr const char* kScript = "[caption data=VelmoraIbus]\n"
                                "[font left=10 top=10 width=300 height=100 size=24 face=IPAGothic color=0xFFFFFF "
                                "style=0]\n"
                                "[debugprint data=first]\n[ime varname=t.first]\n[debugprint data=$t.first]\n"
                                "[debugprint data=second]\n[ime varname=t.second]\n[debugprint data=$t.second]\n"
                                "[exit]\n";

struct CInputMethod {
    const char* name;               // as SDL_IM_MODULE names it
    std::vector<const char*> tools; // programs it needs
    std::vector<const char*> files; // and files
    const char* packages;           // where they come from
    bool reportsCaret;              // its caret rectangles can be watched on its bus
};

const CInputMethod kIbus{"ibus",
                         {"ibus-daemon", "ibus", "gsettings", "dbus-monitor"},
                         {"/usr/share/ibus/component/anthy.xml", "/usr/libexec/ibus-ui-gtk3"},
                         "ibus, ibus-anthy, libglib2.0-bin, dbus-bin",
                         true};
const CInputMethod kFcitx{
    "fcitx", {"fcitx5", "fcitx5-remote"}, {"/usr/share/fcitx5/inputmethod/anthy.conf"}, "fcitx5, fcitx5-anthy", false};

// What is missing for a session, or empty.
std::string MissingTools(const CInputMethod& method) {
    if (!std::getenv("DISPLAY"))
        return "no X display";
    std::vector<const char*> tools{"xdotool", "dbus-run-session"};
    tools.insert(tools.end(), method.tools.begin(), method.tools.end());
    for (const char* tool : tools)
        if (RunShellCommand(std::string("PATH=/usr/bin:/bin command -v ") + tool).out.empty())
            return std::string(tool) + " is not installed (packages " + method.packages + ", dbus-daemon, xdotool)";
    for (const char* file : method.files)
        if (!std::filesystem::exists(file))
            return std::string(file) + " is missing (packages " + method.packages + ")";
    return {};
}

// True on failure.
bool LoadPicture(const std::filesystem::path& path, CSurface& out) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.empty() || CImageLoaders::MakeDefault()->Load(out, bytes);
}

// Whitespace-separated integers, a row a line.
std::vector<std::vector<int>> ReadRows(const std::filesystem::path& path) {
    std::vector<std::vector<int>> rows;
    std::istringstream lines(ScratchDir::Read(path));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<int> row;
        for (int value = 0; words >> value;)
            row.push_back(value);
        if (!row.empty())
            rows.push_back(row);
    }
    return rows;
}

class InputMethodSession : public ::testing::TestWithParam<CInputMethod> {};

TEST_P(InputMethodSession, RomajiTypedIsComposedPlacedAndCommitted) {
    const CInputMethod& method = GetParam();
    const std::string missing = MissingTools(method);
    if (!missing.empty())
        GTEST_SKIP() << missing;
    ScratchDir game;
    game.Write("system.ini", kGame);
    game.Write("main.iet", kScript);
    ScratchDir out;
    RunShellCommand("timeout 240 dbus-run-session -- bash " +
                    Quote(SourceRoot() / "tests" / "controls" / "input-method-session.sh") + " " + method.name + " " +
                    Quote(BinaryRoot() / "velmora") + " " + Quote(game.Path()) + " " + Quote(out.Path()) + " >" +
                    Quote(out / "session.txt") + " 2>&1");
    const std::string session = ScratchDir::Read(out / "session.txt");

    // The composition committed as it stood, then a conversion: a word of kanji (whichever Anthy ranks second).
    const std::string log = ReadGameLog(out / "run.log");
    const std::string start = "main.iet(3): first\nmain.iet(5): みお\nmain.iet(6): second\nmain.iet(8): ";
    ASSERT_EQ(log.substr(0, start.size()), start) << log << session;
    const std::string converted = log.substr(start.size());
    ASSERT_GE(converted.size(), 4u) << log;
    EXPECT_EQ(converted.back(), '\n');
    const auto lead = static_cast<unsigned char>(converted[0]);
    EXPECT_TRUE(lead >= 0xE4 && lead <= 0xE9) << "not a kanji: " << converted;

    // The window while "mio" was composed shows what a scripted composition of みお shows: underlined, not plain.
    const auto picture = [&](const std::string& input, const std::string& name, CSurface& outSurface) {
        game.Write("input.txt", input);
        EXPECT_EQ(RunVelmora({game.Path().string(), "-headless", "-clock", "fixed", "-frames", "6", "-input",
                              (game / "input.txt").string(), "-screenshot", (game / name).string()}),
                  0);
        EXPECT_FALSE(LoadPicture(game / name, outSurface)) << name;
    };
    CSurface composed, committed;
    picture("2 compose みお 2\n", "composed.png", composed);
    picture("2 text みお\n", "committed.png", committed);
    CSurface window;
    ASSERT_FALSE(LoadPicture(out / "composing.png", window)) << session;
    EXPECT_TRUE(CompareImages(composed, window, 0).Matches());
    EXPECT_FALSE(CompareImages(committed, window, 0).Matches());

    const std::vector<std::vector<int>> windowAt = ReadRows(out / "window.txt");
    ASSERT_EQ(windowAt.size(), 1u) << session;
    ASSERT_EQ(windowAt[0].size(), 2u);
    // The message layer's first line in screen pixels: 32 high for 24-pixel text.
    const int left = windowAt[0][0] + 10;
    const int top = windowAt[0][1] + 10;
    constexpr int kLineHeight = 32;
    if (method.reportsCaret) {
        // The caret rectangles given to the input method: where each composition began, then after みお (48 pixels
        // of 24-pixel characters) once it was committed.
        bool atStart = false, afterCommit = false;
        for (const std::vector<int>& rect : ReadRows(out / "cursor.txt")) {
            ASSERT_EQ(rect.size(), 4u);
            atStart = atStart || (rect[0] == left && rect[1] == top && rect[3] == kLineHeight);
            afterCommit = afterCommit || (rect[0] == left + 48 && rect[1] == top && rect[3] == kLineHeight);
        }
        EXPECT_TRUE(atStart) << ScratchDir::Read(out / "cursor.txt");
        EXPECT_TRUE(afterCommit) << ScratchDir::Read(out / "cursor.txt");
    }

    // The input method's candidate window opened just below the start of the composition.
    const std::vector<std::vector<int>> candidates = ReadRows(out / "candidates.txt");
    ASSERT_EQ(candidates.size(), 1u) << session;
    ASSERT_EQ(candidates[0].size(), 2u);
    EXPECT_NEAR(candidates[0][0], left, 8);
    EXPECT_GE(candidates[0][1], top + kLineHeight - 4);
    EXPECT_LE(candidates[0][1], top + kLineHeight + 16);
}

INSTANTIATE_TEST_SUITE_P(Methods, InputMethodSession, ::testing::Values(kIbus, kFcitx),
                         [](const ::testing::TestParamInfo<CInputMethod>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace velmora::test
