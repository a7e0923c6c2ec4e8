// The installation's key for persisted Lua functions: made once in the save folder, then read back.
#include "app/LuaPersistKey.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace velmora::test {

TEST(LuaPersistKey, IsMadeOnceOwnerOnlyAndReadBackAfterwards) {
    ScratchDir dir;
    std::string first, second, error;
    ASSERT_FALSE(LoadLuaPersistKey(dir.Path().string(), first, error)) << error;
    EXPECT_EQ(first.size(), kLuaPersistKeySize);
    struct stat info {};
    ASSERT_EQ(::stat((dir / kLuaPersistKeyFile).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_FALSE(LoadLuaPersistKey(dir.Path().string(), second, error)) << error;
    EXPECT_EQ(second, first);
}

TEST(LuaPersistKey, AFileThatIsNoKeyIsReplacedAndAFolderThatCannotHoldOneFails) {
    ScratchDir dir;
    dir.Write(kLuaPersistKeyFile, "short");
    std::string key, error;
    ASSERT_FALSE(LoadLuaPersistKey(dir.Path().string(), key, error)) << error;
    EXPECT_EQ(key.size(), kLuaPersistKeySize);
    EXPECT_NE(key.substr(0, 5), "short");

    // A plain file where the folder should be.
    dir.Write("notafolder", "x");
    std::string untouched = "kept";
    EXPECT_TRUE(LoadLuaPersistKey((dir / "notafolder").string(), untouched, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(untouched, "kept");
}

} // namespace velmora::test
