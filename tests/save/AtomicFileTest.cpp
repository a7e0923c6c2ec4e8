// Replacing a file atomically: the new contents appear whole, a write that fails part way leaves the old file and
// no temporary file behind, and the temporary files of killed writes are cleaned up, never anything else.
#include "file/AtomicFile.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Counts only the direct entries of the folder. The tests use it to check that no temporary file
// is left beside the target.
std::size_t EntryCount(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Parent folders are created as needed, and each write replaces the whole content, including with
// zero bytes.
TEST(AtomicFile, NewContentsReplaceTheOldWhole) {
    ScratchDir dir;
    const std::string path = (dir / "nested/deeper/file.dat").string();
    std::string error;
    // WriteFileAtomically returns false on success and fills error only when it returns true.
    ASSERT_FALSE(WriteFileAtomically(path, "first", 5, error)) << error;
    EXPECT_EQ(ScratchDir::Read(path), "first");
    ASSERT_FALSE(WriteFileAtomically(path, "second, longer", 14, error)) << error;
    EXPECT_EQ(ScratchDir::Read(path), "second, longer");
    ASSERT_FALSE(WriteFileAtomically(path, "", 0, error)) << error;
    EXPECT_EQ(ScratchDir::Read(path), "");
    // Three writes and still one entry: each temporary file was renamed over the target.
    EXPECT_EQ(EntryCount(dir / "nested/deeper"), 1u);
    // An ordinary file of the user, not a private temporary one.
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The umask can only be read by setting it, so it is set to 0 and restored at once. With a
    // umask of 022, the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(AtomicFile, FailureMidwayLeavesTheOldFile) {
    ScratchDir dir;
    const std::string path = dir.Write("save.dat", "the old contents").string();
    // 100000 bytes cannot go out in one 4096-byte step, so the first fake fails partway through
    // the write.
    const std::string next(100000, 'n');
    // A CFileWriteCall stands in for write(2): it returns the bytes written, or -1 with errno set.
    struct CCase {
        const char* what;
        CFileWriteCall call;
    };
    // Shared with the first lambda and reset before each case, so every case starts from zero
    // bytes written.
    std::size_t written = 0;
    const CCase cases[] = {
        {"error after some bytes",
         [&written](int fd, const void* data, std::size_t length) -> ssize_t {
             // The first call writes 4096 bytes, and the next call fails with EIO, after the
             // temporary file already holds part of the data.
             if (written >= 4096) {
                 errno = EIO;
                 return -1;
             }
             // Writes no more than the 4096-byte allowance left; for example, a 100000-byte
             // request on the first call gets 4096.
             const ssize_t n = ::write(fd, data, std::min<std::size_t>(length, 4096 - written));
             written += static_cast<std::size_t>(n);
             return n;
         }},
        {"disk full at once",
         [](int, const void*, std::size_t) -> ssize_t {
             errno = ENOSPC;
             return -1;
         }},
        {"no progress", [](int, const void*, std::size_t) -> ssize_t { return 0; }},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        written = 0;
        std::string error;
        // On every failure, the old file is unchanged and save.dat is the only entry left, so the
        // partly written temporary file has been removed.
        EXPECT_TRUE(WriteFileAtomically(path, next.data(), next.size(), error, c.call));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ScratchDir::Read(path), "the old contents");
        EXPECT_EQ(EntryCount(dir.Path()), 1u);
    }
}

// The first call fails with EINTR, and later calls take at most 2 bytes, so "abcdef" needs three
// more writes. The whole result proves that EINTR is retried and short writes are continued.
TEST(AtomicFile, InterruptedWritesAreResumed) {
    ScratchDir dir;
    bool interrupted = false;
    std::string error;
    const std::string path = (dir / "f.dat").string();
    ASSERT_FALSE(WriteFileAtomically(path, "abcdef", 6, error,
                                     [&interrupted](int fd, const void* data, std::size_t length) -> ssize_t {
                                         if (!interrupted) {
                                             interrupted = true;
                                             errno = EINTR;
                                             return -1;
                                         }
                                         return ::write(fd, data, std::min<std::size_t>(length, 2));
                                     }));
    EXPECT_EQ(ScratchDir::Read(path), "abcdef");
}

// Three targets that must fail: a folder, which must survive with no temporary left beside it; a
// path under a plain file; and a path ending in a separator.
TEST(AtomicFile, TargetThatCannotBeReplacedFailsCleanly) {
    ScratchDir dir;
    fs::create_directories(dir / "a_folder");
    std::string error;
    EXPECT_TRUE(WriteFileAtomically((dir / "a_folder").string(), "x", 1, error));
    EXPECT_TRUE(fs::is_directory(dir / "a_folder"));
    EXPECT_EQ(EntryCount(dir.Path()), 1u);
    const std::string underFile = dir.Write("plain", "p").string() + "/child.dat";
    EXPECT_TRUE(WriteFileAtomically(underFile, "x", 1, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(WriteFileAtomically((dir / "").string(), "x", 1, error));
}

// Only a leading dot, a non-empty file name, ".velmora-" and exactly six letters or digits are
// accepted. A missing dot, five or seven characters, an underscore, another suffix, no file name
// or an empty string are all refused.
TEST(AtomicFile, TemporaryNamesAreOnlyThoseOfItsOwnPattern) {
    const std::pair<const char*, bool> cases[] = {
        {".slot1.dat.velmora-Ab12Cd", true},
        {".saveg.dat.velmora-000000", true},
        {"slot1.dat.velmora-Ab12Cd", false},
        {".slot1.dat.velmora-Ab12C", false},
        {".slot1.dat.velmora-Ab12Cde", false},
        {".slot1.dat.velmora-Ab_2Cd", false},
        {".slot1.dat.tmp-Ab12Cd", false},
        {".velmora-Ab12Cd", false},
        {"", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(IsAtomicTemporaryName(name), expected) << name;
}

// Stale temporary files go, while a locked temporary, a name outside the pattern, a folder and a
// symlink with matching names all stay.
TEST(AtomicFile, StaleTemporariesGoButHeldOnesAndOtherFilesStay) {
    ScratchDir dir;
    const fs::path stale = dir.Write(".slot1.dat.velmora-Ab12Cd", "half");
    const fs::path held = dir.Write(".slot2.dat.velmora-Zz99Yy", "being written");
    // ".velmora-abc" has only three characters after the suffix, so it does not match the pattern
    // and must survive.
    const fs::path other = dir.Write(".notes.velmora-abc", "the player's");
    fs::create_directory(dir / ".folder.dat.velmora-Qq11Ww");
    fs::create_symlink(other, dir / ".link.dat.velmora-Ll22Mm");
    // A running writer holds its temporary file locked until the rename.
    const int fd = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // The return value lists only the names actually removed, which makes the skipped locked file
    // visible.
    EXPECT_EQ(RemoveStaleTemporaries(dir.Path().string()), std::vector<std::string>{".slot1.dat.velmora-Ab12Cd"});
    ::close(fd);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::is_directory(dir / ".folder.dat.velmora-Qq11Ww"));
    EXPECT_TRUE(fs::is_symlink(dir / ".link.dat.velmora-Ll22Mm"));
    // Once its writer is gone, the held one is stale too; a missing folder is no error.
    EXPECT_EQ(RemoveStaleTemporaries(dir.Path().string()), std::vector<std::string>{".slot2.dat.velmora-Zz99Yy"});
    // A folder that does not exist gives an empty list instead of an error.
    EXPECT_TRUE(RemoveStaleTemporaries((dir / "missing").string()).empty());
}

} // namespace
} // namespace velmora::test
