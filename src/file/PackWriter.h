// Writes pack archives of any format version 0-9 from named byte blocks (names with backslashes).
#pragma once

#include "file/Memory.h"
#include "file/PackKey.h"

#include <map>
#include <string>

namespace velmora {

class CPackWriter {
public:
    static constexpr int kDefaultVersion = 8;

    explicit CPackWriter(int version = kDefaultVersion, const TPackKey& indexKey = kDefaultPackIndexKey);

    int Version() const { return m_version; }
    bool IsValidVersion() const { return m_version >= 0 && m_version <= 9; }
    // A later entry of the same name replaces the earlier one.
    void Add(const std::string& name, const CMemory& data) { m_entries[name] = data; }
    std::size_t Count() const { return m_entries.size(); }

    // The archive bytes as they will stand at byte `start` of their file (an archive appended to an executable).
    // Empty for an invalid version or a name too long for version 0.
    CMemory Build(std::size_t start = 0) const;
    // True on failure.
    [[nodiscard]] bool Write(const std::string& path) const;

private:
    CMemory BuildIndex(const std::map<std::string, std::int64_t>& offsets) const;

    int m_version;
    TPackKey m_indexKey;
    std::map<std::string, CMemory> m_entries;
};

} // namespace velmora
