// Shared pieces of the persisted-string format described in Pluto.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct lua_State;

namespace velmora::pluto {

inline constexpr std::string_view kMagic = "VLPS";
inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::uint8_t kFlagBytecode = 1;
inline constexpr std::size_t kHeaderSize = 6;
inline constexpr std::size_t kMacSize = 32;
inline constexpr std::size_t kCrcSize = 4;
inline constexpr int kMaxDepth = 200;
inline constexpr int kMaxVarintBytes = 9;

enum ETag : std::uint8_t {
    kTagNil = 0,
    kTagFalse = 1,
    kTagTrue = 2,
    kTagNumber = 3,
    kTagString = 4,
    kTagReference = 5,
    kTagPermanent = 6,
    kTagTable = 7,
    kTagFunction = 8,
};

// HMAC-SHA256 of data under key.
std::string Mac(const std::string& key, std::string_view data);
std::uint32_t Crc(std::string_view data);
// Compares without stopping at the first difference, so timing tells nothing about a forged seal.
bool SameBytes(std::string_view a, std::string_view b);

// The bytes of the value at idx. Errors (what cannot be persisted, nesting too deep) are raised as Lua errors.
std::string Persist(lua_State* L, int permanents, int idx, const std::string& key);
// Pushes the value a persisted string holds. A damaged or foreign string raises a Lua error.
void Unpersist(lua_State* L, int permanents, std::string_view bytes, const std::string& key);

} // namespace velmora::pluto
