// The string hash of every name-keyed table (mount cache, miss cache, archive index).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// h = h XOR (c + 0x9E3779B9 + h * 64 + h / 4) over the bytes taken as signed chars, in 32-bit arithmetic.
constexpr std::uint32_t StringHash(std::string_view text) {
    std::uint32_t h = 0;
    for (char ch : text) {
        const auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(ch)));
        h ^= c + 0x9E3779B9u + (h << 6) + (h >> 2);
    }
    return h;
}

// Hasher for std::unordered_map keyed by byte strings.
struct CStringHasher {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return StringHash(text); }
    std::size_t operator()(const std::string& text) const { return StringHash(text); }
    std::size_t operator()(const char* text) const { return StringHash(text); }
};

} // namespace velmora
