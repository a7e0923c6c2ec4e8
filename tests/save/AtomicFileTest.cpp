// Replacing a file atomically: the new contents appear whole, a write that fails part way leaves the old file and
// no temporary file behind.
#include "file/AtomicFile.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

std::size_t EntryCount(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFile, NewContentsReplaceTheOldWhole) {
    ScratchDir dir;
    const std::string path = (dir / "nested/deeper/file.dat").string();
    std::string error;
    ASSERT_FALSE(WriteFileAtomically(path, "first", 5, error)) << error;
    EXPECT_EQ(ScratchDir::Read(path), "first");
    ASSERT_FALSE(WriteFileAtomically(path, "second, longer", 14, error)) << error;
    EXPECT_EQ(ScratchDir::Read(path), "second, longer");
    ASSERT_FALSE(WriteFileAtomically(path, "", 0, error)) << error;
    EXPECT_EQ(ScratchDir::Read(path), "");
    EXPECT_EQ(EntryCount(dir / "nested/deeper"), 1u);
    // An ordinary file of the user, not a private temporary one.
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(AtomicFile, FailureMidwayLeavesTheOldFile) {
    ScratchDir dir;
    const std::string path = dir.Write("save.dat", "the old contents").string();
    const std::string next(100000, 'n');
    struct CCase {
        const char* what;
        CFileWriteCall call;
    };
    std::size_t written = 0;
    const CCase cases[] = {
        {"error after some bytes",
         [&written](int fd, const void* data, std::size_t length) -> ssize_t {
             if (written >= 4096) {
                 errno = EIO;
                 return -1;
             }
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
        EXPECT_TRUE(WriteFileAtomically(path, next.data(), next.size(), error, c.call));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(ScratchDir::Read(path), "the old contents");
        EXPECT_EQ(EntryCount(dir.Path()), 1u);
    }
}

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

} // namespace
} // namespace velmora::test
