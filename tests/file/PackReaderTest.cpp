// Many readers of one archive: each keeps its own position over the archive file opened once at mount.
#include "PackFixture.h"

#include <filesystem>
#include <thread>
#include <vector>

namespace velmora::test {
namespace {

using PackReader = PackFixture;

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// The whole entry read in pieces of `piece` bytes.
std::string ReadInPieces(CFile& file, std::size_t piece) {
    std::string out;
    std::vector<char> buffer(piece);
    for (std::size_t got; (got = file.Read(buffer.data(), buffer.size())) > 0;)
        out.append(buffer.data(), got);
    return out;
}

const std::map<std::string, std::string> kScrambled = {
    {"a.bin", Pattern(5000, 1)},
    {"b.bin", Pattern(3001, 2)},
};

TEST_F(PackReader, OpenEntriesCostNoDescriptorEach) {
    WriteArchive("root.pfs", kScrambled, 9);
    CPackFile::SetMainArchivePath("root.pfs");
    std::vector<CPackFile> files(200);
    ASSERT_FALSE(files[0].Open("a.bin"));
    const std::size_t afterMount = OpenDescriptors();
    for (std::size_t i = 1; i < files.size(); ++i)
        ASSERT_FALSE(files[i].Open(i % 2 ? "b.bin" : "a.bin")) << i;
    EXPECT_EQ(OpenDescriptors(), afterMount);
    EXPECT_EQ(ReadInPieces(files[199], 4096), kScrambled.at("b.bin"));
}

TEST_F(PackReader, InterleavedReadersKeepTheirOwnPositions) {
    WriteArchive("root.pfs", kScrambled, 9);
    CPackFile::SetMainArchivePath("root.pfs");
    CPackFile first;
    CPackFile second;
    CPackFile other;
    ASSERT_FALSE(first.Open("a.bin"));
    ASSERT_FALSE(second.Open("a.bin"));
    ASSERT_FALSE(other.Open("b.bin"));
    ASSERT_EQ(second.Seek(1234, CFile::kSeekSet), 0);
    std::string a;
    std::string a2;
    std::string b;
    char buffer[97];
    for (bool more = true; more;) {
        const std::size_t got1 = first.Read(buffer, sizeof buffer);
        a.append(buffer, got1);
        const std::size_t got2 = second.Read(buffer, 13);
        a2.append(buffer, got2);
        const std::size_t got3 = other.Read(buffer, 41);
        b.append(buffer, got3);
        more = got1 || got2 || got3;
    }
    EXPECT_EQ(a, kScrambled.at("a.bin"));
    EXPECT_EQ(a2, kScrambled.at("a.bin").substr(1234));
    EXPECT_EQ(b, kScrambled.at("b.bin"));

    // A copy taken with its state shares the position, as copies of a stream do; a fresh open does not.
    ASSERT_EQ(first.Seek(10, CFile::kSeekSet), 0);
    const auto copy = first.Clone(true);
    ASSERT_EQ(copy->Read(buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), kScrambled.at("a.bin").substr(10, 5));
    EXPECT_EQ(first.Tell(), 15);
    ASSERT_EQ(first.Read(buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), kScrambled.at("a.bin").substr(15, 5));
    EXPECT_EQ(copy->Tell(), 20);
    EXPECT_EQ(second.Tell(), 5000);
}

TEST_F(PackReader, ReadersOnSeveralThreadsGetTheirOwnBytes) {
    WriteArchive("root.pfs", kScrambled, 9);
    CPackFile::SetMainArchivePath("root.pfs");
    // Files are opened on one thread and each is then read by a thread of its own.
    constexpr std::size_t kReaders = 8;
    std::vector<CPackFile> files(kReaders);
    for (std::size_t i = 0; i < kReaders; ++i)
        ASSERT_FALSE(files[i].Open(i % 2 ? "b.bin" : "a.bin"));
    std::vector<std::string> results(kReaders);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < kReaders; ++i) {
        threads.emplace_back([&, i] {
            std::string all;
            for (int round = 0; round < 20; ++round) {
                files[i].Seek(0, CFile::kSeekSet);
                all = ReadInPieces(files[i], 7 + i * 10);
                if (all != kScrambled.at(i % 2 ? "b.bin" : "a.bin"))
                    break;
            }
            results[i] = all;
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < kReaders; ++i)
        EXPECT_EQ(results[i], kScrambled.at(i % 2 ? "b.bin" : "a.bin")) << i;
}

TEST_F(PackReader, SeeksOutsideTheEntryBehaveLikeFilePositions) {
    WriteArchive("root.pfs", {{"first", "0123456789"}, {"second", "SECOND"}}, 0);
    CPackFile::SetMainArchivePath("root.pfs");
    CPackFile file;
    ASSERT_FALSE(file.Open("first"));
    ASSERT_EQ(file.Seek(4, CFile::kSeekSet), 0);
    // Before the archive file's first byte there is no position: the seek fails and the position stays.
    EXPECT_EQ(file.Seek(-100000, CFile::kSeekSet), -1);
    EXPECT_EQ(file.Seek(-100000, CFile::kSeekEnd), -1);
    EXPECT_EQ(file.Tell(), 4);
    // Past the entry's end a position exists, but it reads nothing (never the next entry) and tells -1.
    ASSERT_EQ(file.Seek(3, CFile::kSeekEnd), 0);
    EXPECT_EQ(file.Tell(), -1);
    char buffer[8];
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    // Relative moves are measured from there, and refused (still reporting success) while they stay outside.
    EXPECT_EQ(file.Seek(1, CFile::kSeekCurrent), 0);
    EXPECT_EQ(file.Tell(), -1);
    ASSERT_EQ(file.Seek(-6, CFile::kSeekCurrent), 0);
    EXPECT_EQ(file.Tell(), 7);
    ASSERT_EQ(file.Read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
}

} // namespace
} // namespace velmora::test
