// A file that may be an entry of a pack archive: names resolve against loose files, the main archive with its
// patch archives, and archives named after folders. Also the process-wide mount cache, miss cache and settings.
#pragma once

#include "file/File.h"
#include "file/PackKey.h"
#include "file/Serializable.h"
#include "file/StringHash.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmora {

class CPackFile : public CFile {
public:
    // Where an entry's bytes lie: the archive file (empty for a loose file), the offset in it and the size.
    class CFileInfo : public ISerializable {
    public:
        CFileInfo() = default;
        CFileInfo(std::string archivePath, std::int32_t offset, std::int32_t size)
            : m_archivePath(std::move(archivePath)), m_offset(offset), m_size(size) {}
        // Path string, offset, size, in order and without keys.
        void Serialize(CSerializer& serializer) const override;
        void Deserialize(CSerializer& serializer) override;
        // True when a member could not be read; the members read before it are kept.
        [[nodiscard]] bool ReadFrom(CSerializer& serializer);

        std::string m_archivePath;
        std::int32_t m_offset = 0;
        std::int32_t m_size = 0;
    };

    using TEntryTable = std::unordered_map<std::string, CFileInfo, CStringHasher, std::equal_to<>>;

    // A mounted archive: its entries (patch entries merged in) and the key of its scrambled entry data.
    class CPackFileInfo {
    public:
        // The record whose key descrambles entries stored in `archivePath` (this archive or one of its patches).
        const CPackFileInfo& RecordFor(const std::string& archivePath) const;

        std::string m_path;
        TEntryTable m_entries;
        // The index ended early or named bytes outside the archive; the entries that could be read are kept.
        bool m_damaged = false;
        bool m_scrambled = false;
        TPackKey m_key{};
        std::vector<std::shared_ptr<CPackFileInfo>> m_patches;
        // The archive file, opened once at mount and shared by every entry reader: they read with positioned
        // reads at their own positions, so readers on several threads never move one another.
        FilePtr m_stream;
    };

    CPackFile() = default;

    std::shared_ptr<CFile> Clone(bool copyState) const override;
    [[nodiscard]] bool Open(const std::string& name) override;
    std::size_t Read(void* buffer, std::size_t length) override;
    int Seek(std::int64_t offset, int origin) override;
    std::int64_t Tell() override;
    std::int64_t Size() override;
    int Close() override;

    // Path of the mounted archive that served the open file; empty for a loose file.
    virtual std::string ArchiveName() const;
    // Every entry of an archive (mounting it first); true when it cannot be mounted.
    [[nodiscard]] virtual bool List(const std::string& archivePath, std::vector<CFileInfo>& outList);
    // Raw mode returns entry bytes without descrambling.
    virtual void SetRawMode(bool raw) { m_raw = raw; }
    // The archive's record from the mount cache, mounting it (and, unless it is a patch, its patch archives)
    // the first time; null when it is not an archive.
    virtual std::shared_ptr<CPackFileInfo> Mount(const std::string& archivePath, bool isPatch);
    virtual std::shared_ptr<CPackFileInfo> Mount(const std::string& archivePath) { return Mount(archivePath, false); }

    // Opens one entry of a mounted archive, ignoring loose files; true on failure.
    [[nodiscard]] bool OpenEntry(const std::shared_ptr<CPackFileInfo>& archive, const std::string& entryName);
    const CFileInfo& Location() const { return m_info; }

    // Process-wide state shared by every pack file.
    static void SetMainArchivePath(const std::string& path);
    static std::string MainArchivePath();
    // The key that descrambles archive indexes; kDefaultPackIndexKey unless set.
    static void SetIndexKey(const TPackKey& key);
    static TPackKey IndexKey();
    // Empties the mount cache, the miss cache and the cached folder listings.
    static void ClearCaches();
    // ClearCaches, and the main archive path, the index key and the aliases back to their start values.
    static void ResetState();

protected:
    [[nodiscard]] bool OpenLocation(const CFileInfo& info, const std::shared_ptr<CPackFileInfo>& archive,
                                    const std::string& requestedName);
    // Looks `name` up in the archives named after its folders; true when no archive holds it.
    [[nodiscard]] bool FindInFolderArchives(const std::string& name, CFileInfo& outInfo,
                                            std::shared_ptr<CPackFileInfo>& outArchive);

    // Takes over another pack file's open entry or loose file; the two then share one position, as they share one
    // stream.
    void CopyPackStateFrom(const CPackFile& other);

    CFileInfo m_info;
    std::shared_ptr<CPackFileInfo> m_archive;
    const CPackFileInfo* m_keyRecord = nullptr;
    // Position within an archive entry, shared with copies taken with their state (a loose file keeps its position
    // in its own stream); like a file position it may lie outside the entry after a seek.
    std::shared_ptr<std::int64_t> m_position;
    bool m_raw = false;

private:
    bool IsEntry() const { return m_archive != nullptr; }
    std::size_t ReadEntry(void* buffer, std::size_t length);
    int SeekEntry(std::int64_t offset, int origin);
};

} // namespace velmora
