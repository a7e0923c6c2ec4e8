// Name resolution, entry reading and mounting of pack archives.
#include "PackFixture.h"

#include "file/PackScramble.h"
#include "file/VelmoraPackFile.h"

#include <nettle/sha1.h>

#include <cstring>

namespace velmora::test {
namespace {

using PackFile = PackFixture;

// Stored names use backslashes, while the lookups below also use forward slashes. Different seeds
// keep one entry's bytes from turning up inside another's, which the stored-byte searches rely on.
const std::map<std::string, std::string> kEntries = {
    {"a.txt", "alpha"},
    {"dir\\b.bin", Pattern(1000, 1)},
    {"dir\\sub\\c.dat", Pattern(77, 2)},
    {"empty", ""},
};

TEST_F(PackFile, EveryVersionRoundTripsThroughTheWriter) {
    // Each writer version 0 to 9 is checked. By the expectations below, entry data is scrambled in
    // 4, 5, 8 and 9, and the index in 3, 5, 7 and 9.
    for (int version = 0; version <= 9; ++version) {
        SCOPED_TRACE(version);
        // Mounts and misses are remembered across CPackFile objects, so each version starts from
        // cleared caches. Otherwise the previous version's archive would answer.
        CPackFile::ClearCaches();
        const std::string path = "v" + std::to_string(version) + ".pfs";
        WriteArchive(path, kEntries, version);
        CPackFile::SetMainArchivePath(path);
        for (const auto& [name, bytes] : kEntries)
            EXPECT_EQ(ReadAll(name), bytes) << name;
        // A forward-slash name finds the entry stored with backslashes.
        EXPECT_EQ(ReadAll("dir/sub/c.dat"), kEntries.at("dir\\sub\\c.dat"));

        CPackFile file;
        std::vector<CPackFile::CFileInfo> list;
        // List, like Open, returns false on success, which is why ASSERT_FALSE is used.
        ASSERT_FALSE(file.List(path, list));
        EXPECT_EQ(list.size(), kEntries.size());
        const auto archive = file.Mount(path);
        ASSERT_TRUE(archive);
        const bool dataScrambled = version == 4 || version == 5 || version == 8 || version == 9;
        // m_scrambled on the mounted archive reports whether its entry data is scrambled.
        EXPECT_EQ(archive->m_scrambled, dataScrambled);
        // The stored bytes are scrambled exactly when the version says so.
        const std::string stored = ScratchDir::Read(m_dir / path);
        // If the 1000-byte pattern appears verbatim in the file, the data was stored unscrambled.
        // Searching for the entry name makes the same check for the index.
        EXPECT_EQ(stored.find(kEntries.at("dir\\b.bin")) == std::string::npos, dataScrambled);
        const bool indexScrambled = version == 3 || version == 5 || version == 7 || version == 9;
        EXPECT_EQ(stored.find("dir\\sub\\c.dat") == std::string::npos, indexScrambled);
    }
}

// A loose file beside the archive is preferred. Because nothing came from an archive, both the
// archive name and the location's archive path are empty.
TEST_F(PackFile, LooseFileWinsOverArchiveEntry) {
    WriteArchive("root.pfs", {{"image\\bg01.png", "packed"}});
    m_dir.Write("image/bg01.png", "loose");
    CPackFile::SetMainArchivePath("root.pfs");
    CPackFile file;
    EXPECT_EQ(ReadAll(file, "image/bg01.png"), "loose");
    EXPECT_EQ(file.ArchiveName(), "");
    EXPECT_EQ(file.Location().m_archivePath, "");
}

TEST_F(PackFile, FolderArchivesResolveNamesByPrefix) {
    WriteArchive("image.pfs", {{"bg01.png", "from pfs"}, {"bg02.png", "only pfs"}});
    // The first folder of the name picks image.pfs, and the rest, bg01.png, is looked up inside
    // it.
    EXPECT_EQ(ReadAll("image/bg01.png"), "from pfs");

    // The archive named like the folder wins, and hides image.pfs for entries it lacks.
    CPackFile::ClearCaches();
    // This archive has no extension and is named exactly like the folder. Clearing the caches
    // first keeps the earlier mount from answering.
    WriteArchive("image", {{"bg01.png", "from image"}});
    CPackFile file;
    EXPECT_EQ(ReadAll(file, "image\\bg01.png"), "from image");
    EXPECT_EQ(file.ArchiveName(), "image");
    // bg02.png exists only in image.pfs, yet it is missing: once the extensionless archive is
    // chosen for the folder, image.pfs is not searched.
    EXPECT_EQ(ReadAll("image/bg02.png"), "<missing>");

    WriteArchive("deep/er.pfs", {{"x\\y.txt", "nested"}});
    // Several folder levels map to a nested archive: deep/er/ is served by deep/er.pfs.
    EXPECT_EQ(ReadAll("deep/er/x/y.txt"), "nested");
}

TEST_F(PackFile, NamesFoundNowhereAreAnsweredFromTheMissCache) {
    // This miss is remembered because the name contains a separator. The archive written next
    // stays unseen until ClearCaches.
    EXPECT_EQ(ReadAll("late/x.txt"), "<missing>");
    WriteArchive("late.pfs", {{"x.txt", "now here"}});
    EXPECT_EQ(ReadAll("late/x.txt"), "<missing>");
    // A name without a separator is never remembered as missing.
    EXPECT_EQ(ReadAll("top.txt"), "<missing>");
    WriteArchive("root.pfs", {{"top.txt", "top"}});
    CPackFile::SetMainArchivePath("root.pfs");
    EXPECT_EQ(ReadAll("top.txt"), "top");

    CPackFile::ClearCaches();
    EXPECT_EQ(ReadAll("late/x.txt"), "now here");
}

// An alias maps a name starting with ":snd" to the folder assets\se, and either separator may
// follow the alias.
TEST_F(PackFile, AliasesMapColonNamesToFolders) {
    m_dir.Write("assets/se/click.wav", "wave");
    CVelmoraPackFile::SetAlias("snd", "assets\\se");
    CVelmoraPackFile file;
    EXPECT_EQ(ReadAll(file, ":snd/click.wav"), "wave");
    EXPECT_EQ(ReadAll(file, ":snd\\click.wav"), "wave");
    struct Case {
        const char* name;
    };
    // An unknown alias, an empty alias name, or a bare colon all make Open return nonzero.
    for (const char* bad : {":other/click.wav", ":/snd/click.wav", ":\\click.wav", ":"}) {
        CVelmoraPackFile failing;
        EXPECT_TRUE(failing.Open(bad)) << bad;
    }
    // Setting an empty target drops the alias, so the same name no longer resolves.
    CVelmoraPackFile::SetAlias("snd", "");
    EXPECT_EQ(ReadAll(file, ":snd/click.wav"), "<missing>");
}

TEST_F(PackFile, SeekAndReadStayInsideTheEntry) {
    WriteArchive("root.pfs", {{"first", "0123456789"}, {"second", "SECOND"}}, 0);
    CPackFile::SetMainArchivePath("root.pfs");
    CPackFile file;
    ASSERT_FALSE(file.Open("first"));
    EXPECT_EQ(file.Size(), 10);
    ASSERT_EQ(file.Seek(2, CFile::kSeekSet), 0);
    // Moving 5 back from position 2 would land before the entry. The call still returns 0, but
    // Tell stays at 2.
    EXPECT_EQ(file.Seek(-5, CFile::kSeekCurrent), 0);
    EXPECT_EQ(file.Tell(), 2);
    // From the end of the 10-byte entry, -3 gives position 7. The first read returns the 3 bytes
    // "789", the next returns 0, and Tell reports 10.
    ASSERT_EQ(file.Seek(-3, CFile::kSeekEnd), 0);
    char buffer[32] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(file.Tell(), 10);
    EXPECT_EQ(file.Close(), 0);
    // After Close, Tell reports -1, Read returns 0 and a second Close fails with -1.
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.Read(buffer, 1), 0u);
    EXPECT_EQ(file.Close(), -1);
}

TEST_F(PackFile, ScrambledReadsUseThePositionWithinTheEntry) {
    const std::string bytes = Pattern(300, 3);
    // Version 5 scrambles both data and index. The 300-byte entry "b" shares the archive with
    // entry "a".
    WriteArchive("root.pfs", {{"a", Pattern(33, 4)}, {"b", bytes}}, 5);
    CPackFile::SetMainArchivePath("root.pfs");
    CPackFile file;
    ASSERT_FALSE(file.Open("b"));
    // Reads start at unordered positions and cross earlier read ranges. Each 57-byte chunk must
    // still match the original bytes, so descrambling follows the position and not the read
    // history.
    for (std::int64_t at : {25, 0, 199, 41}) {
        ASSERT_EQ(file.Seek(at, CFile::kSeekSet), 0);
        char chunk[57];
        const std::size_t got = file.Read(chunk, sizeof chunk);
        EXPECT_EQ(std::string(chunk, got), bytes.substr(static_cast<std::size_t>(at), sizeof chunk)) << at;
    }

    // Version 5: the entry key is the SHA-1 of the descrambled index; raw reads return the stored bytes.
    const std::string stored = ScratchDir::Read(m_dir / "root.pfs");
    std::uint32_t length;
    // In this layout the index length is the 4 bytes at offset 3, and the index itself starts at
    // offset 7.
    std::memcpy(&length, stored.data() + 3, 4);
    std::string index = stored.substr(7, length);
    // Undoing the index scrambling with the default key, starting at key offset 0, gives the plain
    // index that the entry key is hashed from.
    XorWithKey(index.data(), index.size(), kDefaultPackIndexKey, 0);
    TPackKey key;
    sha1_ctx sha;
    sha1_init(&sha);
    sha1_update(&sha, index.size(), reinterpret_cast<const std::uint8_t*>(index.data()));
    sha1_digest(&sha, SHA1_DIGEST_SIZE, key.data());
    EXPECT_EQ(file.Mount("root.pfs")->m_key, key);
    file.SetRawMode(true);
    ASSERT_EQ(file.Seek(25, CFile::kSeekSet), 0);
    std::uint8_t raw = 0;
    ASSERT_EQ(file.Read(&raw, 1), 1u);
    // Raw mode returns the stored byte. XOR with key[5] restores byte 25 of the entry, since 25
    // mod 20 is 5 for the 20-byte SHA-1 digest.
    EXPECT_EQ(raw ^ key[5], static_cast<std::uint8_t>(bytes[25]));
}

TEST_F(PackFile, IndexKeyCanBeReplaced) {
    TPackKey other{};
    for (std::size_t i = 0; i < other.size(); ++i)
        other[i] = static_cast<std::uint8_t>(0xA0 + i);
    // Version 9 scrambles the index, here with a key of bytes 0xA0 upward.
    WriteArchive("root.pfs", {{"dir\\x", "secret"}}, 9, other);
    CPackFile::SetMainArchivePath("root.pfs");
    // With the default index key the index cannot be read, so the entry is missing.
    EXPECT_EQ(ReadAll("dir\\x"), "<missing>");
    // The name contains a separator, so the miss was remembered. The caches must be cleared before
    // the new key can help.
    CPackFile::ClearCaches();
    CPackFile::SetIndexKey(other);
    EXPECT_EQ(ReadAll("dir\\x"), "secret");
}

TEST_F(PackFile, PatchArchivesReplaceEntriesInNumberOrder) {
    WriteArchive("root.pfs", {{"x", "base x"}, {"y", "base y"}, {"z", "base z"}}, 6);
    // Patch archives are the main archive's path plus a number. There is no .001 here, and the gap
    // does not stop .002 from being used.
    WriteArchive("root.pfs.000", {{"x", "p0 x"}, {"y", "p0 y"}}, 4);
    WriteArchive("root.pfs.002", {{"x", "p2 x"}, {"new", "p2 new"}}, 9);
    CPackFile::SetMainArchivePath("root.pfs");
    // Higher numbers win: x comes from .002, y from .000, z only from the base, and "new" exists
    // only in .002.
    EXPECT_EQ(ReadAll("x"), "p2 x");
    EXPECT_EQ(ReadAll("y"), "p0 y");
    EXPECT_EQ(ReadAll("z"), "base z");
    EXPECT_EQ(ReadAll("new"), "p2 new");
    CPackFile file;
    ASSERT_FALSE(file.Open("x"));
    EXPECT_EQ(file.ArchiveName(), "root.pfs");
    // ArchiveName reports the main archive, while Location names the patch file that supplied the
    // entry.
    EXPECT_EQ(file.Location().m_archivePath, "root.pfs.002");
}

TEST_F(PackFile, MountingTheSamePathTwiceReadsItOnce) {
    WriteArchive("root.pfs", {{"x", "first"}});
    CPackFile file;
    const auto first = file.Mount("root.pfs");
    ASSERT_TRUE(first);
    // The file is rewritten with other contents, but the second mount of the same path returns the
    // first object, still holding "x".
    WriteArchive("root.pfs", {{"y", "second"}});
    EXPECT_EQ(file.Mount("root.pfs"), first);
    EXPECT_TRUE(first->m_entries.contains(std::string("x")));
    // A path with no file mounts as null.
    EXPECT_FALSE(file.Mount("missing.pfs"));
}

TEST_F(PackFile, ArchivesAppendedToExecutablesMount) {
    for (int version : {0, 2, 8}) {
        SCOPED_TRACE(version);
        const std::map<std::string, std::string> entries = {{"main.iet", "script"}, {"dir\\a", Pattern(50)}};
        // Windows executable naming the start at byte 28.
        std::string exe = "MZ" + std::string(62, '\x90');
        const auto start = static_cast<std::uint32_t>(exe.size());
        std::memcpy(exe.data() + 28, &start, 4);
        // The start is also passed to Build, so offsets inside the archive count from the
        // executable's first byte.
        exe += Build(entries, version, kDefaultPackIndexKey, start).ToString();
        // Byte 28 holding 0: the start is in the last four bytes.
        std::string exeTail = "MZ" + std::string(100, '\0');
        const auto tailStart = static_cast<std::uint32_t>(exeTail.size());
        exeTail += Build(entries, version, kDefaultPackIndexKey, tailStart).ToString();
        exeTail.append(reinterpret_cast<const char*>(&tailStart), 4);
        // ELF executable: always the last four bytes.
        std::string elf = "\x7f"
                          "ELF" +
                          std::string(200, '\x01');
        // The ELF prefix is 4 + 200 = 204 bytes. The trailing 4 bytes hold 204.
        const auto elfStart = static_cast<std::uint32_t>(elf.size());
        elf += Build(entries, version, kDefaultPackIndexKey, elfStart).ToString();
        elf.append(reinterpret_cast<const char*>(&elfStart), 4);

        for (const auto& [name, bytes] : {std::pair{"game.exe", exe}, {"tail.exe", exeTail}, {"game", elf}}) {
            // The same three layouts repeat per version, so each name's mount is cleared before
            // its file is rewritten.
            CPackFile::ClearCaches();
            m_dir.Write(name, bytes);
            CPackFile::SetMainArchivePath(name);
            EXPECT_EQ(ReadAll("main.iet"), "script") << name;
            EXPECT_EQ(ReadAll("dir/a"), Pattern(50)) << name;
        }
    }
}

TEST_F(PackFile, FilesThatAreNoArchiveAreRejected) {
    CPackFile file;
    // A valid archive is built first, and each case corrupts it in one way.
    const std::string archive = Build({{"x", "y"}}).ToString();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"mx.exe", "MX" + std::string(60, '\0') + archive}, // 'M' without 'Z'
        {"magic", "pF8" + archive.substr(3)},
        {"version", "pfA" + archive.substr(3)},
        {"short", "p"},
        {"empty", ""},
        {"elfish", "\x7f"
                   "ELX" +
                       archive},
    };
    for (const auto& [name, bytes] : cases) {
        m_dir.Write(name, bytes);
        EXPECT_FALSE(file.Mount(name)) << name;
    }
    std::filesystem::create_directories(m_dir / "folder");
    // A directory is refused as well.
    EXPECT_FALSE(file.Mount("folder"));
}

