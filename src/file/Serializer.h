// The keyed binary serializer: members are written behind integer keys inside nested scopes, and a table section
// lets a reader find each member by key, so older and newer readers skip or keep what they do not share.
#pragma once

#include "file/BinaryStream.h"
#include "file/Memory.h"
#include "file/Serializable.h"

#include <any>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora {

class CSerializer {
public:
    // Mode 0 reads (and all writing) use the table section at the end; mode 1 reads the legacy inline tables.
    enum EMode : int { kModeKeyed = 0, kModeLegacy = 1 };

    explicit CSerializer(std::size_t initialCapacity = CBinaryStream::kDefaultBlockSize);

    // Plain streams carry no keys, scopes or tables: members are read back strictly in writing order.
    void SetPlain(bool plain) { m_plain = plain; }
    bool IsPlain() const { return m_plain; }
    bool IsReading() const { return m_reading; }
    int Mode() const { return m_mode; }

    // Writing: the key is recorded at the current write position of the innermost scope (key 0 records nothing).
    void BeginField(std::int32_t key);
    void BeginScope();
    void EndScope();
    // Closes every open scope, appends the table section and returns the whole stream.
    CMemory Finish();
    void WriteBytes(const void* data, std::size_t length) { m_stream.Write(data, length); }

    // Reading: true on failure (a table that cannot be read); the serializer is then left with nothing to read.
    [[nodiscard]] bool Attach(const CMemory& buffer, int mode);
    // Moves to the member stored under `key`; true when the key is absent (the member then keeps its value).
    // Key 0 and plain streams read sequentially and never fail here.
    [[nodiscard]] bool SeekField(std::int32_t key);
    // Reads exactly `length` bytes, or nothing (true) when they are not all inside the data.
    [[nodiscard]] bool ReadBytes(void* out, std::size_t length) { return m_stream.Read(out, length); }
    // Bytes left before the end of the data; bounds element counts read from untrusted input.
    std::size_t Remaining() const { return m_stream.Remaining(); }
    // Scopes of the table section not yet entered (containers of objects may be zero bytes per element).
    std::size_t ScopesLeft() const;

    // Scalar encodings, little-endian.
    void Write(std::int32_t value);
    void Write(std::uint8_t value) { WriteBytes(&value, 1); }
    void Write(bool value) { Write(static_cast<std::uint8_t>(value ? 1 : 0)); }
    void Write(float value);
    void Write(std::string_view value);
    void Write(const std::string& value) { Write(std::string_view(value)); }
    void Write(const char* value) { Write(std::string_view(value)); }
    [[nodiscard]] bool Read(std::int32_t& out);
    [[nodiscard]] bool Read(std::uint8_t& out);
    [[nodiscard]] bool Read(bool& out);
    [[nodiscard]] bool Read(float& out);
    [[nodiscard]] bool Read(std::string& out);

    // An object inside its own scope.
    void WriteObject(const ISerializable& object);
    void ReadObject(ISerializable& object);

    // A type-erased value inside its own scope, handled by the first registered extension that accepts it.
    // Reading: true when no extension recognised the type held by `value`.
    void WriteAny(const std::any& value);
    [[nodiscard]] bool ReadAny(std::any& value);

    // Keyed members: BeginField + value, and SeekField + value (an absent key or a short read keeps the target).
    // The encodings for containers are in SerializerValues.h.
    template <class T> void Put(std::int32_t key, const T& value);
    template <class T> void Get(std::int32_t key, T& value);

private:
    struct CWriteScope {
        std::int64_t position = 0;
        std::vector<std::pair<std::int32_t, std::int64_t>> entries;
    };
    struct CReadScope {
        std::int64_t position = 0;
        std::unordered_map<std::int32_t, std::int64_t> entries;
        bool entered = false;
    };

    [[nodiscard]] bool ReadTableSection();
    [[nodiscard]] bool ReadLegacyTable(std::int64_t base, CReadScope& out);
    void EnterTableScope();
    void EnterLegacyScope();
    void WriteRaw32(std::uint32_t value);
    [[nodiscard]] bool ReadRaw32(std::uint32_t& out);

    int m_mode = kModeKeyed;
    bool m_plain = false;
    bool m_reading = false;
    CBinaryStream m_stream;

    std::vector<CWriteScope> m_writeStack;
    std::vector<CWriteScope> m_completed;

    // Table scopes sorted by position; at equal positions an enclosing scope comes before the scopes it holds.
    std::vector<CReadScope> m_tableScopes;
    std::size_t m_scopesLeft = 0;
    // Scopes read from inline tables or made up for a missing scope; a deque keeps their addresses stable.
    std::deque<CReadScope> m_ownedScopes;
    std::vector<CReadScope*> m_readStack;
};

} // namespace velmora

#include "file/SerializerValues.h"
