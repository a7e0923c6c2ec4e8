// Reading a persisted string back into a Lua value (see Pluto.h). Every length is checked against the bytes that
// remain before anything is made from it, and the seal is checked before anything is read at all.
#include "lua/PlutoFormat.h"

#include <lua.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace velmora::pluto {
namespace {

[[noreturn]] void Fail(lua_State* L, const char* what) {
    // Adds the "unpersist: " prefix. The function is marked noreturn so that callers such as
    // Varint may end without a return statement.
    luaL_error(L, "unpersist: %s", what);
    std::abort(); // luaL_error does not return
}

// Reads the body from m_next up to m_end. Each call to Value pushes exactly one value, and
// m_objects is a stack table mapping object numbers to the objects built so far.
class CReader {
public:
    CReader(lua_State* L, int permanents, std::string_view body, bool bytecode)
        : m_L(L), m_permanents(permanents), m_next(body.data()), m_end(body.data() + body.size()),
          m_bytecode(bytecode) {
        lua_newtable(L);
        m_objects = lua_gettop(L);
    }

    // Checked after the top-level value, so that trailing bytes are rejected.
    bool AtEnd() const { return m_next == m_end; }

    // Pushes one value.
    void Value() {
        const std::uint8_t tag = Byte();
        switch (tag) {
        case kTagNil:
            lua_pushnil(m_L);
            break;
        case kTagFalse:
            lua_pushboolean(m_L, 0);
            break;
        case kTagTrue:
            lua_pushboolean(m_L, 1);
            break;
        case kTagNumber:
            lua_pushnumber(m_L, Number());
            break;
        case kTagString: {
            const std::size_t length = Length();
            // Length has already checked that these bytes remain, so the string never reads past
            // m_end.
            lua_pushlstring(m_L, m_next, length);
            m_next += length;
            break;
        }
        case kTagReference: {
            const std::uint64_t number = Varint();
            // m_count counts the objects registered so far, including any that are still being
            // filled. For example, a table that holds itself reads back as 5 01 while object 1 is
            // still open.
            if (number == 0 || number > static_cast<std::uint64_t>(m_count))
                Fail(m_L, "a reference names no object");
            lua_rawgeti(m_L, m_objects, static_cast<int>(number));
            break;
        }
        case kTagPermanent:
        case kTagTable:
        case kTagFunction:
            Nested(tag);
            break;
        default:
            Fail(m_L, "unknown value tag");
        }
    }

private:
    std::uint8_t Byte() {
        // Every read goes through Byte or Length, so a short string raises an error instead of
        // reading past the end.
        if (m_next == m_end)
            Fail(m_L, "the string ends early");
        return static_cast<std::uint8_t>(*m_next++);
    }

    std::uint64_t Varint() {
        std::uint64_t value = 0;
        // Nine groups of 7 bits give 63 bits, and the largest shift is 56. For example, AC 02
        // decodes to 0x2C | (2 << 7) = 300.
        for (int i = 0; i < kMaxVarintBytes; ++i) {
            const std::uint8_t byte = Byte();
            value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
            if (!(byte & 0x80))
                return value;
        }
        Fail(m_L, "a number is too long");
    }

    std::size_t Length() {
        const std::uint64_t length = Varint();
        // The comparison is made in 64 bits, so a huge length is rejected rather than truncated
        // first.
        if (length > static_cast<std::uint64_t>(m_end - m_next))
            Fail(m_L, "a length runs past the end of the string");
        return static_cast<std::size_t>(length);
    }

    double Number() {
        std::uint64_t bits = 0;
        // Bytes are assembled low byte first, mirroring how the writer emits numbers.
        for (int i = 0; i < 8; ++i)
            bits |= static_cast<std::uint64_t>(Byte()) << (8 * i);
        double number = 0;
        std::memcpy(&number, &bits, sizeof number);
        return number;
    }

    // Only what opens a new level counts, as when persisting.
    void Nested(std::uint8_t tag) {
        // Counts the same levels as the writer (permanents, tables and functions), so any string
        // Persist accepted stays within the limit here.
        if (++m_depth > kMaxDepth)
            Fail(m_L, "values nest too deeply");
        luaL_checkstack(m_L, 4, "unpersist: values nest too deeply");
        if (tag == kTagPermanent)
            Permanent();
        else if (tag == kTagTable)
            Table();
        else
            Function();
        --m_depth;
    }

    // The object is known by number from here on, so that its contents may refer back to it.
    void Register() {
        // Copies the object on top into m_objects under the next number and leaves the original on
        // the stack.
        lua_pushvalue(m_L, -1);
        lua_rawseti(m_L, m_objects, ++m_count);
    }

    void Permanent() {
        // The key read here is replaced on the stack by its lookup result. A missing entry is an
        // error, so a nil never stands in for an object; permanents are not numbered, just as in
        // the writer.
        Value();
        lua_rawget(m_L, m_permanents);
        if (lua_isnil(m_L, -1))
            Fail(m_L, "a permanent is missing from the permanents table");
    }