TEST_F(PackFile, DamagedArchivesFailOrYieldWhatCouldBeRead) {
    std::map<std::string, std::string> entries;
    for (int i = 0; i < 6; ++i)
        entries["dir\\entry" + std::to_string(i)] = Pattern(40 + static_cast<std::size_t>(i) * 13, i);
    for (int version = 0; version <= 9; ++version) {
        SCOPED_TRACE(version);
        const std::string good = Build(entries, version).ToString();
        std::vector<std::string> damaged;
        // Lengths 0 to 47 are tried one by one, then every 29th: 48, 77, 106, and so on.
        for (std::size_t n = 0; n < good.size(); n += (n < 48 ? 1 : 29))
            damaged.push_back(good.substr(0, n));
        const auto patched = [&good](std::size_t at, std::uint32_t value) {
            std::string s = good;
            // Strings too short to hold a value at `at` are returned unchanged.
            if (at + 4 <= s.size())
                std::memcpy(s.data() + at, &value, 4);
            return s;
        };
        for (std::uint32_t hostile : {0xffffffffu, 0x7fffffffu, 0x10000000u, 100000u, 3u})
            for (std::size_t at : {3u, 7u, 11u, 15u, 19u, 267u, 271u, 275u})
                damaged.push_back(patched(at, hostile));
        // A hostile table offset at the end of a keyed index and an offset past the file.
        damaged.push_back(patched(good.size() - 4, 0x7ffffff0u));

        for (std::size_t i = 0; i < damaged.size(); ++i) {
            CPackFile::ClearCaches();
            // One path rewritten each time: the folder listing stays valid.
            const std::string path = "damaged.pfs";
            m_dir.Write(path, damaged[i]);
            CPackFile file;
            const auto archive = file.Mount(path);
            // Refusing a damaged archive is acceptable. The checks below apply only to archives
            // that did mount.
            if (!archive)
                continue;
            for (const auto& [name, info] : archive->m_entries) {
                CPackFile entry;
                if (entry.OpenEntry(archive, name))
                    continue;
                std::string buffer(4096, '\0');
                const std::size_t got = entry.Read(buffer.data(), buffer.size());
                // A damaged index may record a negative size, which counts as 0. No read may
                // exceed that size or the file's length.
                EXPECT_LE(got, static_cast<std::size_t>(std::max(info.m_size, 0)));
                EXPECT_LE(got, damaged[i].size());
            }
        }
    }
}

