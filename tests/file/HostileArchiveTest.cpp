// Archives whose index claims bytes the archive does not hold: the entries that lie inside are kept, the others
// are dropped with the index marked damaged, and nothing is allocated for a claimed size.
#include "PackFixture.h"

#include "file/VelmoraPackFile.h"
#include "file/WholeFile.h"

#include <cstring>

namespace velmora::test {
namespace {

class HostileArchiveTest : public PackFixture {};

TEST_F(HostileArchiveTest, AnEntryReachingPastTheArchiveIsDroppedInEveryIndexVersion) {
    for (int version = 0; version <= 9; ++version) {
        SCOPED_TRACE(version);
        CPackFile::ClearCaches();
        // Entries are stored in name order, so cutting the end of the archive cuts into "b" only.
        std::string bytes(Build({{"a", "first"}, {"b", Pattern(100)}}, version).View());
        bytes.resize(bytes.size() - 10);
        m_dir.Write("cut.pfs", bytes);
        CPackFile file;
        const auto record = file.Mount("cut.pfs");
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->m_damaged);
        EXPECT_TRUE(record->m_entries.contains("a"));
        EXPECT_FALSE(record->m_entries.contains("b"));
        CMemory read;
        ASSERT_FALSE(file.OpenEntry(record, "a"));
        ASSERT_FALSE(ReadToEnd(file, read, 1 << 20));
        EXPECT_EQ(read.View(), "first");
    }
}

TEST_F(HostileArchiveTest, AClaimOfTwoGigabytesAllocatesNothingAndTheFileIsNotFound) {
    // A fixed-record archive of one entry whose size field says 0x7FFFFFFF.
    std::string bytes(Build({{"main.iet", "[stop]"}}, 0).View());
    constexpr std::size_t kSizeField = 3 + 4 + 260 + 4;
    const std::uint32_t huge = 0x7FFFFFFF;
    std::memcpy(bytes.data() + kSizeField, &huge, 4);
    m_dir.Write("root.pfs", bytes);
    CPackFile::SetMainArchivePath("root.pfs");
    CMemory contents;
    EXPECT_TRUE(ReadWholeFile("main.iet", contents));
    EXPECT_TRUE(contents.Empty());
    CPackFile file;
    const auto record = file.Mount("root.pfs");
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->m_damaged);
    EXPECT_TRUE(record->m_entries.empty());
}

TEST_F(HostileArchiveTest, WholeFileReadsStopAtTheirLimitAndAtTheBytesReallyThere) {
    m_dir.Write("loose.bin", Pattern(3000));
    CMemory contents;
    EXPECT_FALSE(ReadWholeFile("loose.bin", contents));
    EXPECT_EQ(contents.Size(), 3000u);
    EXPECT_TRUE(ReadWholeFile("loose.bin", contents, 2999)) << "a file over the limit is refused";
    EXPECT_FALSE(ReadWholeFile("loose.bin", contents, 3000));
}

} // namespace
} // namespace velmora::test
