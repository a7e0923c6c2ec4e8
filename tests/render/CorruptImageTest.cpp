// Truncated, damaged and oversized images: every loader fails cleanly (run under ASan to see "cleanly").
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "ImageFixtures.h"
#include "render/ImageLoaders.h"
#include "render/Jpg.h"
#include "render/Png.h"
#include "render/PsdLoader.h"
#include "render/Surface.h"

using namespace velmora;

namespace {

// Builds a 13×9 alpha surface and saves it as PNG with one text chunk. Create and SaveWithText
// return false when they succeed, which is what EXPECT_FALSE checks.
std::vector<std::uint8_t> SamplePng() {
    CSurface surface;
    EXPECT_FALSE(surface.Create(13, 9, kFormatAlpha, false));
    // Fills the whole pitch, including any bytes past the visible width, so the encoded file is
    // the same on every run.
    for (int y = 0; y < 9; ++y)
        for (int i = 0; i < surface.GetPitch(); ++i)
            surface.GetLine(y)[i] = std::uint8_t(i * 3 + y);
    std::vector<std::uint8_t> png;
    EXPECT_FALSE(CPng::SaveWithText(surface, {{"Comment", "x"}}, png));
    return png;
}

std::vector<std::uint8_t> SampleJpeg() {
    std::vector<std::uint8_t> rgb(32 * 24 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = std::uint8_t(i * 7);
    // A 32×24 RGB gradient, encoded by the fixture helper at quality 90.
    return test::EncodeJpeg(32, 24, 3, rgb, 90);
}

std::vector<std::uint8_t> SamplePsd(bool packBits) {
    // Four planes of 11×6 bytes, 264 in all. Dividing the index by 5 gives runs of five equal
    // bytes, so the PackBits variant has repeats to encode.
    std::vector<std::uint8_t> planes(4 * 6 * 11);
    for (std::size_t i = 0; i < planes.size(); ++i)
        planes[i] = std::uint8_t(i / 5);
    return test::MakePsd(11, 6, 4, planes, packBits);
}

// Writes v big-endian at `at`: 20000 (0x4E20) becomes 00 00 4E 20. `at + 3` must lie inside data.
void Put32(std::vector<std::uint8_t>& data, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        data[at + i] = std::uint8_t(v >> (24 - 8 * i));
}

// The PNG with a different IHDR size and a correct checksum, so that only the size is wrong.
std::vector<std::uint8_t> PngOfSize(std::uint32_t width, std::uint32_t height) {
    auto png = SamplePng();
    // The 8-byte signature, the chunk length and the "IHDR" type put the width at 16 and the
    // height at 20.
    Put32(png, 16, width);
    Put32(png, 20, height);
    // The CRC covers the 4 type bytes plus 13 data bytes, which is 17 bytes from offset 12, and
    // sits right after them at 12 + 4 + 13 = 29.
    Put32(png, 29, std::uint32_t(crc32(0, png.data() + 12, 17)));
    return png;
}

std::vector<std::uint8_t> JpegOfSize(unsigned width, unsigned height) {
    auto jpg = SampleJpeg();
    // Looks for the first SOF0 marker (FF C0); after it come a 2-byte length and 1-byte precision,
    // so height is at i+5 and width at i+7. `i + 9 < size` keeps i+8 in range, and a file with no
    // SOF0 comes back unchanged.
    for (std::size_t i = 2; i + 9 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) {
            jpg[i + 5] = std::uint8_t(height >> 8);
            jpg[i + 6] = std::uint8_t(height);
            jpg[i + 7] = std::uint8_t(width >> 8);
            jpg[i + 8] = std::uint8_t(width);
            break;
        }
    return jpg;
}

std::vector<std::uint8_t> PsdOfSize(std::uint32_t width, std::uint32_t height) {
    auto psd = SamplePsd(false);
    // The PSD header holds the height at 14 and the width at 18, both big-endian; only the raw
    // variant is patched.
    Put32(psd, 14, height);
    Put32(psd, 18, width);
    return psd;
}

struct CSample {
    const char* name;
    std::shared_ptr<IImageLoader> loader;
    std::vector<std::uint8_t> data;
};

std::vector<CSample> Samples() {
    // PSD appears twice so that both the raw and the PackBits decoding paths are exercised.
    return {{"png", std::make_shared<CPng>(), SamplePng()},
            {"jpeg", std::make_shared<CJpg>(), SampleJpeg()},
            {"psd raw", std::make_shared<CPsdLoader>(), SamplePsd(false)},
            {"psd packbits", std::make_shared<CPsdLoader>(), SamplePsd(true)}};
}

} // namespace

// Every untouched sample must load (false means success), so the failures in the later tests come
// from the damage alone.
TEST(CorruptImage, SamplesThemselvesLoad) {
    for (auto& sample : Samples()) {
        CSurface surface;
        EXPECT_FALSE(sample.loader->Load(surface, sample.data)) << sample.name;
    }
}

TEST(CorruptImage, EveryTruncationFails) {
    for (auto& sample : Samples())
        for (std::size_t length = 0; length < sample.data.size(); ++length) {
            // A copy of exactly the truncated length, so that ASan sees any read past its end.
            const std::vector<std::uint8_t> cut(sample.data.begin(), sample.data.begin() + std::ptrdiff_t(length));
            CSurface surface;
            // Every prefix, from zero bytes to one short of complete, must be refused (true).
            // ASSERT stops at the first prefix that loads.
            ASSERT_TRUE(sample.loader->Load(surface, cut)) << sample.name << " cut to " << length;
        }
}

TEST(CorruptImage, DamagedBytesNeverCrash) {
    // A fixed seed makes the damage the same on every run.
    std::mt19937 random(20261213);
    for (auto& sample : Samples())
        for (int round = 0; round < 150; ++round) {
            auto damaged = sample.data;
            // One to eight bytes are replaced, and positions may repeat; whether Load succeeds is
            // ignored.
            const int flips = 1 + int(random() % 8);
            for (int i = 0; i < flips; ++i)
                damaged[random() % damaged.size()] = std::uint8_t(random());
            CSurface surface;
            (void)sample.loader->Load(surface, damaged);
            // Whatever the outcome, the surface stays consistent.
            EXPECT_EQ(surface.GetByteSize(),
                      std::size_t(surface.GetWidth()) * surface.GetHeight() * surface.GetBytesPerPixel());
        }
}

// A huge size such as 20000×20000 (400 million pixels) and a zero size must both fail, and the
// surface may not grow beyond kMaxSurfaceBytes.
TEST(CorruptImage, HugeAndZeroDeclaredSizesFailBeforeAllocating) {
    struct {
        const char* name;
        std::shared_ptr<IImageLoader> loader;
        std::vector<std::uint8_t> data;
    } const cases[] = {
        {"png huge", std::make_shared<CPng>(), PngOfSize(20000, 20000)},
        {"png zero width", std::make_shared<CPng>(), PngOfSize(0, 9)},
        {"jpeg huge", std::make_shared<CJpg>(), JpegOfSize(65000, 65000)},
        {"jpeg zero height", std::make_shared<CJpg>(), JpegOfSize(32, 0)},
        {"psd huge", std::make_shared<CPsdLoader>(), PsdOfSize(100000, 100000)},
        {"psd zero", std::make_shared<CPsdLoader>(), PsdOfSize(0, 0)},
    };
    for (const auto& c : cases) {
        CSurface surface;
        EXPECT_TRUE(c.loader->Load(surface, c.data)) << c.name;
        EXPECT_LE(surface.GetByteSize(), kMaxSurfaceBytes) << c.name;
    }
}

TEST(CorruptImage, GarbageIsRefusedByTheWholeChain) {
    auto chain = CImageLoaders::MakeDefault(nullptr);
    // Covers an empty buffer, a lone first PNG signature byte, a bare PSD signature, a JPEG start
    // marker with and without an end marker, and 64 bytes of 0xFF. Every loader in the chain must
    // refuse each one.
    const std::vector<std::vector<std::uint8_t>> garbage = {
        {}, {0x89}, {'8', 'B', 'P', 'S'}, {0xFF, 0xD8}, {0xFF, 0xD8, 0xFF, 0xD9}, std::vector<std::uint8_t>(64, 0xFF)};
    for (const auto& data : garbage) {
        CSurface surface;
        EXPECT_TRUE(chain->Load(surface, std::span<const std::uint8_t>(data))) << data.size();
    }
}
