// JPEG files built to cost time or memory out of proportion to their size: thousands of scans, or a huge picture
// declared over a tiny body. Both are refused before the work is done.
#include "ImageFixtures.h"

#include "render/Jpg.h"
#include "render/Surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velmora {
namespace {

std::size_t FindMarker(const std::vector<std::uint8_t>& data, std::uint8_t marker, bool last) {
    std::size_t found = data.size();
    for (std::size_t i = 0; i + 1 < data.size(); ++i) {
        if (data[i] == 0xFF && data[i + 1] == marker) {
            found = i;
            if (!last)
                break;
        }
    }
    return found;
}

// The progressive file with its last scan written `extra` more times before the end marker.
std::vector<std::uint8_t> WithRepeatedLastScan(std::vector<std::uint8_t> data, int extra) {
    const std::size_t scan = FindMarker(data, 0xDA, true);
    const std::size_t end = FindMarker(data, 0xD9, true);
    const std::vector<std::uint8_t> copy(data.begin() + std::ptrdiff_t(scan), data.begin() + std::ptrdiff_t(end));
    for (int i = 0; i < extra; ++i)
        data.insert(data.begin() + std::ptrdiff_t(end), copy.begin(), copy.end());
    return data;
}

TEST(HostileJpeg, AProgressiveFileWithTooManyScansIsRefused) {
    const std::vector<std::uint8_t> gray(32 * 32, 90);
    const auto progressive = test::EncodeJpeg(32, 32, 1, gray, 90, true);
    struct CCase {
        int extraScans;
        bool loads;
    };
    for (const CCase& c : {CCase{0, true}, CCase{20, true}, CCase{300, false}}) {
        SCOPED_TRACE(c.extraScans);
        const auto data = WithRepeatedLastScan(progressive, c.extraScans);
        EXPECT_LT(data.size(), 8192u) << "a few kilobytes are enough to show it";
        CSurface surface;
        CJpg jpg;
        EXPECT_EQ(!jpg.Load(surface, data), c.loads);
    }
}

TEST(HostileJpeg, AHugePictureDeclaredOverATinyBodyIsRefusedBeforeAllocating) {
    auto data = test::EncodeJpeg(16, 16, 3, std::vector<std::uint8_t>(16 * 16 * 3, 40));
    const std::size_t frame = FindMarker(data, 0xC0, false);
    ASSERT_LT(frame + 9, data.size());
    // Height and width follow the marker, the segment length and the sample precision.
    for (const std::size_t at : {frame + 5, frame + 7}) {
        data[at] = 0x20;
        data[at + 1] = 0x00;
    }
    CSurface surface;
    CJpg jpg;
    EXPECT_TRUE(jpg.Load(surface, data));
    EXPECT_EQ(surface.GetByteSize(), 0u) << "no 8192x8192 surface was made";
}

TEST(HostileJpeg, AFlatPictureOfPlausibleSizeStillLoads) {
    const int w = 2048, h = 1024;
    const auto data = test::EncodeJpeg(w, h, 1, std::vector<std::uint8_t>(std::size_t(w) * h, 128), 75);
    CSurface surface;
    CJpg jpg;
    ASSERT_FALSE(jpg.Load(surface, data)) << data.size() << " bytes";
    EXPECT_EQ(surface.GetWidth(), w);
}

} // namespace
} // namespace velmora
