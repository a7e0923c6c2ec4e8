// System tags: callnative, file, debug, debugreload, caption and openbrowser without a window, rclick, avoid.
#include "EngineTestFixture.h"
#include "app/WindowEngineHost.h"
#include "support/HeadlessScreen.h"
#include "support/ScratchDir.h"

#include <filesystem>

namespace velmora::test {

namespace {

using SystemTags = EngineTest;

// Both callnative calls are expected to leave an empty string in their result variable and log
// nothing: the first finds text but no Delete export to give it back with, and the second cannot
// load its library at all.
TEST_F(SystemTags, CallnativeStoresTheEmptyStringWithoutADeleteExportOrALibrary) {
    // Both results start as "old", so an empty value afterwards shows that the tag wrote the
    // result rather than leaving it alone.
    Engine().Variables().SetString("r1", "old");
    Engine().Variables().SetString("r2", "old");
    // getenv returns text, but the C library has no Delete to give it back with.
    Engine().Execute(CScriptBlock("callnative",
                                  {{"module", "libc.so.6"}, {"method", "getenv"}, {"param", "PATH"}, {"result", "r1"}},
                                  1),
                     false);
    Engine().Execute(CScriptBlock("callnative", {{"module", "no_such_library"}, {"method", "f"}, {"result", "r2"}}, 1),
                     false);
    // Find confirms that r1 still exists after the call, so the check below reads a stored value.
    ASSERT_NE(Engine().Variables().Find("r1"), nullptr);
    EXPECT_EQ(Engine().Variables().GetString("r1"), "");
    EXPECT_EQ(Engine().Variables().GetString("r2"), "");
    EXPECT_TRUE(Lines().empty());
}

// Neither "new" nor "deeper" exists under the scratch folder before the copy, so a successful read
// shows that copy creates the missing folders.
TEST_F(SystemTags, FileTagCopiesIntoNewFoldersDeletesAndReportsMissingSources) {
    ScratchDir dir;
    const auto source = dir.Write("a.txt", "payload");
    const std::string target = (dir / "new/deeper/b.txt").string();
    Engine().Execute(CScriptBlock("file", {{"command", "copy"}, {"src", source.string()}, {"dst", target}}, 1), false);
    EXPECT_EQ(ScratchDir::Read(target), "payload");
    // The delete uses a target attribute, while copy uses src and dst.
    Engine().Execute(CScriptBlock("file", {{"command", "delete"}, {"target", target}}, 2), false);
    EXPECT_FALSE(std::filesystem::exists(target));
    // The third copy names a source that was never written; the assertion of exactly one line also
    // proves that the copy and delete before it logged nothing.
    Engine().Execute(CScriptBlock("file", {{"command", "copy"}, {"src", (dir / "none").string()}, {"dst", target}}, 3),
                     false);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_NE(Lines()[0].find("ファイルが見つかりません。"), std::string::npos);
}

TEST_F(SystemTags, DebugTagChangesModeAndLevelAndIgnoresPrivilegedServerPorts) {
    // Level and server are set in one tag: port 80 is dropped without a report line, while the
    // level takes effect and the mode reads as console.
    Engine().Execute(CScriptBlock("debug", {{"level", "3"}, {"server", "80"}}, 1), false);
    EXPECT_EQ(Engine().EngineLog().Level(), 3);
    EXPECT_EQ(Engine().EngineLog().Mode(), CEngineLog::kModeConsole);
    EXPECT_TRUE(Lines().empty());
    // The tag that switches the log off is still traced; nothing after it is written.
    Engine().Execute(CScriptBlock("debug", {{"mode", "0"}}, 2), false);
    Engine().Execute(CScriptBlock("nosuch", {}, 3), false);
    EXPECT_EQ(Lines(), std::vector<std::string>{"(2): [debug mode=\"0\"]"});
}

TEST_F(SystemTags, WindowTagsReportWhenThereIsNoWindowAndUseTheHostWhenThereIsOne) {
    // With no host set, caption has no window to reach and leaves one report line.
    Engine().Execute(CScriptBlock("caption", {{"data", "title"}}, 1), false);
    EXPECT_EQ(Lines().size(), 1u);
    CHeadlessScreen screen(64, 48);
    CWindowEngineHost host(screen.Platform(), screen.Window(), nullptr);
    // The engine keeps this pointer for the tags that follow, so caption now sets the headless
    // window's title.
    Engine().SetHost(&host);
    Engine().Execute(CScriptBlock("caption", {{"data", "title"}}, 2), false);
    EXPECT_EQ(screen.Window().Title(), "title");
    // With a host, openbrowser hands the address to the headless platform's URL opener, which
    // records it, and no new line is logged.
    Engine().Execute(CScriptBlock("openbrowser", {{"url", "https://example.com/"}}, 3), false);
    EXPECT_EQ(screen.Platform().HeadlessUrlOpener().Opened(), std::vector<std::string>{"https://example.com/"});
    EXPECT_EQ(Lines().size(), 1u);
    // An address the desktop cannot open is reported.
    Engine().Execute(CScriptBlock("openbrowser", {{"url", ""}}, 4), false);
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_NE(Lines()[1].find("ブラウザを開けませんでした。"), std::string::npos);
    // The fixture's engine outlives this test body, so its pointer to the local host is cleared
    // before host and screen are destroyed.
    Engine().SetHost(nullptr);
}

TEST_F(SystemTags, RclickAndAvoidSetTheirSwitches) {
    // Naming a file alone turns right click on and records that file.
    Engine().Execute(CScriptBlock("rclick", {{"file", "menu.iet"}}, 1), false);
    EXPECT_TRUE(Engine().SwitchState().rclickAllowed);
    EXPECT_EQ(Engine().SwitchState().rclickFile, "menu.iet");
    // allow=0 turns right click off but keeps the earlier file, so the two settings change
    // independently.
    Engine().Execute(CScriptBlock("rclick", {{"allow", "0"}}, 2), false);
    EXPECT_FALSE(Engine().SwitchState().rclickAllowed);
    EXPECT_EQ(Engine().SwitchState().rclickFile, "menu.iet");
    Engine().Execute(CScriptBlock("avoid", {{"file", "boss.png"}, {"windowbutton", "2"}}, 3), false);
    EXPECT_EQ(Engine().SwitchState().avoidFile, "boss.png");
    EXPECT_EQ(Engine().SwitchState().avoidWindowButton, 2);
}

// exec command=rclick only requests the right-click script; it runs once the script reaches the
// click wait, one call level deeper as the two-space indent shows, and its return leaves the
// engine in that same wait with insideRclick cleared, so "after" never prints.
TEST_F(SystemTags, RclickRequestCallsTheRightClickScriptAtTheNextClickWait) {
    AddScript("rclick.iet", "[debugprint data=menu]\n[return]\n");
    Boot("main.iet", "[exec command=rclick]\n[wait time=100000 input=1]\n[debugprint data=after]\n");
    RunFrames(3);
    EXPECT_EQ(Lines(), std::vector<std::string>{"  rclick.iet(1): menu"});
    EXPECT_FALSE(Engine().SwitchState().insideRclick);
    EXPECT_EQ(Engine().Status(), kStatusClickWait);
}

TEST_F(SystemTags, DebugreloadParsesScriptsAgain) {
    Boot("main.iet", "[debugreload dialog=0]\n[debugprint data=after]\n");
    // Stored scripts have no file behind them, so reloading drops them and reports it.
    RunFrames(1);
    ASSERT_FALSE(Lines().empty());
    EXPECT_NE(Lines()[0].find("main.iet"), std::string::npos);
    // Every stored script was dropped, so the script table is left empty.
    EXPECT_EQ(Engine().Scripts().Size(), 0u);
}

TEST_F(SystemTags, MacroaddIgnoresAnEmptyFileName) {
    // macroadd without a file attribute adds nothing, so the list holds only macro.iet, which a
    // fresh engine starts with.
    Engine().Execute(CScriptBlock("macroadd", {}, 1), false);
    EXPECT_EQ(Engine().MacroFiles(), std::vector<std::string>{"macro.iet"});
}

} // namespace

} // namespace velmora::test
