// Scalar helpers shared by the blend loops of both target formats. Internal linkage, as the loops' headers are
// compiled for more than one instruction set.
#pragma once

#include <cstdint>

namespace velmora {
namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

inline int Sat(int x) {
    return x > 255 ? 255 : x;
}

// Blue, green and red of a pixel as the 0xRRGGBB value a colour key is compared with.
inline u32 KeyBits(const u8* s) {
    return u32(s[0]) | u32(s[1]) << 8 | u32(s[2]) << 16;
}

} // namespace
} // namespace velmora
