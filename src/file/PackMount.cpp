// Mounting pack archives: the header, executable-appended archives, the ten index versions, the scrambling
// layers and the merging of numbered patch archives.
#include "file/PackFile.h"

#include "file/PackScramble.h"
#include "file/PackState.h"
#include "file/Serializer.h"

#include <nettle/sha1.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace velmora {

using pack::State;

namespace {

constexpr std::size_t kRecordSize = 268; // version 0: 260-byte name, offset, size
constexpr std::size_t kRecordNameSize = 260;

std::uint32_t Little32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

[[nodiscard]] bool ReadExact(CFile& file, void* out, std::size_t length) {
    return file.Read(out, length) != length;
}

[[nodiscard]] bool Read32(CFile& file, std::uint32_t& out) {
    std::uint8_t bytes[4];
    if (ReadExact(file, bytes, 4))
        return true;
    out = Little32(bytes);
    return false;
}

// Finds the archive's start and leaves the file just after the version byte; true when it is no archive.
[[nodiscard]] bool ReadHeader(CFile& file, std::int64_t& outStart, int& outVersion) {
    std::uint8_t head[4];
    if (ReadExact(file, head, 3))
        return true;
    outStart = 0;
    const bool windowsExecutable = head[0] == 'M';
    if (windowsExecutable && head[1] != 'Z')
        return true;
    const bool elfExecutable = head[0] == 0x7f && head[1] == 'E' && head[2] == 'L';
    if (windowsExecutable || elfExecutable) {
        std::uint32_t start = 0;
        if (elfExecutable && (ReadExact(file, head + 3, 1) || head[3] != 'F'))
            return true;
        // A Windows executable names the start at byte 28; when that is 0, and always for ELF executables,
        // the last four bytes of the file do.
        if (windowsExecutable && (file.Seek(28, CFile::kSeekSet) || Read32(file, start)))
            return true;
        if (start == 0 && (file.Seek(-4, CFile::kSeekEnd) || Read32(file, start)))
            return true;
        outStart = start;
        if (file.Seek(outStart, CFile::kSeekSet) || ReadExact(file, head, 3))
            return true;
    }
    if (head[0] != 'p' || head[1] != 'f' || head[2] < '0' || head[2] > '9')
        return true;
    outVersion = head[2] - '0';
    return false;
}

// Keeps an entry whose bytes lie inside the archive; one reaching past its end marks the index damaged, so that no
// reader ever trusts a size the archive does not hold.
void AddEntry(const std::string& name, CPackFile::CFileInfo info, std::int64_t archiveSize,
              CPackFile::CPackFileInfo& out) {
    if (info.m_offset < 0 || info.m_size < 0 || static_cast<std::int64_t>(info.m_offset) + info.m_size > archiveSize) {
        out.m_damaged = true;
        return;
    }
    out.m_entries.insert_or_assign(name, std::move(info));
}

[[nodiscard]] bool ReadFixedRecords(CFile& file, const std::string& path, std::int64_t start,
                                    CPackFile::CPackFileInfo& out) {
    std::uint32_t count = 0;
    if (Read32(file, count))
        return true;
    const std::int64_t size = file.Size();
    const std::int64_t here = file.Tell();
    // A count that cannot fit in the file is a short read of some record.
    if (size < 0 || here < 0 ||
        static_cast<std::uint64_t>(count) * kRecordSize > static_cast<std::uint64_t>(size - here))
        return true;
    std::vector<std::uint8_t> records(static_cast<std::size_t>(count) * kRecordSize);
    if (ReadExact(file, records.data(), records.size()))
        return true;
    out.m_entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* record = records.data() + static_cast<std::size_t>(i) * kRecordSize;
        const auto* name = reinterpret_cast<const char*>(record);
        const std::string entryName(name, strnlen(name, kRecordNameSize));
        const std::int64_t offset = start + Little32(record + kRecordNameSize);
        const auto entrySize = static_cast<std::int32_t>(Little32(record + kRecordNameSize + 4));
        // Offsets are kept as 32-bit values; one that does not fit cannot be read.
        if (offset > INT32_MAX)
            continue;
        AddEntry(entryName, CPackFile::CFileInfo(path, static_cast<std::int32_t>(offset), entrySize), size, out);
    }
    return false;
}

