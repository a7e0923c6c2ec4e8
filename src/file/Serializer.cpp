// The keyed serializer: scopes, the table section and the legacy inline tables.
#include "file/Serializer.h"

#include "file/SerializerExtension.h"

#include <algorithm>
#include <cstring>

namespace velmora {

CSerializer::CSerializer(std::size_t initialCapacity) : m_stream(initialCapacity) {
    // The root write scope exists from construction, so BeginField can record keys before any
    // BeginScope; only Finish closes it.
    m_writeStack.emplace_back();
}

void CSerializer::WriteRaw32(std::uint32_t value) {
    // Little-endian whatever the host order: 0x11223344 is written as 44 33 22 11.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    m_stream.Write(bytes, 4);
}

bool CSerializer::ReadRaw32(std::uint32_t& out) {
    std::uint8_t bytes[4];
    if (m_stream.Read(bytes, 4))
        return true;
    // The top byte is widened to unsigned before the shift, since a promoted int holding a byte
    // above 0x7F shifted by 24 would overflow.
    out = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    return false;
}

void CSerializer::Write(std::int32_t value) {
    WriteRaw32(static_cast<std::uint32_t>(value));
}

void CSerializer::Write(float value) {
    std::uint32_t bits;
    // The float goes out as its raw bit pattern, and Read(float) copies the same bits back.
    std::memcpy(&bits, &value, 4);
    WriteRaw32(bits);
}

void CSerializer::Write(std::string_view value) {
    // A string is a 32-bit length and then its bytes, with no terminator.
    Write(static_cast<std::int32_t>(value.size()));
    m_stream.Write(value.data(), value.size());
}

bool CSerializer::Read(std::int32_t& out) {
    std::uint32_t raw;
    if (ReadRaw32(raw))
        return true;
    out = static_cast<std::int32_t>(raw);
    return false;
}

bool CSerializer::Read(std::uint8_t& out) {
    return m_stream.Read(&out, 1);
}

bool CSerializer::Read(bool& out) {
    std::uint8_t raw;
    if (Read(raw))
        return true;
    out = raw != 0;
    return false;
}

bool CSerializer::Read(float& out) {
    std::uint32_t raw;
    if (ReadRaw32(raw))
        return true;
    std::memcpy(&out, &raw, 4);
    return false;
}

bool CSerializer::Read(std::string& out) {
    const std::int64_t start = m_stream.Tell();
    std::int32_t length = 0;
    if (Read(length))
        return true;
    // The length is checked against the remaining data before allocating, so a corrupt length
    // cannot request a huge buffer; on every failure the position returns to before the length, so
    // a failed string read consumes nothing.
    if (length < 0 || static_cast<std::size_t>(length) > m_stream.Remaining()) {
        m_stream.Seek(start);
        return true;
    }
    std::string value(static_cast<std::size_t>(length), '\0');
    if (m_stream.Read(value.data(), value.size())) {
        m_stream.Seek(start);
        return true;
    }
    out = std::move(value);
    return false;
}

void CSerializer::BeginField(std::int32_t key) {
    if (m_plain || key == 0 || m_reading || m_writeStack.empty())
        return;
    // Positions are absolute offsets from the stream start, recorded in the innermost open scope.
    m_writeStack.back().entries.emplace_back(key, static_cast<std::int64_t>(m_stream.Written()));
}

void CSerializer::BeginScope() {
    if (m_plain)
        return;
    if (!m_reading) {
        // A written scope only notes where it starts; its keys collect on the stack top until
        // EndScope.
        CWriteScope scope;
        scope.position = static_cast<std::int64_t>(m_stream.Written());
        m_writeStack.push_back(std::move(scope));
    } else if (m_mode == kModeLegacy) {
        EnterLegacyScope();
    } else {
        EnterTableScope();
    }
}

void CSerializer::EndScope() {
    if (m_plain)
        return;
    if (!m_reading) {
        // The root scope closes only in Finish.
        if (m_writeStack.size() > 1) {
            // Scopes land in m_completed as they close, so inner scopes come before their outer
            // ones; ReadTableSection reverses this.
            m_completed.push_back(std::move(m_writeStack.back()));
            m_writeStack.pop_back();
        }
        return;
    }
    if (m_readStack.size() <= 1)
        return;
    // Scopes that lie before where reading of this one stopped belong to members it skipped; they must not be
    // taken for the scope of whatever is read next.
    const std::int64_t from = m_readStack.back()->position;
    const std::int64_t to = m_stream.Tell();
    if (m_mode == kModeKeyed) {
        auto it = std::lower_bound(m_tableScopes.begin(), m_tableScopes.end(), from,
                                   [](const CReadScope& scope, std::int64_t pos) { return scope.position < pos; });
        // Every table scope starting in [from, to) is marked entered and taken off the count, so
        // EnterTableScope never hands one out later.
        for (; it != m_tableScopes.end() && it->position < to; ++it) {
            if (!it->entered) {
                it->entered = true;
                --m_scopesLeft;
            }
        }
    }
    m_readStack.pop_back();
}

CMemory CSerializer::Finish() {
    // When reading, Finish just returns the attached buffer.
    if (m_reading)
        return m_stream.Buffer();
    if (m_plain)
        return m_stream.Finish();
    // The root closes last and so is the last scope in the table.
    while (!m_writeStack.empty()) {
        m_completed.push_back(std::move(m_writeStack.back()));
        m_writeStack.pop_back();
    }
    // Table layout: scope count, then for each scope its position, entry count and key/position
    // pairs, and finally this offset as the last 4 bytes. Positions are stored as 32 bits.
    const auto tableOffset = static_cast<std::int32_t>(m_stream.Written());
    Write(static_cast<std::int32_t>(m_completed.size()));
    for (const CWriteScope& scope : m_completed) {
        Write(static_cast<std::int32_t>(scope.position));
        Write(static_cast<std::int32_t>(scope.entries.size()));
        for (const auto& [key, position] : scope.entries) {
            Write(key);
            Write(static_cast<std::int32_t>(position));
        }
    }
    Write(tableOffset);
    m_completed.clear();
    // Writing can go on into a fresh root, though a finished stream is normally done with.
    m_writeStack.emplace_back();
    return m_stream.Finish();
}

bool CSerializer::Attach(const CMemory& buffer, int mode) {
    // Every piece of read state is reset, so one serializer can attach a new buffer after another.
    m_reading = true;
    m_mode = mode;
    m_stream.Attach(buffer);
    m_tableScopes.clear();
    m_ownedScopes.clear();
    m_readStack.clear();
    m_scopesLeft = 0;
    // Plain streams have no table, and reading starts at byte 0.
    if (m_plain)
        return false;
    bool failed = true;
    if (mode == kModeKeyed) {
        failed = ReadTableSection();
    } else if (mode == kModeLegacy) {
        // The legacy root table sits at byte 0 with base 0; the root's data begins right after it.
        CReadScope& root = m_ownedScopes.emplace_back();
        failed = ReadLegacyTable(0, root);
        root.position = m_stream.Tell();
        m_readStack.push_back(&root);
    }
    if (failed) {
        // An empty buffer replaces the data on failure, so every later read fails rather than read
        // bytes at wrong offsets.
        m_stream.Attach(CMemory());
        m_tableScopes.clear();
        m_ownedScopes.clear();
        m_readStack.clear();
        m_scopesLeft = 0;
    }
    if (m_readStack.empty())
        m_readStack.push_back(&m_ownedScopes.emplace_back());
    return failed;
}

bool CSerializer::ReadTableSection() {
    const std::size_t size = m_stream.Buffer().Size();
    // Eight bytes is the least a table needs: a zero scope count and the trailing offset.
    if (size < 8)
        return true;
    m_stream.Seek(static_cast<std::int64_t>(size - 4));
    std::int32_t tableOffset = 0;
    // tableOffset at most size - 8 leaves room for the count and the trailing offset.
    if (Read(tableOffset) || tableOffset < 0 || static_cast<std::size_t>(tableOffset) > size - 8)
        return true;
    m_stream.Seek(tableOffset);
    // Bounding reads before the trailing offset lets Remaining() / 8 limit the counts, since each
    // scope header and each entry take 8 bytes.
    m_stream.SetEnd(size - 4);
    std::int32_t count = 0;
    if (Read(count) || count < 0 || static_cast<std::size_t>(count) > m_stream.Remaining() / 8)
        return true;
    std::vector<CReadScope> scopes(static_cast<std::size_t>(count));
    for (CReadScope& scope : scopes) {
        std::int32_t position = 0, entries = 0;
        if (Read(position) || Read(entries) || entries < 0 ||
            static_cast<std::size_t>(entries) > m_stream.Remaining() / 8)
            return true;
        scope.position = position;
        for (std::int32_t e = 0; e < entries; ++e) {
            std::int32_t key = 0, at = 0;
            if (Read(key) || Read(at))
                return true;
            scope.entries[key] = at;
        }
    }
    // Scopes are stored innermost first; reversed, an enclosing scope precedes the scopes it holds, which is the
    // order a reader enters scopes that begin at the same byte.
    std::reverse(scopes.begin(), scopes.end());
    // stable_sort keeps the reversed order among scopes at equal positions. Example: root and a
    // first object both at 0, written [object, root], become [root, object].
    std::stable_sort(scopes.begin(), scopes.end(),
                     [](const CReadScope& a, const CReadScope& b) { return a.position < b.position; });
    m_tableScopes = std::move(scopes);
    m_scopesLeft = m_tableScopes.size();
    // Member reads are now bounded by the data region and cannot run into the table.
    m_stream.SetEnd(static_cast<std::size_t>(tableOffset));
    m_stream.Seek(0);
    // This enters the root, the first scope at position 0.
    EnterTableScope();
    return false;
}

std::size_t CSerializer::ScopesLeft() const {
    return m_scopesLeft;
}

void CSerializer::EnterTableScope() {
    // The scope that begins here, or failing that the next one not yet entered (the previous element may have
    // left members unread).
    const std::int64_t here = m_stream.Tell();
    auto it = std::lower_bound(m_tableScopes.begin(), m_tableScopes.end(), here,
                               [](const CReadScope& scope, std::int64_t pos) { return scope.position < pos; });
    while (it != m_tableScopes.end() && it->entered)
        ++it;
    // With no scope left, a placeholder without entries makes every key absent, and the stream
    // stays where it is.
    if (it == m_tableScopes.end()) {
        CReadScope& empty = m_ownedScopes.emplace_back();
        empty.position = here;
        m_readStack.push_back(&empty);
        return;
    }
    it->entered = true;
    --m_scopesLeft;
    m_readStack.push_back(&*it);
    // The scope may start past `here` when earlier members were skipped, so the stream jumps to
    // it.
    m_stream.Seek(it->position);
}

bool CSerializer::ReadLegacyTable(std::int64_t base, CReadScope& out) {
    std::int32_t count = 0;
    if (Read(count) || count < 0 || static_cast<std::size_t>(count) > m_stream.Remaining() / 8)
        return true;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t key = 0, position = 0;
        if (Read(key) || Read(position))
            return true;
        // Stored positions are relative; adding base makes them absolute stream offsets.
        out.entries[key] = base + position;
    }
    return false;
}

