// The 20-byte key that scrambles archive indexes (versions 3, 5, 7, 9); the engine and the archive tool share it.
#pragma once

#include <array>
#include <cstdint>

namespace velmora {

using TPackKey = std::array<std::uint8_t, 20>;

inline constexpr TPackKey kDefaultPackIndexKey = {0x56, 0x65, 0x6c, 0x6d, 0x6f, 0x72, 0x61, 0x9e, 0x37, 0x79,
                                                  0xb9, 0x2d, 0xc4, 0x11, 0x7a, 0xe3, 0x58, 0x0f, 0xa6, 0x3b};

} // namespace velmora
