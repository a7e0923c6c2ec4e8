// Writing a Lua value in the persisted-string format (see Pluto.h).
#include "lua/PlutoFormat.h"

#include <lua.hpp>

#include <cstring>

namespace velmora::pluto {
namespace {

// Walks a value depth-first, appending tags to m_out. The constructor pushes the seen table, which
// maps each table and function written so far to its object number; it stays on the stack until
// Persist pops it, because every method below leaves the stack as it found it.
class CWriter {
public:
    CWriter(lua_State* L, int permanents) : m_L(L), m_permanents(permanents) {
        lua_newtable(L);
        m_seen = lua_gettop(L);
    }

    std::string& Body() { return m_out; }
    bool HasBytecode() const { return m_bytecode; }

    // value -> tag payload; idx is absolute
    void Value(int idx) {
        // Nil, booleans, numbers and strings are written inline; everything else goes to Object.
        switch (lua_type(m_L, idx)) {
        case LUA_TNIL:
            Byte(kTagNil);
            return;
        case LUA_TBOOLEAN:
            Byte(lua_toboolean(m_L, idx) ? kTagTrue : kTagFalse);
            return;
        case LUA_TNUMBER:
            Number(lua_tonumber(m_L, idx));
            return;
        case LUA_TSTRING:
            String(idx);
            return;
        default:
            Object(idx);
            return;
        }
    }

private:
    // object -> reference | permanent | table | function
    void Object(int idx) {
        // The reference check comes first, so a repeated object only writes tag 5 and its number
        // and opens no level.
        if (Reference(idx))
            return;
        // Only what opens a new level counts, so that both directions agree on the limit.
        if (++m_depth > kMaxDepth)
            luaL_error(m_L, "persist: values nest too deeply");
        // Each level holds at most a few temporaries at once: a key, a value, a metatable or
        // upvalue, and a lookup result.
        luaL_checkstack(m_L, 4, "persist: values nest too deeply");
        // The permanents lookup takes precedence over tables and functions; userdata and threads
        // can only get through as permanents.
        if (!Permanent(idx)) {
            if (lua_type(m_L, idx) == LUA_TTABLE)
                Table(idx);
            else if (lua_type(m_L, idx) == LUA_TFUNCTION && !lua_iscfunction(m_L, idx))
                Function(idx);
            else
                luaL_error(m_L, "persist: cannot persist a %s",
                           lua_iscfunction(m_L, idx) ? "C function" : luaL_typename(m_L, idx));
        }
        --m_depth;
    }

    bool Reference(int idx) {
        lua_pushvalue(m_L, idx);
        lua_rawget(m_L, m_seen);
        const bool seen = !lua_isnil(m_L, -1);
        if (seen) {
            Byte(kTagReference);
            // Object numbers are stored as Lua numbers and converted back here. For example, the
            // third object written comes out as tag 5 followed by the byte 03.
            Varint(static_cast<std::uint64_t>(lua_tonumber(m_L, -1)));
        }
        lua_pop(m_L, 1);
        return seen;
    }

    bool Permanent(int idx) {
        lua_pushvalue(m_L, idx);
        lua_rawget(m_L, m_permanents);
        if (lua_isnil(m_L, -1)) {
            lua_pop(m_L, 1);
            return false;
        }
        Byte(kTagPermanent);
        // The value the permanents table holds is written as an ordinary value, so a table used
        // there is numbered and written in full.
        Value(lua_gettop(m_L));
        lua_pop(m_L, 1);
        return true;
    }

    // Numbered before its contents, so that contents may refer back to it.
    void Register(int idx) {
        lua_pushvalue(m_L, idx);
        // The counter is pre-incremented, so the first object gets 1, matching the reader's
        // numbering.
        lua_pushnumber(m_L, ++m_count);
        lua_rawset(m_L, m_seen);
    }