    void Table() {
        lua_newtable(m_L);
        const int table = lua_gettop(m_L);
        Register();
        // The metatable value stays on the stack below the key and value pairs until the loop
        // ends.
        Value();
        if (!lua_isnil(m_L, -1) && !lua_istable(m_L, -1))
            Fail(m_L, "a metatable is not a table");
        for (;;) {
            Value();
            if (lua_isnil(m_L, -1)) {
                lua_pop(m_L, 1);
                break;
            }
            // Lua does not accept NaN as a table key, so such a key is reported here. A nil key
            // ends the table instead.
            if (lua_type(m_L, -1) == LUA_TNUMBER && std::isnan(lua_tonumber(m_L, -1)))
                Fail(m_L, "a table key is NaN");
            Value();
            // lua_rawset pops the key and value, which leaves the metatable on top again.
            lua_rawset(m_L, table);
        }
        // Set last, so that filling the table never meets the metatable's __newindex.
        if (lua_istable(m_L, -1))
            lua_setmetatable(m_L, table);
        else
            lua_pop(m_L, 1);
    }

    struct CChunk {
        const char* data;
        std::size_t size;
    };

    static const char* ReadChunk(lua_State*, void* chunk, std::size_t* outSize) {
        auto& rest = *static_cast<CChunk*>(chunk);
        *outSize = rest.size;
        rest.size = 0;
        return *outSize ? rest.data : nullptr;
    }

    void Function() {
        if (!m_bytecode)
            Fail(m_L, "function bytecode in a string that is not signed for it");
        const std::size_t length = Length();
        // Only precompiled code: text here would be compiled and could be anything.
        if (length < std::strlen(LUA_SIGNATURE) || std::memcmp(m_next, LUA_SIGNATURE, std::strlen(LUA_SIGNATURE)))
            Fail(m_L, "function code is not bytecode");
        CChunk chunk{m_next, length};
        m_next += length;
        // On failure lua_load leaves its message on the stack, and lua_error raises it.
        if (lua_load(m_L, &CReader::ReadChunk, &chunk, "=unpersist") != 0)
            lua_error(m_L);
        const int function = lua_gettop(m_L);
        Register();
        // The upvalue count is a single byte, 0 to 255.
        const int count = Byte();
        lua_Debug ar;
        lua_pushvalue(m_L, function);
        // The ">" option pops the pushed copy of the function, and "u" fills ar.nups with its
        // upvalue count.
        lua_getinfo(m_L, ">u", &ar);
        if (ar.nups != count)
            Fail(m_L, "the upvalue count does not match the function");
        for (int i = 1; i <= count; ++i) {
            Value();
            // lua_setupvalue pops the value, and returns null when there is no upvalue at that
            // index.
            if (!lua_setupvalue(m_L, function, i))
                Fail(m_L, "an upvalue cannot be set");
        }
    }

    lua_State* m_L;
    int m_permanents;
    int m_objects = 0;
    int m_count = 0;
    int m_depth = 0;
    const char* m_next;
    const char* m_end;
    bool m_bytecode;
};

} // namespace

void Unpersist(lua_State* L, int permanents, std::string_view bytes, const std::string& key) {
    if (bytes.size() < kHeaderSize + kCrcSize || bytes.substr(0, kMagic.size()) != kMagic)
        Fail(L, "not a persisted string");
    if (static_cast<std::uint8_t>(bytes[kMagic.size()]) != kVersion)
        Fail(L, "unknown format version");
    const auto flags = static_cast<std::uint8_t>(bytes[kHeaderSize - 1]);
    if (flags & ~kFlagBytecode)
        Fail(L, "unknown format flags");
    const bool bytecode = (flags & kFlagBytecode) != 0;
    const std::size_t sealSize = bytecode ? kMacSize : kCrcSize;
    if (bytes.size() < kHeaderSize + sealSize + 1)
        Fail(L, "the string is too short");
    // sealed is the header plus the body; seal is the last sealSize bytes.
    const std::string_view sealed = bytes.substr(0, bytes.size() - sealSize);
    const std::string_view seal = bytes.substr(sealed.size());
    if (bytecode) {
        // The key only matters for bytecode strings; data strings are checked by CRC alone.
        if (!SameBytes(seal, Mac(key, sealed)))
            Fail(L, "the string is damaged or was signed with another key");
    } else {
        const std::uint32_t crc = Crc(sealed);
        std::uint32_t stored = 0;
        for (int i = 0; i < 4; ++i)
            stored |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(seal[i])) << (8 * i);
        if (crc != stored)
            Fail(L, "the string is damaged");
    }
    // The reader sees only the body, and its constructor pushes the objects table below the value
    // it will push.
    CReader reader(L, permanents, sealed.substr(kHeaderSize), bytecode);
    reader.Value();
    if (!reader.AtEnd())
        Fail(L, "bytes follow the value");
    // Removing the objects table leaves only the result on the stack.
    lua_remove(L, -2); // the table of objects read
}

} // namespace velmora::pluto
