// A memory surface given a new size in place: its memory is kept while it holds the new size (and the budget with
// it), and a larger size takes new memory, cleared, as Create does.
#include "render/Surface.h"
#include "render/SurfaceBudget.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(SurfaceReshape, KeepsMemoryWhileItFitsAndClearsNewMemory) {
    CSurface s;
    ASSERT_FALSE(s.Create(10, 10, kFormatAlpha, false));
    s.Fill(0x11223344);
    const std::uint8_t* memory = s.GetLine(0);
    const std::size_t inUse = CSurfaceBudget::InUse();

    ASSERT_FALSE(s.Reshape(9, 8));
    EXPECT_EQ(s.GetWidth(), 9);
    EXPECT_EQ(s.GetHeight(), 8);
    EXPECT_EQ(s.GetPitch(), 36);
    EXPECT_EQ(s.GetFormat(), kFormatAlpha);
    EXPECT_EQ(s.GetLine(0), memory);
    EXPECT_EQ(s.GetLine(7), memory + 7 * 36);
    EXPECT_EQ(s.GetLine(8), nullptr);
    EXPECT_EQ(CSurfaceBudget::InUse(), inUse); // the kept memory stays reserved
    EXPECT_EQ(std::uint32_t(s.GetPixel({8, 7})), 0x11223344u);

    ASSERT_FALSE(s.Reshape(20, 5)); // exactly the memory kept
    EXPECT_EQ(s.GetLine(0), memory);

    ASSERT_FALSE(s.Reshape(11, 10)); // more than it holds: new memory, all 0
    EXPECT_EQ(s.GetWidth(), 11);
    EXPECT_EQ(s.GetPixel({10, 9}), 0);
    EXPECT_EQ(s.GetPixel({0, 0}), 0);
    EXPECT_EQ(CSurfaceBudget::InUse(), inUse + 11 * 10 * 4 - 10 * 10 * 4);
}

TEST(SurfaceReshape, RefusedSizeLeavesAnEmptySurface) {
    CSurface s;
    ASSERT_FALSE(s.Create(4, 4, kFormatAlpha, false));
    EXPECT_TRUE(s.Reshape(-1, 4));
    EXPECT_EQ(s.GetLine(0), nullptr);
    EXPECT_EQ(s.GetWidth(), 0);
}

} // namespace
} // namespace velmora
