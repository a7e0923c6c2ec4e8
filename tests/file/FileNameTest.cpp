// Path splitting and the file-system helpers.
#include "file/FileName.h"
#include "file/FileSystem.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velmora::test {
namespace {

// The path is split at the last separator and the extension at the last dot of the final part.
// Inner dots stay in the stem, and a dot in a directory is no extension. With a leading separator,
// the directory and PathWithoutExtension both lose that separator.
TEST(FileName, SplitsPathsAtTheLastSeparator) {
    struct Case {
        const char* path;
        const char* directory;
        const char* directoryWithSeparator;
        const char* stem;
        const char* extension;
        const char* withoutExtension;
    };
    const Case cases[] = {
        {"image\\bg\\sky.01.png", "image\\bg", "image\\bg\\", "sky.01", "png", "image\\bg\\sky.01"},
        {"main.iet", "", "", "main", "iet", "main"},
        {"dir\\noext", "dir", "dir\\", "noext", "", "dir\\noext"},
        {"dir.d\\file", "dir.d", "dir.d\\", "file", "", "dir.d\\file"},
        {"\\root.pfs", "", "", "root", "pfs", "root"},
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const CFileName name(c.path, '\\', kCharCodeUtf8);
        EXPECT_EQ(name.FullPath(), c.path);
        EXPECT_EQ(name.Directory(), c.directory) << c.path;
        EXPECT_EQ(name.DirectoryWithSeparator(), c.directoryWithSeparator) << c.path;
        EXPECT_EQ(name.Stem(), c.stem) << c.path;
        EXPECT_EQ(name.Extension(), c.extension) << c.path;
        EXPECT_EQ(name.PathWithoutExtension(), c.withoutExtension) << c.path;
    }
    // The separator is passed in, so '/' paths split the same way.
    const CFileName url("/a/b/c.html", '/', kCharCodeUtf8);
    EXPECT_EQ(url.Directory(), "/a/b");
    EXPECT_EQ(url.Stem(), "c");
}

TEST(FileName, ShiftJisTrailBytesAreNotSeparators) {
    // "表\file.txt": the second byte of 表 (0x95 0x5C) is a backslash byte but no separator.
    const CFileName name("dir\\\x95\x5c.txt", '\\', kCharCodeShiftJis);
    EXPECT_EQ(name.Directory(), "dir");
    // Both bytes stay in the stem because the scan treats the backslash byte as part of the
    // character.
    EXPECT_EQ(name.Stem(), "\x95\x5c");
}

// Mixed separators are accepted and the missing folders are created. CreateFileForWriting and
// RemoveFile return false on success, and RemoveFile returns true for a missing file.
// LastWriteTime is 0 once the file is gone.
TEST(FileSystem, CreatesMissingFoldersAndRemovesFiles) {
    ScratchDir dir;
    const std::string name = (dir / "save").string() + "\\deep/er\\file.dat";
    FilePtr stream;
    ASSERT_FALSE(CreateFileForWriting(name, stream));
    ASSERT_TRUE(stream);
    ASSERT_EQ(std::fwrite("abc", 1, 3, stream.get()), 3u);
    stream.reset();
    EXPECT_EQ(ScratchDir::Read(dir / "save/deep/er/file.dat"), "abc");
    EXPECT_GT(LastWriteTime(name), 0);
    EXPECT_FALSE(RemoveFile(name));
    EXPECT_FALSE(std::filesystem::exists(dir / "save/deep/er/file.dat"));
    EXPECT_TRUE(RemoveFile(name));
    EXPECT_EQ(LastWriteTime(name), 0);

    dir.Write("blocker", "a file where a folder should be");
    // A plain file standing where a folder must be created makes creation fail.
    EXPECT_TRUE(CreateFileForWriting((dir / "blocker").string() + "\\x.dat"));
}

// The call finds Game/data from "game" and "DATA", so letter case need not match. A missing folder
// returns true, and the old working directory is restored so later tests are unaffected.
TEST(FileSystem, ChangesTheCurrentDirectory) {
    ScratchDir dir;
    std::filesystem::create_directories(dir / "Game" / "data");
    const auto previous = std::filesystem::current_path();
    ASSERT_FALSE(SetCurrentDirectory((dir / "game").string() + "\\DATA"));
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir / "Game" / "data"));
    EXPECT_TRUE(SetCurrentDirectory((dir / "missing").string()));
    std::filesystem::current_path(previous);
}

} // namespace
} // namespace velmora::test
