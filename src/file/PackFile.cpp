// Opening, positioning and reading pack-file entries, and the process-wide pack state.
#include "file/PackFile.h"

#include "file/PackScramble.h"
#include "file/PackState.h"
#include "file/Serializer.h"

#include <algorithm>

namespace velmora {

namespace pack {
// The single state object is built on first use, so it exists before any pack file touches it,
// whatever order static objects elsewhere are initialised in.
CPackState& State() {
    static CPackState state;
    return state;
}
} // namespace pack

using pack::State;

// The member order here is the format: ReadFrom reads the same three members in the same order.
void CPackFile::CFileInfo::Serialize(CSerializer& serializer) const {
    serializer.Write(m_archivePath);
    serializer.Write(m_offset);
    serializer.Write(m_size);
}

void CPackFile::CFileInfo::Deserialize(CSerializer& serializer) {
    (void)ReadFrom(serializer);
}

bool CPackFile::CFileInfo::ReadFrom(CSerializer& serializer) {
    // The || chain stops at the first failed read, so the members after it keep the values they
    // had before the call.
    return serializer.Read(m_archivePath) || serializer.Read(m_offset) || serializer.Read(m_size);
}

// Patches are checked in the order they were mounted; a path that names no patch falls back to
// this archive's own record and key.
const CPackFile::CPackFileInfo& CPackFile::CPackFileInfo::RecordFor(const std::string& archivePath) const {
    for (const auto& patch : m_patches)
        if (patch->m_path == archivePath)
            return *patch;
    return *this;
}

void CPackFile::SetMainArchivePath(const std::string& path) {
    State().mainArchivePath = path;
}
std::string CPackFile::MainArchivePath() {
    return State().mainArchivePath;
}
void CPackFile::SetIndexKey(const TPackKey& key) {
    State().indexKey = key;
}
TPackKey CPackFile::IndexKey() {
    return State().indexKey;
}

// Open pack files keep their archive record alive through m_archive and their stream through
// m_stream, so emptying the mount cache does not disturb entries already open.
void CPackFile::ClearCaches() {
    State().mountCache.clear();
    State().missCache.clear();
    ClearDirectoryCache();
}

void CPackFile::ResetState() {
    ClearCaches();
    State().aliases.clear();
    State().mainArchivePath.clear();
    State().indexKey = kDefaultPackIndexKey;
}

// Without copyState the clone is a fresh, closed pack file.
std::shared_ptr<CFile> CPackFile::Clone(bool copyState) const {
    auto copy = std::make_shared<CPackFile>();
    if (copyState)
        copy->CopyPackStateFrom(*this);
    return copy;
}

// m_keyRecord is a raw pointer to this archive's record or to one of its patches; copying
// m_archive with it keeps that record alive for the copy.
void CPackFile::CopyPackStateFrom(const CPackFile& other) {
    CopyStateFrom(other);
    m_info = other.m_info;
    m_archive = other.m_archive;
    m_keyRecord = other.m_keyRecord;
    m_position = other.m_position;
    m_raw = other.m_raw;
}

namespace {

// The components of a name split at backslashes, scanned by character.
std::vector<std::string> SplitComponents(const std::string& name, int charCode) {
    // Starting with one empty part means a name without backslashes yields one part, and "a\\\\b"
    // yields "a", "" and "b".
    std::vector<std::string> parts(1);
    for (std::size_t pos = 0; pos < name.size();) {
        // Only a one-byte backslash splits, so a backslash byte inside a multi-byte character of
        // the code page stays part of the text.
        const std::size_t length = CharLength(name, pos, charCode);
        if (length == 1 && name[pos] == '\\')
            parts.emplace_back();
        else
            parts.back().append(name, pos, length);
        pos += length;
    }
    return parts;
}

// Joins parts [from, to) with backslashes; from == to gives an empty string.
std::string Join(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from)
            out += '\\';
        out += parts[i];
    }
    return out;
}

// The table's transparent hasher and equal_to<> let a string_view be looked up without building a
// std::string.
const CPackFile::CFileInfo* FindEntry(const CPackFile::CPackFileInfo& archive, std::string_view name) {
    const auto found = archive.m_entries.find(name);
    return found == archive.m_entries.end() ? nullptr : &found->second;
}

} // namespace