// Reads the entries of a serializer index; a damaged index yields the entries read before the damage, and true.
[[nodiscard]] bool ReadIndexEntries(const CMemory& index, int version, const std::string& path,
                                    std::int64_t archiveSize, CPackFile::CPackFileInfo& out) {
    CSerializer reader;
    if (reader.Attach(index, version <= 5 ? CSerializer::kModeLegacy : CSerializer::kModeKeyed))
        return true;
    std::int32_t count = 0;
    if (reader.Read(count) || count < 0)
        return true;
    // Every entry takes at least its name's length field.
    out.m_entries.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), reader.Remaining() / 4));
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        CPackFile::CFileInfo info;
        if (reader.Read(name))
            return true;
        if (version == 1) {
            if (reader.Read(info.m_offset) || reader.Read(info.m_size))
                return true;
        } else {
            reader.BeginScope();
            const bool failed = info.ReadFrom(reader);
            reader.EndScope();
            if (failed)
                return true;
        }
        info.m_archivePath = path;
        AddEntry(name, std::move(info), archiveSize, out);
    }
    return false;
}

[[nodiscard]] bool ReadSerializedIndex(CFile& file, const std::string& path, int version,
                                       CPackFile::CPackFileInfo& out) {
    std::uint32_t length = 0;
    if (Read32(file, length))
        return true;
    const std::int64_t size = file.Size();
    const std::int64_t here = file.Tell();
    if (size < 0 || here < 0 || length > static_cast<std::uint64_t>(size - here))
        return true;
    CMemory index(length);
    if (ReadExact(file, index.Data(), length))
        return true;
    const bool indexScrambled = version == 3 || version == 5 || version == 7 || version == 9;
    const bool dataScrambled = version == 4 || version == 5 || version == 8 || version == 9;
    if (indexScrambled)
        XorWithKey(index.Data(), index.Size(), State().indexKey, 0);
    if (dataScrambled) {
        out.m_scrambled = true;
        sha1_ctx sha;
        sha1_init(&sha);
        sha1_update(&sha, index.Size(), index.Data());
        sha1_digest(&sha, SHA1_DIGEST_SIZE, out.m_key.data());
    }
    if (ReadIndexEntries(index, version, path, size, out))
        out.m_damaged = true;
    return false;
}

std::shared_ptr<CPackFile::CPackFileInfo> ReadArchive(const std::string& path) {
    CFile file;
    if (file.Open(path))
        return nullptr;
    std::int64_t start = 0;
    int version = 0;
    if (ReadHeader(file, start, version))
        return nullptr;
    auto record = std::make_shared<CPackFile::CPackFileInfo>();
    record->m_path = path;
    const bool failed =
        version == 0 ? ReadFixedRecords(file, path, start, *record) : ReadSerializedIndex(file, path, version, *record);
    if (failed)
        return nullptr;
    // Entries are read from this same stream with positioned reads; it stays open while the record lives.
    record->m_stream = file.Stream();
    return record;
}

// The numbers n for which "%s.%03d" may exist beside the archive, in ascending order. One folder listing
// answers all thousand candidates; a name that matches is still mounted (and checked) through the usual open.
std::vector<int> PatchNumbers(const std::string& archivePath) {
    std::string leaf;
    const std::vector<std::string> siblings = ListSiblings(archivePath, leaf);
    const auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    const std::string prefix = lower(leaf) + ".";
    std::vector<int> numbers;
    for (const std::string& sibling : siblings) {
        const std::string name = lower(sibling);
        if (name.size() != prefix.size() + 3 || !name.starts_with(prefix))
            continue;
        const std::string digits = name.substr(prefix.size());
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            numbers.push_back(std::stoi(digits));
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

} // namespace

std::shared_ptr<CPackFile::CPackFileInfo> CPackFile::Mount(const std::string& archivePath, bool isPatch) {
    auto& cache = State().mountCache;
    if (const auto cached = cache.find(archivePath); cached != cache.end())
        return cached->second;
    auto record = ReadArchive(archivePath);
    if (!record)
        return nullptr;
    if (!isPatch) {
        // Numbers are not contiguous: a missing patch does not end the search, later numbers override earlier.
        char suffix[8];
        for (int n : PatchNumbers(archivePath)) {
            std::snprintf(suffix, sizeof suffix, ".%03d", n);
            const auto patch = Mount(archivePath + suffix, true);
            if (!patch)
                continue;
            for (const auto& [name, info] : patch->m_entries)
                record->m_entries.insert_or_assign(name, info);
            record->m_patches.push_back(patch);
        }
    }
    cache.emplace(archivePath, record);
    return record;
}

} // namespace velmora
