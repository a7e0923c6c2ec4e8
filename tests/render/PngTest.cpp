// PNG loader against the PNG conformance suite, and the writer's round trip.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "render/Png.h"
#include "render/Surface.h"
#include "support/TestData.h"

using namespace velmora;

namespace {

// Reads the whole file as bytes. The two istreambuf_iterators run from the first byte to end of
// stream.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PNG stores chunk lengths and image sizes as 32-bit big-endian, most significant byte first.
std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Colour type and bit depth come from IHDR, and hasTrns records whether any tRNS chunk was seen.
struct CHeader {
    int colorType;
    int depth;
    bool hasTrns;
};

// Walks the chunks; drops the colour-space chunks so that libpng's simplified reader does not convert gamma.
CHeader Inspect(std::vector<std::uint8_t>& png) {
    // After the 8-byte signature, IHDR's length and type take 8 bytes. Width starts at 16, height
    // at 20, bit depth is byte 24 and colour type byte 25.
    CHeader header{png[25], png[24], false};
    std::vector<std::uint8_t> kept(png.begin(), png.begin() + 8);
    // Each chunk is 4 bytes of length, 4 of type, the data and a 4-byte CRC, so at least 12 bytes
    // must remain. `end` is clamped to the buffer, so a truncated last chunk is copied as it is
    // and ends the loop.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = Be32(&png[at]);
        const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
        const std::size_t end = std::min(png.size(), at + 12 + length);
        header.hasTrns |= type == "tRNS";
        if (type != "gAMA" && type != "cHRM" && type != "sRGB" && type != "iCCP")
            kept.insert(kept.end(), png.begin() + std::ptrdiff_t(at), png.begin() + std::ptrdiff_t(end));
        at = end;
    }
    // The caller's buffer becomes the stripped file. Signature and IHDR are always kept, so the
    // width and height offsets still hold afterwards.
    png = std::move(kept);
    return header;
}

// Colour type 0 maps to gray and 2 to opaque. Type 3, a palette, maps to alpha only when a tRNS
// chunk is present. Every other type maps to alpha.
int ExpectedFormat(const CHeader& header) {
    switch (header.colorType) {
    case 0:
        return kFormatGray;
    case 2:
        return kFormatOpaque;
    case 3:
        return header.hasTrns ? kFormatAlpha : kFormatOpaque;
    default:
        return kFormatAlpha;
    }
}

// Compares our pixels with libpng's simplified reader: 8-bit output for depths up to 8, the high byte of its
// linear 16-bit output for depth 16 (whose colours are premultiplied, so they are compared where alpha is full).
void ExpectSamePixels(const std::string& name, std::vector<std::uint8_t> png, const CHeader& header,
                      ISurface& surface) {
    png_image image;
    // The simplified API expects a zeroed png_image with its version set before begin_read.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << name;
    const bool wide = header.depth == 16;
    const bool gray = surface.GetFormat() == kFormatGray;
    // Gray surfaces are compared with gray-plus-alpha output and the rest with BGRA, matching this
    // engine's byte order. The linear flag asks for 16-bit samples.
    image.format = (gray ? PNG_FORMAT_GA : PNG_FORMAT_BGRA) | (wide ? PNG_FORMAT_FLAG_LINEAR : 0);
    // The reference buffer is tightly packed, width times channels per row with row stride 0,
    // unlike the surface, whose rows are reached through GetLine.
    std::vector<std::uint8_t> reference(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, reference.data(), 0, nullptr)) << name << image.message;
    const int channels = gray ? 2 : 4;
    const int colours = gray ? 1 : 3;
    int mismatches = 0;
    for (int y = 0; y < surface.GetHeight(); ++y) {
        const std::uint8_t* row = surface.GetLine(y);
        for (int x = 0; x < surface.GetWidth(); ++x) {
            const std::size_t index = (std::size_t(y) * surface.GetWidth() + x) * channels;
            auto sample = [&](int c) {
                if (!wide)
                    return int(reference[index + c]);
                std::uint16_t v;
                // Each 16-bit sample takes two bytes, so the byte offset is (index + c)·2. memcpy
                // reads it without any alignment need, and >> 8 keeps the high byte for
                // comparison.
                std::memcpy(&v, &reference[(index + c) * 2], 2);
                return int(v >> 8);
            };
            const int alpha = sample(channels - 1);
            const std::uint8_t* ours = row + std::size_t(x) * surface.GetBytesPerPixel();
            // For depth 16 libpng premultiplies colours, so they are compared only where alpha is
            // 255. The alpha byte itself is compared only when our surface has one.
            if (!wide || alpha == 255)
                for (int c = 0; c < colours; ++c)
                    mismatches += ours[c] != sample(c);
            if (surface.GetFormat() == kFormatAlpha)
                mismatches += ours[3] != alpha;
        }
    }
    png_image_free(&image);
    EXPECT_EQ(mismatches, 0) << name;
}

} // namespace