// Returns true on failure. Any previous file is closed first, then the name is tried as a loose
// file, in the main archive with its patches merged, and finally in archives named after its
// folders.
bool CPackFile::Open(const std::string& name) {
    Close();
    std::string normalised = name;
    // Both slash styles map to one spelling, so they share cache keys and entry names.
    std::replace(normalised.begin(), normalised.end(), '/', '\\');
    const bool hasSeparator = normalised.find('\\') != std::string::npos;

    // A loose file wins over an archive entry of the same name.
    if (!CFile::Open(normalised)) {
        const std::int64_t size = CFile::Size();
        // The size is clamped to fit the 32-bit field: an unknown (negative) size becomes 0 and
        // one beyond INT32_MAX becomes INT32_MAX.
        m_info = CFileInfo({}, 0, static_cast<std::int32_t>(std::clamp<std::int64_t>(size, 0, INT32_MAX)));
        // The caller's spelling is kept as the name, not the normalised one.
        m_name = name;
        return false;
    }

    const std::string mainPath = State().mainArchivePath;
    if (!mainPath.empty()) {
        if (auto archive = Mount(mainPath)) {
            if (const CFileInfo* entry = FindEntry(*archive, normalised))
                return OpenLocation(*entry, archive, name);
        }
    }
    // A name with no folder has no archive to be named after, and a name already missed needs no
    // second search; both count as failure.
    if (!hasSeparator || State().missCache.contains(normalised))
        return true;

    CFileInfo info;
    std::shared_ptr<CPackFileInfo> archive;
    if (FindInFolderArchives(normalised, info, archive)) {
        // Only a name that both passes, including mounting new archives, failed to find is
        // remembered as a miss.
        State().missCache.insert(normalised);
        return true;
    }
    return OpenLocation(info, archive, name);
}

bool CPackFile::FindInFolderArchives(const std::string& name, CFileInfo& outInfo,
                                     std::shared_ptr<CPackFileInfo>& outArchive) {
    const std::vector<std::string> parts = SplitComponents(name, m_charCode);
    // Archives already mounted are consulted first, so a folder archive found once is not searched for on disk.
    for (bool mountNew : {false, true}) {
        for (std::size_t n = 1; n < parts.size(); ++n) {
            const std::string prefix = Join(parts, 0, n);
            const std::string rest = Join(parts, n, parts.size());
            std::shared_ptr<CPackFileInfo> archive;
            for (const std::string& candidate : {prefix, prefix + ".pfs"}) {
                if (mountNew) {
                    archive = Mount(candidate);
                } else {
                    const auto cached = State().mountCache.find(candidate);
                    if (cached != State().mountCache.end())
                        archive = cached->second;
                }
                // The archive named like the folder itself hides the one with the extension, holding the entry
                // or not.
                if (archive)
                    break;
            }
            if (!archive)
                continue;
            if (const CFileInfo* entry = FindEntry(*archive, rest)) {
                outInfo = *entry;
                outArchive = archive;
                // False reports the entry as found.
                return false;
            }
        }
    }
    return true;
}

// Unlike Open, loose files are not consulted; a null archive or an unknown entry reports failure.
bool CPackFile::OpenEntry(const std::shared_ptr<CPackFileInfo>& archive, const std::string& entryName) {
    Close();
    if (!archive)
        return true;
    const CFileInfo* entry = FindEntry(*archive, entryName);
    return !entry || OpenLocation(*entry, archive, entryName);
}

bool CPackFile::OpenLocation(const CFileInfo& info, const std::shared_ptr<CPackFileInfo>& archive,
                             const std::string& requestedName) {
    // The entry's bytes may live in a patch, so the stream and key come from the record that holds
    // them, not from the mounted archive.
    const CPackFileInfo& holder = archive->RecordFor(info.m_archivePath);
    // The archive file was opened when it was mounted; an entry open costs no system call.
    if (!holder.m_stream)
        return true;
    m_stream = holder.m_stream;
    m_info = info;
    m_archive = archive;
    m_keyRecord = &holder;
    // Every opened entry gets its own position starting at 0, so separately opened entries never
    // move one another.
    m_position = std::make_shared<std::int64_t>(0);
    m_name = requestedName;
    return false;
}

// For a loose file, reads are capped at the size recorded at open, and Tell's -1 beyond that range
// ends reading.
std::size_t CPackFile::Read(void* buffer, std::size_t length) {
    if (!m_stream)
        return 0;
    if (IsEntry())
        return ReadEntry(buffer, length);
    const std::int64_t position = Tell();
    if (position < 0)
        return 0;
    const std::int64_t left = static_cast<std::int64_t>(m_info.m_size) - position;
    // With size 100, position 90 and length 50, left is 10 and 10 bytes are read; past the end
    // left is negative and nothing is read.
    const std::size_t wanted = std::min<std::size_t>(length, static_cast<std::size_t>(std::max<std::int64_t>(left, 0)));
    return CFile::Read(buffer, wanted);
}

