// Word-sized XOR with the 20-byte archive key.
#include "file/PackScramble.h"

#include <cstring>

namespace velmora {

void XorWithKey(void* data, std::size_t length, const TPackKey& key, std::uint64_t phase)
{
    auto* bytes = static_cast<std::uint8_t*>(data);
    const std::size_t start = static_cast<std::size_t>(phase % key.size());
    // 40 bytes is a whole number of both key periods and 8-byte words, so every 40-byte block of the run is
    // combined with the same pattern: the key repeated from `start`.
    constexpr std::size_t kBlock = 40;
    std::uint8_t pattern[kBlock];
    for (std::size_t i = 0; i < kBlock; ++i)
        pattern[i] = key[(start + i) % key.size()];
    std::uint64_t words[kBlock / 8];
    std::memcpy(words, pattern, kBlock);

    std::size_t i = 0;
    for (; i + kBlock <= length; i += kBlock) {
        std::uint64_t block[kBlock / 8];
        std::memcpy(block, bytes + i, kBlock);
        for (std::size_t w = 0; w < kBlock / 8; ++w)
            block[w] ^= words[w];
        std::memcpy(bytes + i, block, kBlock);
    }
    for (std::size_t k = 0; i < length; ++i, ++k)
        bytes[i] ^= pattern[k];
}

} // namespace velmora
