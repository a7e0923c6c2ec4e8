// The .rft reader: magic, code ranges, the index of (offset, size) pairs and the bounds of each entry.
#include "text/RenderedFontFile.h"

#include <array>
#include <cstring>
#include <map>
#include <span>

#include "file/Ini.h"
#include "text/FontFileReader.h"

namespace velmora {

namespace {

// An inclusive code interval, holding upper - lower + 1 entries.
struct CRange {
    std::uint32_t lower;
    std::uint32_t upper;
};

// Keep in step with the code tables of the format: entries follow these ranges in order.
constexpr std::array<CRange, 5> kRangesRft0{
    {{0x21, 0x7E}, {0xA1, 0xDF}, {0x8141, 0x9FFC}, {0xE040, 0xEAA4}, {0xF040, 0xF9FC}}};
constexpr std::array<CRange, 5> kRangesRft1{
    {{0x21, 0x7E}, {0xA1, 0xDF}, {0x8140, 0x9FFC}, {0xE040, 0xEAA4}, {0xF040, 0xF9FC}}};
constexpr std::array<CRange, 6> kRangesRft3Sjis{
    {{0x0000, 0x0000}, {0x21, 0x7E}, {0xA1, 0xDF}, {0x8140, 0x9FFC}, {0xE040, 0xEAA4}, {0xF040, 0xF9FC}}};
constexpr std::array<CRange, 4> kRangesRft3Utf8{{{0x0000, 0x0000}, {0x21, 0x7E}, {0x80, 0xD7FF}, {0xE000, 0xFFFF}}};

// Entry numbers count through the ranges in order: a code gets the sizes of all earlier ranges
// plus its distance from its own range's lower end, e.g. 0xA1 in kRangesRft1 is 94 + 0 = 94.
// outCount always gets the sum of all range sizes, and the result is -1 when no range holds the
// code.
std::int64_t NumberIn(std::span<const CRange> ranges, std::uint32_t code, std::int64_t& outCount) {
    std::int64_t before = 0;
    std::int64_t found = -1;
    for (const CRange& range : ranges) {
        if (found < 0 && code >= range.lower && code <= range.upper)
            found = before + (code - range.lower);
        before += range.upper - range.lower + 1;
    }
    outCount = before;
    return found;
}

// The bytes of the files opened so far; a font asks for one entry per glyph and must not re-read the file each time.
std::map<std::string, CMemory>& FileTable() {
    static std::map<std::string, CMemory> table;
    return table;
}

// Whether an "rft3" file is UTF-8, read once per file name.
std::map<std::string, bool>& CharsetTable() {
    static std::map<std::string, bool> table;
    return table;
}

// Returns true when the file cannot be read. Only successful reads enter the table, so a missing
// name is tried again on each call.
bool Load(const std::string& name, CMemory& out) {
    auto& table = FileTable();
    if (auto it = table.find(name); it != table.end()) {
        out = it->second;
        return false;
    }
    if (ReadFontFile(name, out))
        return true;
    table[name] = out;
    return false;
}

// Little-endian 32-bit read with no bounds check; callers make sure at + 4 lies within the block.
std::uint32_t Read32(const CMemory& block, std::size_t at) {
    const std::uint8_t* bytes = block.Data();
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

// Maps "rft0" to "rft3" to 0 to 3; a shorter block or any other prefix gives kMagicNone.
int MagicOf(const CMemory& bytes) {
    if (bytes.Size() < 4 || std::memcmp(bytes.Data(), "rft", 3) != 0 || bytes.Data()[3] < '0' || bytes.Data()[3] > '3')
        return CRenderedFontFile::kMagicNone;
    return bytes.Data()[3] - '0';
}

// Bounds of an entry, or true when it is absent or does not lie inside the file.
bool Locate(const CMemory& bytes, std::int64_t number, std::int64_t count, std::size_t& outOffset,
            std::uint32_t& outSize) {
    if (number < 0 || number >= count)
        return true;
    // The index follows the 4-byte magic with 8 bytes per entry, offset then size, e.g. entry 2
    // sits at bytes 20 to 27. The sums are done in 64 bits so a large number or offset cannot wrap
    // past the checks.
    const std::uint64_t slot = 4 + static_cast<std::uint64_t>(number) * 8;
    if (slot + 8 > bytes.Size())
        return true;
    const std::uint32_t offset = Read32(bytes, slot);
    const std::uint32_t size = Read32(bytes, slot + 4);
    if (size == 0 || static_cast<std::uint64_t>(offset) + size > bytes.Size())
        return true;
    outOffset = offset;
    outSize = size;
    return false;
}

// The header is entry 0 of the "rft3" tables, the range holding only code 0. A file without a
// locatable header counts as not UTF-8.
bool IsUtf8Header(const CMemory& bytes, int charCode) {
    std::int64_t count = 0;
    const std::int64_t number = CRenderedFontFile::EntryNumber(CRenderedFontFile::kMagicRft3, false, 0, count);
    std::size_t offset = 0;
    std::uint32_t size = 0;
    if (Locate(bytes, number, count, offset, size))
        return false;
    CIni header;
    header.Load(std::string_view(reinterpret_cast<const char*>(bytes.Data()) + offset, size), charCode);
    return header.GetString("FONT", "CHARSET") == "UTF-8";
}

} // namespace

std::int64_t CRenderedFontFile::EntryNumber(int magic, bool utf8, std::uint32_t code, std::int64_t& outCount) {
    switch (magic) {
    case kMagicRft0:
        return NumberIn(kRangesRft0, code, outCount);
    case kMagicRft1:
    case kMagicRft2:
        return NumberIn(kRangesRft1, code, outCount);
    case kMagicRft3:
        return utf8 ? NumberIn(kRangesRft3Utf8, code, outCount) : NumberIn(kRangesRft3Sjis, code, outCount);
    default:
        outCount = 0;
        return -1;
    }
}

void CRenderedFontFile::ForgetFiles() {
    FileTable().clear();
    CharsetTable().clear();
}

bool CRenderedFontFile::OpenEntry(const std::string& name, std::uint32_t code, int charCode) {
    // Closing first means every failure below leaves the object closed.
    Close();
    CMemory bytes;
    std::string found = name;
    if (Load(found, bytes)) {
        found = name + ".rft";
        if (Load(found, bytes))
            return true;
    }
    const int magic = MagicOf(bytes);
    if (magic == kMagicNone)
        return true;
    bool utf8 = false;
    // The charset is read once per found name and kept until ForgetFiles, so the charCode passed
    // on later calls does not change it.
    if (magic == kMagicRft3) {
        auto& charsets = CharsetTable();
        auto it = charsets.find(found);
        if (it == charsets.end())
            it = charsets.emplace(found, IsUtf8Header(bytes, charCode)).first;
        utf8 = it->second;
    }
    std::int64_t count = 0;
    const std::int64_t number = EntryNumber(magic, utf8, code, count);
    std::size_t offset = 0;
    std::uint32_t size = 0;
    if (Locate(bytes, number, count, offset, size))
        return true;
    // Only the entry's own bytes are kept, so Read, Seek, Tell and Size all work within the entry,
    // starting at position 0.
    m_bytes = bytes.Slice(offset, size);
    m_fileName = found;
    m_name = found;
    m_magic = magic;
    m_size = size;
    m_position = 0;
    return false;
}

// Without copyState the clone is a fresh, closed reader.
std::shared_ptr<CFile> CRenderedFontFile::Clone(bool copyState) const {
    auto copy = std::make_shared<CRenderedFontFile>();
    if (copyState) {
        copy->CopyStateFrom(*this);
        copy->m_bytes = m_bytes;
        copy->m_fileName = m_fileName;
        copy->m_magic = m_magic;
        copy->m_size = m_size;
        copy->m_position = m_position;
    }
    return copy;
}

bool CRenderedFontFile::Open(const std::string& /*name*/) {
    Close();
    return true;
}

// Returns 0 when an entry was open and -1 when the reader was already closed.
int CRenderedFontFile::Close() {
    const bool wasOpen = !m_bytes.Empty();
    m_bytes = CMemory();
    m_name.clear();
    m_magic = kMagicNone;
    m_size = 0;
    m_position = 0;
    return wasOpen ? 0 : -1;
}

std::size_t CRenderedFontFile::Read(void* out, std::size_t size) {
    if (m_bytes.Empty() || m_position >= m_size)
        return 0;
    // Reads are clipped to what is left of the entry; 0 comes back at its end or when closed.
    const std::size_t count = std::min<std::size_t>(size, static_cast<std::size_t>(m_size - m_position));
    std::memcpy(out, m_bytes.Data() + m_position, count);
    m_position += static_cast<std::int64_t>(count);
    return count;
}

int CRenderedFontFile::Seek(std::int64_t offset, int origin) {
    // Any origin other than set or current counts from the end. The end itself is a valid
    // position, e.g. Seek(-4, end) on a 10-byte entry moves to 6.
    const std::int64_t base = origin == kSeekSet ? 0 : origin == kSeekCurrent ? m_position : m_size;
    const std::int64_t target = base + offset;
    if (m_bytes.Empty() || target < 0 || target > m_size)
        return -1;
    m_position = target;
    return 0;
}

} // namespace velmora
