// The pluto library: persist and unpersist, and the seals of the persisted-string format.
#include "lua/Pluto.h"

#include "lua/PlutoFormat.h"

#include <lua.hpp>
#include <nettle/hmac.h>
#include <zlib.h>

#include <new>

namespace velmora {
namespace pluto {

// Returns the raw 32-byte HMAC-SHA256 digest, not hex, so its length matches kMacSize. Persist
// appends it as the seal of bytecode strings, and Unpersist recomputes it over the same bytes and
// compares the two with SameBytes.
std::string Mac(const std::string& key, std::string_view data) {
    hmac_sha256_ctx context;
    hmac_sha256_set_key(&context, key.size(), reinterpret_cast<const std::uint8_t*>(key.data()));
    hmac_sha256_update(&context, data.size(), reinterpret_cast<const std::uint8_t*>(data.data()));
    std::string digest(SHA256_DIGEST_SIZE, '\0');
    hmac_sha256_digest(&context, SHA256_DIGEST_SIZE, reinterpret_cast<std::uint8_t*>(digest.data()));
    return digest;
}

// Seeds crc32_z with its own initial value and then feeds all of data, so empty data yields 0.
// Persist stores the result low byte first, and Unpersist reads it back the same way.
std::uint32_t Crc(std::string_view data) {
    return static_cast<std::uint32_t>(
        crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

bool SameBytes(std::string_view a, std::string_view b) {
    // A length mismatch returns at once; seals of one kind always have the same length, so only
    // the byte loop has to run in full.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // XORing each pair and ORing the results collects every differing bit. For example, "ab"
    // against "ac" leaves difference at 1, so the result is false.
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace pluto

namespace {

const std::string& Key(lua_State* L) {
    // Reads upvalue 1 of the running C closure, which is the light userdata PushPlutoLibrary
    // stored, so it is only meaningful inside PersistValue and UnpersistValue.
    return *static_cast<const std::string*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// persist(permanents, value) -> string
int PersistValue(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checkany(L, 2);
    // Dropping extra arguments fixes the permanents at index 1 and the value at index 2, so
    // Persist's scratch table lands directly above them.
    lua_settop(L, 2);
    // Only bad_alloc is caught here, and luaL_error is called after the handler has been left
    // rather than from inside it.
    try {
        const std::string bytes = pluto::Persist(L, 1, 2, Key(L));
        lua_pushlstring(L, bytes.data(), bytes.size());
        return 1;
    } catch (const std::bad_alloc&) {
    }
    return luaL_error(L, "persist: not enough memory");
}

// unpersist(permanents, string) -> value
int UnpersistValue(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    std::size_t length = 0;
    const char* bytes = luaL_checklstring(L, 2, &length);
    lua_settop(L, 2);
    try {
        // Unpersist pushes exactly one value or raises a Lua error, which is why this returns 1.
        pluto::Unpersist(L, 1, std::string_view(bytes, length), Key(L));
        return 1;
    } catch (const std::bad_alloc&) {
    }
    return luaL_error(L, "unpersist: not enough memory");
}

} // namespace

void PushPlutoLibrary(lua_State* L, const std::string* key) {
    // Each closure gets its own light userdata copy of the same key pointer as upvalue 1, which
    // Key later reads back.
    lua_createtable(L, 0, 2);
    lua_pushlightuserdata(L, const_cast<std::string*>(key));
    lua_pushcclosure(L, &PersistValue, 1);
    lua_setfield(L, -2, "persist");
    lua_pushlightuserdata(L, const_cast<std::string*>(key));
    lua_pushcclosure(L, &UnpersistValue, 1);
    lua_setfield(L, -2, "unpersist");
}

} // namespace velmora
