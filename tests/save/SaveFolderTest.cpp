// The save folder: the settled one when it can be written, else a folder named after the game below the user's
// data directory, reported in the log.
#include "SaveTestSupport.h"

#include "save/SaveFolder.h"
#include "support/ScratchDir.h"

#include <cstdlib>
#include <optional>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Tests here set HOME and XDG_DATA_HOME, which belong to the whole process, so SetUp records them
// and TearDown puts them back.
class SaveFolder : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // nullopt records that the variable was unset, so TearDown removes it rather than
            // setting it to an empty value.
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
        SaveTest::TearDown();
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

TEST_F(SaveFolder, SettledFolderIsUsedWhenItCanBeWritten) {
    ScratchDir dir;
    const std::string settled = (dir / "game/save").string();
    CLogLines log;
    // The settled folder does not exist beforehand; it is created and returned unchanged.
    EXPECT_EQ(ChooseSaveFolder(settled, "/games/demo", log), settled);
    EXPECT_TRUE(fs::is_directory(settled));
    // An empty folder shows that the write test left no file behind.
    EXPECT_TRUE(fs::is_empty(settled)); // the probe is gone
    EXPECT_EQ(log.lines, (std::vector<std::string>{"3 セーブフォルダ: " + settled}));
}

TEST_F(SaveFolder, UnwritableFolderFallsBackBelowTheUsersDataDirectory) {
    ScratchDir dir;
    // A folder cannot be made below a plain file, whoever runs the test.
    const std::string settled = dir.Write("blocker", "x").string() + "/save";
    struct CCase {
        const char* what;
        std::optional<std::string> dataHome;
        std::string gameFolder;
        std::string expected;
    };
    // A trailing slash on the game folder is dropped before its last name is used, a relative
    // XDG_DATA_HOME falls back to HOME, and "/" gives the name "game".
    const CCase cases[] = {
        {"XDG_DATA_HOME", (dir / "data").string(), "/games/My Game/", (dir / "data/velmora/My Game").string()},
        {"default below HOME", std::nullopt, "demo", (dir / "home/.local/share/velmora/demo").string()},
        {"relative XDG_DATA_HOME is ignored", std::string("relative"), "demo",
         (dir / "home/.local/share/velmora/demo").string()},
        {"no folder name", (dir / "data").string(), "/", (dir / "data/velmora/game").string()},
    };
    ::setenv("HOME", (dir / "home").c_str(), 1);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets or clears XDG_DATA_HOME itself, because an earlier case's value would
        // otherwise carry over.
        if (c.dataHome)
            ::setenv("XDG_DATA_HOME", c.dataHome->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        CLogLines log;
        EXPECT_EQ(ChooseSaveFolder(settled, c.gameFolder, log), c.expected);
        // The fallback is created as well as chosen.
        EXPECT_TRUE(IsWritableFolder(c.expected));
        // Exactly one log line, naming both the settled folder and the fallback.
        EXPECT_EQ(log.lines, (std::vector<std::string>{"1 セーブフォルダ " + settled + " に書き込めないため、" +
                                                       c.expected + " を使います"}));
    }
}

TEST_F(SaveFolder, FallbackThatCannotBeWrittenEitherIsReported) {
    ScratchDir dir;
    const std::string blocker = dir.Write("blocker", "x").string();
    ::setenv("XDG_DATA_HOME", blocker.c_str(), 1);
    CLogLines log;
    // The blocker is a plain file, so neither the settled folder nor the fallback below
    // XDG_DATA_HOME can be made; the fallback path is still returned.
    const std::string chosen = ChooseSaveFolder(blocker + "/save", "demo", log);
    EXPECT_EQ(chosen, blocker + "/velmora/demo");
    EXPECT_FALSE(IsWritableFolder(chosen));
    // Both failures are reported in one line.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.Contains("にも書き込めません"));
}

} // namespace
} // namespace velmora::test
