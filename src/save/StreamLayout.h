// The shape of a serializer stream read from a save file: the table of keys is checked to lie inside the data
// before anything is read, and the root's members are listed with their positions and sizes (for the dump).
#pragma once

#include "file/Memory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

class CStreamLayout {
public:
    struct CMember {
        std::int32_t key = 0;
        std::int64_t position = 0;
        // Bytes up to the next member of the root, or to the end of the data.
        std::int64_t size = 0;
    };

    // Keyed streams: the table section and every scope and position in it. Legacy streams: the root table at the
    // start. True when the table is damaged or points outside the data.
    [[nodiscard]] bool Read(const CMemory& stream, int mode);

    // Root members in the order of their positions.
    const std::vector<CMember>& RootMembers() const { return m_root; }
    // Where the data ends (the table section of a keyed stream follows it).
    std::int64_t DataEnd() const { return m_dataEnd; }
    std::size_t ScopeCount() const { return m_scopeCount; }
    const CMember* Find(std::int32_t key) const;

private:
    [[nodiscard]] bool ReadKeyed(const CMemory& stream);
    [[nodiscard]] bool ReadLegacy(const CMemory& stream);
    void SortRoot();

    std::vector<CMember> m_root;
    std::int64_t m_dataEnd = 0;
    std::size_t m_scopeCount = 0;
};

} // namespace velmora
