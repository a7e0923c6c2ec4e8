// The archive writer used by the archive tool and by tests.
#include "file/PackWriter.h"

#include "file/FileSystem.h"
#include "file/PackScramble.h"
#include "file/Serializer.h"

#include <nettle/sha1.h>

#include <cstring>

namespace velmora {

namespace {

// The "pf" tag, the version digit and the four-byte count or index length.
constexpr std::size_t kHeaderSize = 7;
constexpr std::size_t kRecordSize = 268;
constexpr std::size_t kRecordNameSize = 260;

// Little-endian, the byte order the mount code decodes.
void Put32(std::string& out, std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 24)};
    out.append(bytes, 4);
}

// A four-byte length followed by the bytes, with no terminator.
void PutString(std::string& out, const std::string& text) {
    Put32(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

} // namespace

// The index key only matters for versions 3, 5, 7 and 9, whose indexes are scrambled.
CPackWriter::CPackWriter(int version, const TPackKey& indexKey) : m_version(version), m_indexKey(indexKey) {}

CMemory CPackWriter::BuildIndex(const std::map<std::string, std::int64_t>& offsets) const {
    if (m_version <= 5) {
        // Legacy layout with keyless members: an empty root table, and each record's scope an inline table with
        // no entries (base 4: the data follows the entry count).
        std::string index;
        Put32(index, 0);
        Put32(index, static_cast<std::uint32_t>(m_entries.size()));
        for (const auto& [name, data] : m_entries) {
            PutString(index, name);
            if (m_version >= 2) {
                // For versions 2 to 5, each record holds its scope table and then the empty
                // archive path; version 1 has neither, and its reader takes offset and size
                // straight after the name.
                Put32(index, 4);
                Put32(index, 0);
                PutString(index, {});
            }
            Put32(index, static_cast<std::uint32_t>(offsets.at(name)));
            Put32(index, static_cast<std::uint32_t>(data.Size()));
        }
        return CMemory::FromString(index);
    }
    CSerializer writer(64 * 1024);
    writer.Write(static_cast<std::int32_t>(m_entries.size()));
    for (const auto& [name, data] : m_entries) {
        writer.Write(name);
        writer.BeginScope();
        writer.Write(std::string());
        writer.Write(static_cast<std::int32_t>(offsets.at(name)));
        writer.Write(static_cast<std::int32_t>(data.Size()));
        writer.EndScope();
    }
    return writer.Finish();
}

// Returns empty memory for an invalid version or a version-0 name too long for its 260-byte field;
// start is where the archive begins within the file.
CMemory CPackWriter::Build(std::size_t start) const {
    if (!IsValidVersion())
        return {};
    std::string out = "pf";
    out += static_cast<char>('0' + m_version);
    std::map<std::string, std::int64_t> offsets;

    if (m_version == 0) {
        Put32(out, static_cast<std::uint32_t>(m_entries.size()));
        // Data follows the header and the record table; with two entries the first byte of data
        // lies at 7 + 2 × 268 = 543.
        std::int64_t at = static_cast<std::int64_t>(kHeaderSize + kRecordSize * m_entries.size());
        for (const auto& [name, data] : m_entries) {
            // The name must leave room for at least one zero byte in the fixed field.
            if (name.size() >= kRecordNameSize)
                return {};
            std::string record(kRecordNameSize, '\0');
            std::memcpy(record.data(), name.data(), name.size());
            out += record;
            Put32(out, static_cast<std::uint32_t>(at)); // relative to the archive's start
            Put32(out, static_cast<std::uint32_t>(data.Size()));
            at += static_cast<std::int64_t>(data.Size());
        }
        for (const auto& [name, data] : m_entries)
            out.append(data.View());
        return CMemory::FromString(out);
    }

    // Offsets are positions in the whole file; the index length does not depend on their values.
    for (const auto& [name, data] : m_entries)
        offsets[name] = 0;
    const std::size_t indexLength = BuildIndex(offsets).Size();
    // For index versions offsets count from the file's first byte, so start is added.
    std::int64_t at = static_cast<std::int64_t>(start + kHeaderSize + indexLength);
    for (const auto& [name, data] : m_entries) {
        offsets[name] = at;
        at += static_cast<std::int64_t>(data.Size());
    }
    CMemory index = BuildIndex(offsets);
    const bool indexScrambled = m_version == 3 || m_version == 5 || m_version == 7 || m_version == 9;
    const bool dataScrambled = m_version == 4 || m_version == 5 || m_version == 8 || m_version == 9;
    TPackKey dataKey{};
    // The digest is taken before the index is scrambled; the reader digests after descrambling, so
    // both see the same bytes.
    if (dataScrambled) {
        // The entry key is the digest of the plain index.
        sha1_ctx sha;
        sha1_init(&sha);
        sha1_update(&sha, index.Size(), index.Data());
        sha1_digest(&sha, SHA1_DIGEST_SIZE, dataKey.data());
    }
    if (indexScrambled)
        XorWithKey(index.Data(), index.Size(), m_indexKey, 0);
    Put32(out, static_cast<std::uint32_t>(index.Size()));
    out.append(index.View());
    for (const auto& [name, data] : m_entries) {
        const std::size_t from = out.size();
        out.append(data.View());
        // Each entry is scrambled from phase 0, matching the reader's entry-relative phase.
        if (dataScrambled)
            XorWithKey(out.data() + from, data.Size(), dataKey, 0);
    }
    return CMemory::FromString(out);
}

bool CPackWriter::Write(const std::string& path) const {
    const CMemory bytes = Build();
    // A valid archive always has at least its header, so empty bytes can only mean Build failed;
    // Write returns true on failure.
    if (bytes.Empty())
        return true;
    FilePtr stream;
    if (CreateFileForWriting(path, stream))
        return true;
    const bool failed = std::fwrite(bytes.Data(), 1, bytes.Size(), stream.get()) != bytes.Size();
    // A failed flush also counts as failure, since buffered bytes may not have been written.
    return std::fflush(stream.get()) != 0 || failed;
}

} // namespace velmora
