// Checking the key tables of a serializer stream.
#include "save/StreamLayout.h"

#include "file/Serializer.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

// Reads little-endian int32 values from the byte range [from, to) of the stream; a Read with fewer
// than four bytes left returns true and does not move.
class CCursor {
public:
    CCursor(const CMemory& data, std::size_t from, std::size_t to) : m_data(data), m_at(from), m_end(to) {}
    [[nodiscard]] bool Read(std::int32_t& out) {
        if (m_end - m_at < 4)
            return true;
        const std::uint8_t* p = m_data.Data() + m_at;
        // The low byte comes first: 01 00 00 00 gives 1, and FF FF FF FF gives -1 after the cast;
        // the top byte is widened to unsigned before the shift.
        out = static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
        m_at += 4;
        return false;
    }
    std::size_t Left() const { return m_end - m_at; }

private:
    const CMemory& m_data;
    std::size_t m_at;
    std::size_t m_end;
};

} // namespace

// Results of any earlier call are cleared first, and a failed read empties the root again, so
// after a failure RootMembers is empty and DataEnd and ScopeCount are zero.
bool CStreamLayout::Read(const CMemory& stream, int mode) {
    m_root.clear();
    m_dataEnd = 0;
    m_scopeCount = 0;
    const bool failed = mode == CSerializer::kModeLegacy ? ReadLegacy(stream) : ReadKeyed(stream);
    if (failed) {
        m_root.clear();
        return true;
    }
    // Sorting runs only after success, once m_dataEnd is set, because the last member's size is
    // measured up to it.
    SortRoot();
    return false;
}

bool CStreamLayout::ReadKeyed(const CMemory& stream) {
    const std::size_t size = stream.Size();
    // The smallest keyed stream holds the scope count and the trailing table offset, four bytes
    // each.
    if (size < 8)
        return true;
    std::int32_t tableOffset = 0;
    // The final four bytes give the offset where the table begins and the data ends; it may be at
    // most size - 8, so with 100 bytes the table starts at 92 or earlier.
    CCursor tail(stream, size - 4, size);
    if (tail.Read(tableOffset) || tableOffset < 0 || static_cast<std::size_t>(tableOffset) > size - 8)
        return true;
    const auto dataEnd = static_cast<std::int64_t>(tableOffset);
    CCursor table(stream, static_cast<std::size_t>(tableOffset), size - 4);
    std::int32_t count = 0;
    // Each scope needs at least eight bytes (position and entry count), so a count above Left() /
    // 8 cannot fit and is refused before the loop; zero scopes are refused as well.
    if (table.Read(count) || count <= 0 || static_cast<std::size_t>(count) > table.Left() / 8)
        return true;
    std::vector<CMember> last;
    std::int32_t lastPosition = -1;
    for (std::int32_t s = 0; s < count; ++s) {
        std::int32_t position = 0, entries = 0;
        // Every entry takes eight bytes (key and position), checked against what remains of the
        // table, and every position must lie within [0, dataEnd].
        if (table.Read(position) || table.Read(entries) || position < 0 || position > dataEnd || entries < 0 ||
            static_cast<std::size_t>(entries) > table.Left() / 8)
            return true;
        // Each scope's members replace the previous scope's, so after the loop `last` holds only
        // the members of the scope closed last.
        last.clear();
        for (std::int32_t e = 0; e < entries; ++e) {
            CMember member;
            std::int32_t at = 0;
            if (table.Read(member.key) || table.Read(at) || at < 0 || at > dataEnd)
                return true;
            member.position = at;
            last.push_back(member);
        }
        lastPosition = position;
    }
    // The root closes last, and the table ends where the offset to it begins.
    if (lastPosition != 0 || table.Left() != 0)
        return true;
    // The fields are set only here, after every check has passed.
    m_root = std::move(last);
    m_dataEnd = dataEnd;
    m_scopeCount = static_cast<std::size_t>(count);
    return false;
}

bool CStreamLayout::ReadLegacy(const CMemory& stream) {
    const std::size_t size = stream.Size();
    CCursor table(stream, 0, size);
    std::int32_t count = 0;
    // A legacy stream starts with the root's entry count; unlike a keyed stream, zero entries are
    // accepted.
    if (table.Read(count) || count < 0 || static_cast<std::size_t>(count) > table.Left() / 8)
        return true;
    for (std::int32_t e = 0; e < count; ++e) {
        CMember member;
        std::int32_t at = 0;
        // A member must begin after the table itself, 4 + 8 * count bytes: with 3 entries no
        // position below 28 is accepted; the int64 product cannot overflow.
        if (table.Read(member.key) || table.Read(at) || at < 4 + 8 * static_cast<std::int64_t>(count) ||
            static_cast<std::size_t>(at) > size)
            return true;
        member.position = at;
        m_root.push_back(member);
    }
    // Legacy data runs to the end of the stream and has only the root scope.
    m_dataEnd = static_cast<std::int64_t>(size);
    m_scopeCount = 1;
    return false;
}

void CStreamLayout::SortRoot() {
    // stable_sort keeps members that share a position in their table order.
    std::stable_sort(m_root.begin(), m_root.end(),
                     [](const CMember& a, const CMember& b) { return a.position < b.position; });
    for (std::size_t i = 0; i < m_root.size(); ++i) {
        std::int64_t next = m_dataEnd;
        // The size runs to the next strictly greater position, so members sharing a position get
        // the same span: positions 10, 10 and 30 with a data end of 50 give sizes 20, 20 and 20.
        for (std::size_t j = i + 1; j < m_root.size(); ++j) {
            if (m_root[j].position > m_root[i].position) {
                next = m_root[j].position;
                break;
            }
        }
        m_root[i].size = next - m_root[i].position;
    }
}

const CStreamLayout::CMember* CStreamLayout::Find(std::int32_t key) const {
    // A linear search in position order, so with a duplicated key the member at the lowest
    // position is returned.
    const auto it = std::find_if(m_root.begin(), m_root.end(), [key](const CMember& m) { return m.key == key; });
    return it == m_root.end() ? nullptr : &*it;
}

} // namespace velmora