    void Table(int idx) {
        Byte(kTagTable);
        Register(idx);
        // lua_getmetatable pushes nothing when there is no metatable, so tag 0 is written in its
        // place.
        if (lua_getmetatable(m_L, idx)) {
            Value(lua_gettop(m_L));
            lua_pop(m_L, 1);
        } else {
            Byte(kTagNil);
        }
        lua_pushnil(m_L);
        // The key must stay on top for lua_next; Value pushes nothing net, so popping only the
        // value leaves the key there. A nil tag can end the pairs because a Lua table never holds
        // a nil key.
        while (lua_next(m_L, idx)) {
            const int top = lua_gettop(m_L);
            Value(top - 1);
            Value(top);
            lua_pop(m_L, 1);
        }
        Byte(kTagNil);
    }

    void Function(int idx) {
        Byte(kTagFunction);
        Register(idx);
        std::string code;
        lua_pushvalue(m_L, idx);
        // The function must be on top for lua_dump, which passes the bytecode piece by piece to
        // Dump. Setting m_bytecode makes Persist seal the whole string with the HMAC instead of a
        // CRC.
        lua_dump(m_L, &CWriter::Dump, &code);
        lua_pop(m_L, 1);
        m_bytecode = true;
        Varint(code.size());
        m_out += code;
        int count = 0;
        // The upvalues are counted by probing until lua_getupvalue returns null. The reader
        // compares this count with the loaded function's own count.
        while (lua_getupvalue(m_L, idx, count + 1)) {
            lua_pop(m_L, 1);
            ++count;
        }
        Byte(static_cast<std::uint8_t>(count));
        for (int i = 1; i <= count; ++i) {
            lua_getupvalue(m_L, idx, i);
            Value(lua_gettop(m_L));
            lua_pop(m_L, 1);
        }
    }

    static int Dump(lua_State*, const void* data, std::size_t size, void* code) {
        // Returning 0 tells lua_dump to keep going.
        static_cast<std::string*>(code)->append(static_cast<const char*>(data), size);
        return 0;
    }

    void Byte(std::uint8_t byte) { m_out += static_cast<char>(byte); }

    void Number(double number) {
        Byte(kTagNumber);
        std::uint64_t bits = 0;
        // Shifting out the bits low byte first writes little-endian on any host. For example, 1.0
        // has the bits 0x3FF0000000000000, which come out as 00 00 00 00 00 00 F0 3F.
        std::memcpy(&bits, &number, sizeof bits);
        for (int i = 0; i < 8; ++i)
            Byte(static_cast<std::uint8_t>(bits >> (8 * i)));
    }

    void String(int idx) {
        std::size_t length = 0;
        const char* text = lua_tolstring(m_L, idx, &length);
        Byte(kTagString);
        Varint(length);
        m_out.append(text, length);
    }

    void Varint(std::uint64_t value) {
        do {
            const auto low = static_cast<std::uint8_t>(value & 0x7F);
            value >>= 7;
            // Writes LEB128, 7 bits per byte with the high bit meaning more follows. For example,
            // 300 becomes 0xAC then 0x02, and 0 becomes the single byte 0x00.
            Byte(value ? low | 0x80 : low);
        } while (value);
    }

    lua_State* m_L;
    int m_permanents;
    int m_seen = 0;
    int m_count = 0;
    int m_depth = 0;
    bool m_bytecode = false;
    std::string m_out;
};

} // namespace

// The flags byte is written as 0 and patched only after the body shows whether any function was
// written. The seal is then computed over the header with the final flags plus the body, so
// changing the flags breaks the seal.
std::string Persist(lua_State* L, int permanents, int idx, const std::string& key) {
    CWriter writer(L, permanents);
    std::string out(kMagic);
    out += static_cast<char>(kVersion);
    out += '\0';
    writer.Value(idx);
    // Value leaves the stack balanced, so the seen table is on top here.
    lua_pop(L, 1); // the table of objects seen
    out += writer.Body();
    if (writer.HasBytecode()) {
        out[kHeaderSize - 1] = static_cast<char>(kFlagBytecode);
        out += Mac(key, out);
    } else {
        const std::uint32_t crc = Crc(out);
        // Low byte first; for example, a CRC of 0x12345678 is written as 78 56 34 12.
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((crc >> (8 * i)) & 0xFF);
    }
    return out;
}

} // namespace velmora::pluto