// Suite files whose names start with 'x' are corrupt and must be refused. Every other file must
// load with the format, width and height its header gives and the pixels libpng gives. Without the
// suite on disk the test is skipped.
TEST(Png, ConformanceSuiteDecodesWithTableFormatsAndLibpngPixels) {
    const auto suite = test::SharedTestData("pngsuite");
    if (!std::filesystem::exists(suite))
        GTEST_SKIP() << "no PNG suite at " << suite;
    int valid = 0, corrupt = 0;
    for (const auto& entry : std::filesystem::directory_iterator(suite)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".png")
            continue;
        std::vector<std::uint8_t> data = ReadFile(entry.path());
        CPng png;
        CSurface surface;
        const bool failed = png.Load(surface, data);
        if (name[0] == 'x') {
            EXPECT_TRUE(failed) << name << " is corrupt and must be refused";
            ++corrupt;
            continue;
        }
        ASSERT_FALSE(failed) << name;
        ++valid;
        // Inspect runs only after Load, so the loader saw the untouched file and only libpng gets
        // the copy without colour-space chunks.
        const CHeader header = Inspect(data);
        EXPECT_EQ(surface.GetFormat(), ExpectedFormat(header)) << name;
        EXPECT_EQ(surface.GetWidth(), int(Be32(&data[16]))) << name;
        EXPECT_EQ(surface.GetHeight(), int(Be32(&data[20]))) << name;
        ExpectSamePixels(name, data, header, surface);
    }
    // Exactly 14 refusals and at least 150 good files confirm that the whole suite was found and
    // walked.
    EXPECT_EQ(corrupt, 14);
    EXPECT_GE(valid, 150);
}

TEST(Png, OneBitGrayLoadsAsEightBitGray) {
    const auto file = test::SharedTestData("pngsuite/basn0g01.png");
    if (!std::filesystem::exists(file))
        GTEST_SKIP();
    CPng png;
    CSurface surface;
    ASSERT_FALSE(png.Load(surface, ReadFile(file)));
    EXPECT_EQ(surface.GetFormat(), kFormatGray);
    // basn0g01 is black and white only: expansion gives exactly 0 and 255.
    for (int y = 0; y < surface.GetHeight(); ++y)
        for (int x = 0; x < surface.GetWidth(); ++x) {
            // Expanding one bit to eight must give exactly 0 or 255, with nothing in between.
            const int v = surface.GetPixel({x, y});
            ASSERT_TRUE(v == 0 || v == 255) << v;
        }
}

TEST(Png, PaletteWithTransparencyLoadsWithAlpha) {
    const auto file = test::SharedTestData("pngsuite/tbbn3p08.png");
    if (!std::filesystem::exists(file))
        GTEST_SKIP();
    CPng png;
    CSurface surface;
    ASSERT_FALSE(png.Load(surface, ReadFile(file)));
    EXPECT_EQ(surface.GetFormat(), kFormatAlpha);
    // GetPixel puts alpha in the top byte, so shifting by 24 reads the corner's alpha.
    EXPECT_EQ(std::uint32_t(surface.GetPixel({0, 0})) >> 24, 0u); // the corner is transparent
}

TEST(Png, TextChunksOfTheLastImageAreKept) {
    const auto file = test::SharedTestData("pngsuite/ct1n0g04.png");
    if (!std::filesystem::exists(file))
        GTEST_SKIP();
    CPng png;
    CSurface surface;
    ASSERT_FALSE(png.Load(surface, ReadFile(file)));
    // GetText belongs to the last Load. Loading a file that has no Title chunk leaves no Title
    // entry.
    EXPECT_EQ(png.GetText().count("Title"), 1u);
    ASSERT_FALSE(png.Load(surface, ReadFile(test::SharedTestData("pngsuite/basn0g08.png"))));
    EXPECT_EQ(png.GetText().count("Title"), 0u);
}

TEST(Png, WriteThenReadKeepsPixelsAndTextForEveryFormat) {
    for (int format : {kFormatGray, kFormatOpaque, kFormatAlpha}) {
        CSurface surface;
        ASSERT_FALSE(surface.Create(7, 5, format, false));
        for (int y = 0; y < 5; ++y) {
            std::uint8_t* row = surface.GetLine(y);
            // Every byte of each row up to the pitch is written with a wrapping pattern, and later
            // compared over the same span.
            for (int i = 0; i < surface.GetPitch(); ++i)
                row[i] = std::uint8_t(y * 37 + i * 11);
            if (format == kFormatOpaque)
                for (int x = 0; x < 7; ++x)
                    row[x * 4 + 3] = 255; // the fourth byte of an opaque image is filler
        }
        std::vector<std::uint8_t> encoded;
        const CPngText text = {{"Title", "screen shot"}, {"Comment", "saved by the engine"}};
        // SaveWithText returns false on success. The reloaded image must keep its format, its
        // size, every row byte compared and the same text entries.
        ASSERT_FALSE(CPng::SaveWithText(surface, text, encoded)) << format;
        CPng png;
        CSurface back;
        ASSERT_FALSE(png.Load(back, encoded)) << format;
        EXPECT_EQ(back.GetFormat(), format);
        ASSERT_EQ(back.GetWidth(), 7);
        ASSERT_EQ(back.GetHeight(), 5);
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(std::memcmp(back.GetLine(y), surface.GetLine(y), std::size_t(surface.GetPitch())), 0)
                << "format " << format << " row " << y;
        EXPECT_EQ(png.GetText(), text);
    }
}

// A surface that was never created cannot be written. Save returns true and adds nothing to the
// output.
TEST(Png, EmptySurfaceIsNotWritten) {
    CSurface surface;
    std::vector<std::uint8_t> encoded;
    EXPECT_TRUE(CPng::Save(surface, encoded));
    EXPECT_TRUE(encoded.empty());
}
