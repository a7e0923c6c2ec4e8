// Vector-wide XOR with the 20-byte archive key.
#include "file/PackScramble.h"

#include <cstring>

namespace velmora {

namespace {
// 64-byte vectors of the compiler's vector extension; the compiler splits them into what the target has.
typedef std::uint8_t TVector __attribute__((vector_size(64)));
// A whole number of key periods (20) and of vectors, so every block of the run is combined with the same
// pattern: the key repeated from the run's phase.
constexpr std::size_t kBlock = 320;
constexpr std::size_t kVectors = kBlock / sizeof(TVector);
} // namespace

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// Wider registers where the processor has them, chosen once at load time.
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
void XorWithKey(void* data, std::size_t length, const TPackKey& key, std::uint64_t phase)
{
    auto* bytes = static_cast<std::uint8_t*>(data);
    const std::size_t start = static_cast<std::size_t>(phase % key.size());
    std::uint8_t pattern[kBlock];
    for (std::size_t i = 0; i < kBlock; ++i)
        pattern[i] = key[(start + i) % key.size()];
    TVector vectors[kVectors];
    std::memcpy(vectors, pattern, kBlock);

    std::size_t i = 0;
    for (; i + kBlock <= length; i += kBlock) {
        for (std::size_t v = 0; v < kVectors; ++v) {
            TVector chunk;
            std::memcpy(&chunk, bytes + i + v * sizeof(TVector), sizeof chunk);
            chunk ^= vectors[v];
            std::memcpy(bytes + i + v * sizeof(TVector), &chunk, sizeof chunk);
        }
    }
    for (std::size_t k = 0; i < length; ++i, ++k)
        bytes[i] ^= pattern[k];
}

} // namespace velmora