std::size_t CPackFile::ReadEntry(void* buffer, std::size_t length) {
    // A reference, so the advance below is seen by every copy sharing this position.
    std::int64_t& position = *m_position;
    if (position < 0 || position > m_info.m_size)
        return 0;
    // With size 100, position 95 and length 20, wanted is 5.
    const std::size_t wanted = std::min<std::size_t>(length, static_cast<std::size_t>(m_info.m_size - position));
    const std::size_t got = ReadAt(m_stream, buffer, wanted, m_info.m_offset + position);
    // The phase is the entry-relative position, matching the writer, which scrambles each entry
    // from phase 0, so a read starting mid-entry still lines up with the key.
    if (got && !m_raw && m_keyRecord->m_scrambled)
        XorWithKey(buffer, got, m_keyRecord->m_key, static_cast<std::uint64_t>(position));
    position += static_cast<std::int64_t>(got);
    return got;
}

int CPackFile::Seek(std::int64_t offset, int origin) {
    if (!m_stream)
        return -1;
    if (IsEntry())
        return SeekEntry(offset, origin);
    const std::int64_t end = m_info.m_size;
    switch (origin) {
    case kSeekSet:
        return CFile::Seek(offset, kSeekSet);
    case kSeekEnd:
        // With a size of 100 and an offset of -10 the target is 90.
        return CFile::Seek(end + offset, kSeekSet);
    case kSeekCurrent: {
        const std::int64_t target = CFile::Tell() + offset;
        // Outside the file the position is left alone and the call still reports success.
        if (target < 0 || target > end)
            return 0;
        return CFile::Seek(target, kSeekSet);
    }
    default:
        return -1;
    }
}

// Returns 0 on success and -1 on an error.
int CPackFile::SeekEntry(std::int64_t offset, int origin) {
    const std::int64_t size = m_info.m_size;
    std::int64_t target = 0;
    switch (origin) {
    case kSeekSet:
        target = offset;
        break;
    case kSeekEnd:
        // The builtin returns true when size + offset overflows int64.
        if (__builtin_add_overflow(size, offset, &target))
            return -1;
        break;
    case kSeekCurrent:
        // Outside the entry the position is left alone and the call still reports success.
        if (__builtin_add_overflow(*m_position, offset, &target) || target < 0 || target > size)
            return 0;
        break;
    default:
        return -1;
    }
    // As with the archive file's own position, no place before the file's first byte exists; past the entry's end
    // is allowed, reads there return nothing.
    std::int64_t absolute = 0;
    // For an entry at offset 1000, a target of -10 is accepted (absolute 990) and Tell then
    // reports -1, while -1001 is rejected.
    if (__builtin_add_overflow(static_cast<std::int64_t>(m_info.m_offset), target, &absolute) || absolute < 0)
        return -1;
    *m_position = target;
    return 0;
}

// Any position outside [0, size] reports -1, including one past the end after a seek.
std::int64_t CPackFile::Tell() {
    if (!m_stream)
        return -1;
    const std::int64_t position = IsEntry() ? *m_position : CFile::Tell();
    return (position < 0 || position > m_info.m_size) ? -1 : position;
}

// The size is the one recorded at open, not the stream's length, which for an entry is the whole
// archive.
std::int64_t CPackFile::Size() {
    if (!m_stream)
        return -1;
    return m_info.m_size;
}

// The pack members are reset before the base close, whose result is returned.
int CPackFile::Close() {
    m_info = CFileInfo();
    m_archive.reset();
    m_keyRecord = nullptr;
    m_position.reset();
    return CFile::Close();
}

// This is the mounted archive's path even when the entry's bytes come from one of its patches.
std::string CPackFile::ArchiveName() const {
    return m_archive ? m_archive->m_path : std::string();
}

// Returns true on failure, leaving outList untouched. Patch entries are included, and their
// archive path names the patch file; their order follows the hash table.
bool CPackFile::List(const std::string& archivePath, std::vector<CFileInfo>& outList) {
    const auto archive = Mount(archivePath);
    if (!archive)
        return true;
    outList.clear();
    outList.reserve(archive->m_entries.size());
    for (const auto& [name, info] : archive->m_entries)
        outList.push_back(info);
    return false;
}

} // namespace velmora
