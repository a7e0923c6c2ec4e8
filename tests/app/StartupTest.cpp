// Start-up: settings, screen-saver mode, the save directory and the boot failure report.
#include "app/Startup.h"
#include "app/BootReport.h"
#include "app/SaveDirectory.h"
#include "app/Settings.h"
#include "file/CharCode.h"
#include "file/DynamicVariables.h"
#include "file/Ini.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace velmora {
namespace {

// Reads the text with LoadDetected and applies it to a fresh store; ApplySettings also sets the
// process character code, which outlasts the returned store.
CDynamicVariables Apply(const std::string& text) {
    CIni ini;
    ini.LoadDetected(text);
    CDynamicVariables store;
    ApplySettings(ini, store);
    return store;
}

TEST(Settings, DefaultsWithoutSystemIni) {
    const CDynamicVariables store = Apply("");
    EXPECT_EQ(store.GetInt("ini.Width"), 800);
    EXPECT_EQ(store.GetInt("ini.Height"), 600);
    EXPECT_EQ(store.GetString("ini.Boot"), "main.iet");
    EXPECT_EQ(store.GetString("ini.Charset"), "SHIFT_JIS");
    EXPECT_EQ(store.GetInt("ini.SavePathCSIDL"), -1);
    EXPECT_FALSE(store.GetBool("ini.Resizable"));
    EXPECT_EQ(store.GetInt("ini.FontCacheSize"), 0); // no default of its own, but read like the others
    // The process character code is process-wide, so this checks what the Apply above left behind.
    EXPECT_EQ(GetProcessCharCode(), kCharCodeShiftJis);
}

// The cases give the rules: CHARSET is upper-cased, RESIZABLE is true only for "1" ("true" reads
// as false), an empty WIDTH keeps 800 while an empty BOOT stays empty, and keys count only under a
// section spelled exactly [WINDOWS].
TEST(Settings, KeyTableRules) {
    struct Case {
        const char* ini;
        const char* key;
        std::string expected;
    };
    const Case cases[] = {
        {"[WINDOWS]\nCHARSET=utf-8\n", "ini.Charset", "UTF-8"},
        {"[WINDOWS]\nRESIZABLE=true\n", "ini.Resizable", "0"},
        {"[WINDOWS]\nRESIZABLE=1\n", "ini.Resizable", "1"},
        {"[WINDOWS]\nWIDTH=\n", "ini.Width", "800"},
        {"[WINDOWS]\nWIDTH=1280\n", "ini.Width", "1280"},
        {"[WINDOWS]\nBOOT=\n", "ini.Boot", ""},
        {"[OTHER]\nWIDTH=1280\n", "ini.Width", "800"},
        {"[windows]\nWIDTH=1280\n", "ini.Width", "800"},
        {"WIDTH=1280\n", "ini.Width", "800"},
        {"[WINDOWS]\nFONT_CACHE_SIZE=5\n", "ini.FontCacheSize", "5"},
        {"[WINDOWS]\nSAVEPATH_CSIDL=26\n", "ini.SavePathCSIDL", "26"},
    };
    for (const Case& c : cases) {
        const CDynamicVariables store = Apply(c.ini);
        std::string actual;
        // The getter has to match the type the key is stored with, as reading it as another type
        // throws, so the key picks the getter and booleans are written as "1" or "0".
        if (std::string(c.key) == "ini.Resizable")
            actual = store.GetBool(c.key) ? "1" : "0";
        else if (std::string(c.key) == "ini.Boot" || std::string(c.key) == "ini.Charset")
            actual = store.GetString(c.key);
        else
            actual = std::to_string(store.GetInt(c.key));
        EXPECT_EQ(actual, c.expected) << c.ini;
    }
}

// Apply is called only for its effect on the process code: "utf-8" gives UTF-8, while "UTF8"
// without the dash leaves Shift_JIS.
TEST(Settings, CharsetChoosesProcessCode) {
    Apply("[WINDOWS]\nCHARSET=utf-8\n");
    EXPECT_EQ(GetProcessCharCode(), kCharCodeUtf8);
    Apply("[WINDOWS]\nCHARSET=UTF8\n");
    EXPECT_EQ(GetProcessCharCode(), kCharCodeShiftJis);
}

// Reading a stored number as a string throws, while a key never stored reads as an empty string or
// 0 without throwing.
TEST(Settings, ReadingAStoredKeyAsAnotherTypeIsAProgrammingError) {
    const CDynamicVariables store = Apply("");
    EXPECT_THROW(store.GetString("ini.Width"), CTypeMismatch);
    EXPECT_EQ(store.GetString("absent"), "");
    EXPECT_EQ(store.GetInt("absent"), 0);
}

// The letters count in either case; "p" gives Exit with or without a value and wins over "s" when
// both are given, and "c" or no option at all shows the saver's title.
TEST(Startup, ScreenSaverRequests) {
    EXPECT_EQ(ScreenSaverOutcome({{"s", ""}}), EStartupOutcome::Run);
    EXPECT_EQ(ScreenSaverOutcome({{"S", ""}}), EStartupOutcome::Run);
    EXPECT_EQ(ScreenSaverOutcome({{"p", "1234"}}), EStartupOutcome::Exit);
    EXPECT_EQ(ScreenSaverOutcome({{"P", ""}, {"s", ""}}), EStartupOutcome::Exit);
    EXPECT_EQ(ScreenSaverOutcome({{"c", ""}}), EStartupOutcome::ShowSaverTitle);
    EXPECT_EQ(ScreenSaverOutcome({}), EStartupOutcome::ShowSaverTitle);
}

// canOpen answers true for the archive and the patches numbered .000 and .012, so the report marks
// the archive <OK> and lists the patches as 0 and 12; when nothing opens, the archive is marked
// <NG>.
TEST(Startup, BootFailureReportListsArchiveAndPatches) {
    CBootState state{"/g/root.pfs", "/g", "/g/save", "main.iet"};
    auto canOpen = [](const std::string& path) {
        return path == "/g/root.pfs" || path == "/g/root.pfs.000" || path == "/g/root.pfs.012";
    };
    EXPECT_EQ(BuildBootFailureReport(state, canOpen),
              "起動スクリプトの読み込みに失敗しました。\n\nパックファイルパス: /g/root.pfs <OK>"
              "\nパッチファイル状況: 0 12 "
              "\nホームディレクトリ: /g\nセーブディレクトリ: /g/save\n起動スクリプトパス: main.iet\n");
    EXPECT_NE(BuildBootFailureReport(state, [](const std::string&) { return false; }).find(" <NG>\n"),
              std::string::npos);
}

// HOME and the XDG folders point into the scratch directory, and user-dirs.dirs sets the documents
// folder to $HOME/Docs, so each expected path lies inside it; setenv changes them for the rest of
// the process.
TEST(SaveDirectory, BaseFolderFollowsCsidl) {
    test::ScratchDir scratch;
    setenv("HOME", scratch.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    scratch.Write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");

    // An empty save path gives the game folder itself whatever the number, and -1 joins the path
    // to the game folder.
    EXPECT_EQ(SettleSaveDirectory("/game", "", 26), "/game");
    EXPECT_EQ(SettleSaveDirectory("/game", "save", -1), "/game/save");
    // Backslashes become path separators, the trailing one is dropped, and the folder is created;
    // 5 follows the documents entry, 0x10 gives Desktop under HOME, and 999 falls back to the data
    // folder.
    EXPECT_EQ(SettleSaveDirectory("/game", "Maker\\Title\\", 26), (scratch / "data/Maker/Title").string());
    EXPECT_TRUE(std::filesystem::is_directory(scratch / "data/Maker/Title"));
    EXPECT_EQ(SettleSaveDirectory("/game", "T", 5), (scratch / "Docs/T").string());
    EXPECT_EQ(SettleSaveDirectory("/game", "T", 0x10), (scratch / "Desktop/T").string());
    EXPECT_EQ(SettleSaveDirectory("/game", "T", 999), (scratch / "data/T").string());
}

} // namespace
} // namespace velmora