// Loose names match regardless of letter case. When two files differ only in case, the exact
// spelling is chosen.
TEST_F(PackFile, LooseNamesIgnoreLetterCaseButExactNamesWin) {
    m_dir.Write("Image/BG01.png", "mixed");
    m_dir.Write("data/a.txt", "lower");
    m_dir.Write("data/A.txt", "upper");
    EXPECT_EQ(ReadAll("image/bg01.PNG"), "mixed");
    EXPECT_EQ(ReadAll("IMAGE\\Bg01.png"), "mixed");
    EXPECT_EQ(ReadAll("data/a.txt"), "lower");
    EXPECT_EQ(ReadAll("data/A.txt"), "upper");
    EXPECT_EQ(ReadAll("image/missing.png"), "<missing>");
    // A file added later to a folder already listed is found: the listing follows the folder's changes.
    m_dir.Write("Image/Late.png", "late");
    EXPECT_EQ(ReadAll("image/late.png"), "late");
    // The archive's name differs in case from the path set as main, and it is still found.
    WriteArchive("Root.PFS", {{"x", "in archive"}});
    CPackFile::SetMainArchivePath("root.pfs");
    EXPECT_EQ(ReadAll("x"), "in archive");
}

TEST_F(PackFile, CloneWithStateSharesTheOpenEntry) {
    WriteArchive("root.pfs", {{"x", "0123456789"}}, 8);
    CPackFile::SetMainArchivePath("root.pfs");
    CVelmoraPackFile file;
    ASSERT_FALSE(file.Open("x"));
    ASSERT_EQ(file.Seek(4, CFile::kSeekSet), 0);
    // Clone(true) shares the open entry and its position, and keeps the CVelmoraPackFile type.
    // Closing the original does not stop the copy reading "456" from position 4.
    const auto copy = file.Clone(true);
    ASSERT_TRUE(std::dynamic_pointer_cast<CVelmoraPackFile>(copy));
    EXPECT_EQ(copy->Name(), "x");
    EXPECT_EQ(copy->Size(), 10);
    EXPECT_EQ(file.Close(), 0);
    char buffer[3];
    ASSERT_EQ(copy->Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "456");
    // Clone(false) gives an unopened file: Tell is -1 and the name is empty.
    const auto fresh = file.Clone(false);
    EXPECT_EQ(fresh->Tell(), -1);
    EXPECT_EQ(fresh->Name(), "");
}

TEST_F(PackFile, ReadWholeFileReadsThroughTheArchives) {
    WriteArchive("root.pfs", {{"script\\main.iet", Pattern(5000)}}, 9);
    CPackFile::SetMainArchivePath("root.pfs");
    CMemory data;
    // ReadWholeFile returns false on success. On failure it leaves the target's contents ("keep")
    // unchanged.
    ASSERT_FALSE(ReadWholeFile("script/main.iet", data));
    EXPECT_EQ(data.ToString(), Pattern(5000));
    CMemory untouched = CMemory::FromString("keep");
    EXPECT_TRUE(ReadWholeFile("script/none.iet", untouched));
    EXPECT_EQ(untouched.ToString(), "keep");
}

} // namespace
} // namespace velmora::test