void CSerializer::EnterLegacyScope() {
    // scope -> base count {key position} data; base and positions count from the byte after the base field.
    CReadScope& scope = m_ownedScopes.emplace_back();
    const std::int64_t start = m_stream.Tell();
    std::int32_t base = 0;
    if (Read(base) || ReadLegacyTable(start + 4, scope)) {
        // A broken inline table rewinds the stream and leaves an empty scope, so the object's
        // members read as absent.
        m_stream.Seek(start);
        scope.entries.clear();
        scope.position = start;
        m_readStack.push_back(&scope);
        return;
    }
    scope.position = start + 4 + base;
    m_stream.Seek(scope.position);
    m_readStack.push_back(&scope);
}

bool CSerializer::SeekField(std::int32_t key) {
    // Key 0 and plain streams return success without moving the stream: the value is read from the
    // current position.
    if (m_plain || key == 0)
        return false;
    if (m_readStack.empty())
        return true;
    const auto& entries = m_readStack.back()->entries;
    const auto found = entries.find(key);
    if (found == entries.end())
        return true;
    m_stream.Seek(found->second);
    return false;
}

void CSerializer::WriteObject(const ISerializable& object) {
    BeginScope();
    object.Serialize(*this);
    EndScope();
}

void CSerializer::ReadObject(ISerializable& object) {
    BeginScope();
    object.Deserialize(*this);
    EndScope();
}

void CSerializer::WriteAny(const std::any& value) {
    BeginScope();
    // When no extension accepts the value, an empty scope is written.
    for (const auto& extension : ISerializerExtension::Registered()) {
        if (extension->Write(*this, value))
            break;
    }
    EndScope();
}

bool CSerializer::ReadAny(std::any& value) {
    bool handled = false;
    BeginScope();
    for (const auto& extension : ISerializerExtension::Registered()) {
        if (extension->Read(*this, value)) {
            handled = true;
            break;
        }
    }
    EndScope();
    // The scope is closed even when no extension handled the value, keeping the read stack
    // balanced.
    return !handled;
}

} // namespace velmora
