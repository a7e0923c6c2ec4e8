// Scaling of 32-bit images for thumbnails: bilinear in 16.16 fixed point, with repeated halving for large reductions.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

// A 32-bit image in memory (4 bytes a pixel, rows top-down, pitch = width * 4).
struct TPixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint8_t* Row(int y) { return pixels.data() + std::size_t(y) * std::size_t(width) * 4; }
    const std::uint8_t* Row(int y) const { return pixels.data() + std::size_t(y) * std::size_t(width) * 4; }
};

// A view of part of an image that may live elsewhere.
struct TPixelView {
    const std::uint8_t* pixels = nullptr; // first pixel of the part
    int pitch = 0;
    int width = 0;
    int height = 0;
};

// Bilinear scaling of `source` to width x height. Destination pixel centres map onto source pixel centres
// (u = x * step + step / 2 - 0.5 in 16.16, clamped to the source), and the four neighbours are weighted with the
// 8-bit fractions, rows first; all four bytes are filtered.
void ScaleBilinear(const TPixelView& source, TPixelImage& outImage, int width, int height);

// The sizes a reduction goes through: an axis that shrinks by more than half is first halved (rounded up), again and
// again, until the last step shrinks it by at most half; the list ends with the requested size.
std::vector<std::pair<int, int>> ReductionSteps(int sourceWidth, int sourceHeight, int width, int height);

// Scales through ReductionSteps; `outImage` gets the requested size. Sizes below 1 give an empty image.
void ScaleForThumbnail(const TPixelView& source, TPixelImage& outImage, int width, int height);

// Fills a target by repeating `source` from the target's top-left corner, rows and columns alike; bytes are copied
// as they are (bytesPerPixel 1 or 4).
void TileImage(const std::uint8_t* source, int sourcePitch, int sourceWidth, int sourceHeight, std::uint8_t* target,
               int targetPitch, int targetWidth, int targetHeight, int bytesPerPixel);

} // namespace velmora
