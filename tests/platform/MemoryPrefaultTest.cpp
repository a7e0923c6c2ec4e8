// Prefaulting is a hint: whatever range it is given, the memory keeps what it holds.
#include "platform/MemoryPrefault.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velmora {
namespace {

TEST(MemoryPrefault, KeepsWhatTheMemoryHoldsForAnyRange) {
    std::vector<std::uint8_t> block(3 << 20);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
    const std::vector<std::uint8_t> before = block;
    const struct {
        std::size_t offset, bytes;
    } ranges[] = {{0, block.size()}, {1, block.size() - 1}, {4095, 2}, {100, 0}, {12345, 1 << 20}};
    for (const auto& range : ranges)
        PrefaultForWriting(block.data() + range.offset, range.bytes);
    PrefaultForWriting(nullptr, 0);
    EXPECT_EQ(block, before);
}

} // namespace
} // namespace velmora
