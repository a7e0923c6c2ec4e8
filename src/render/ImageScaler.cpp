// Thumbnail scaling and tiling.
#include "render/ImageScaler.h"

#include <algorithm>
#include <cstring>

namespace velmora {
namespace {

// index1 is index0 + 1 clamped to the last pixel, so a pixel at the edge is paired with itself.
struct TAxisSample {
    int index0, index1, fraction; // neighbours and the 8-bit weight of index1
};

// Maps each destination coordinate to two source neighbours in 16.16. Source 4, size 2: step is
// 2.0. i = 0 gives u = 0.5 (index 0, fraction 128), and i = 1 gives u = 2.5 (index 2, fraction
// 128). When enlarging, u can fall below 0 and is clamped to the first pixel with fraction 0.
// Callers pass size >= 1, since the step divides by it.
std::vector<TAxisSample> AxisSamples(int sourceSize, int size) {
    std::vector<TAxisSample> samples(std::size_t(std::max(size, 0)));
    const std::int64_t step = (std::int64_t(sourceSize) << 16) / size;
    const std::int64_t last = std::int64_t(sourceSize - 1) << 16;
    for (int i = 0; i < size; ++i) {
        const std::int64_t u = std::clamp<std::int64_t>(i * step + step / 2 - 0x8000, 0, last);
        const int index = int(u >> 16);
        // The fraction is the top 8 bits of u's 16-bit fractional part.
        samples[i] = {index, std::min(index + 1, sourceSize - 1), int((u >> 8) & 255)};
    }
    return samples;
}

} // namespace

void ScaleBilinear(const TPixelView& source, TPixelImage& outImage, int width, int height) {
    outImage.width = std::max(width, 0);
    outImage.height = std::max(height, 0);
    // The buffer starts zeroed. An invalid source therefore leaves a transparent black image of
    // the requested size, not an empty one.
    outImage.pixels.assign(std::size_t(outImage.width) * std::size_t(outImage.height) * 4, 0);
    if (outImage.pixels.empty() || source.width < 1 || source.height < 1 || !source.pixels)
        return;
    const std::vector<TAxisSample> xs = AxisSamples(source.width, width);
    const std::vector<TAxisSample> ys = AxisSamples(source.height, height);
    for (int y = 0; y < height; ++y) {
        const TAxisSample& sy = ys[y];
        const std::uint8_t* row0 = source.pixels + std::ptrdiff_t(sy.index0) * source.pitch;
        const std::uint8_t* row1 = source.pixels + std::ptrdiff_t(sy.index1) * source.pitch;
        std::uint8_t* out = outImage.Row(y);
        for (int x = 0; x < width; ++x, out += 4) {
            const TAxisSample& sx = xs[x];
            const std::uint8_t* p00 = row0 + sx.index0 * 4;
            const std::uint8_t* p10 = row0 + sx.index1 * 4;
            const std::uint8_t* p01 = row1 + sx.index0 * 4;
            const std::uint8_t* p11 = row1 + sx.index1 * 4;
            for (int k = 0; k < 4; ++k) {
                // The two weights on each axis sum to 256. After both passes a value is scaled by
                // 65536, and the >> 16 below removes that. The largest sum, 255 * 65536, fits in
                // an int. With both fractions at 128, the result is the plain average of the four
                // pixels.
                const int top = p00[k] * (256 - sx.fraction) + p10[k] * sx.fraction;
                const int bottom = p01[k] * (256 - sx.fraction) + p11[k] * sx.fraction;
                out[k] = static_cast<std::uint8_t>((top * (256 - sy.fraction) + bottom * sy.fraction) >> 16);
            }
        }
    }
}

// 1000x100 to 100x100 gives (500,100), (250,100), (125,100), (100,100); height never exceeds 200,
// so it is left alone. Halving stops at 1, so the loop ends only for targets of at least 1, which
// ScaleForThumbnail ensures.
std::vector<std::pair<int, int>> ReductionSteps(int sourceWidth, int sourceHeight, int width, int height) {
    std::vector<std::pair<int, int>> steps;
    int w = sourceWidth, h = sourceHeight;
    while (w > 2 * width || h > 2 * height) {
        if (w > 2 * width)
            w = (w + 1) / 2;
        if (h > 2 * height)
            h = (h + 1) / 2;
        steps.emplace_back(w, h);
    }
    steps.emplace_back(width, height);
    return steps;
}

void ScaleForThumbnail(const TPixelView& source, TPixelImage& outImage, int width, int height) {
    if (width < 1 || height < 1 || source.width < 1 || source.height < 1) {
        // Scaling to 0x0 gives the empty image.
        ScaleBilinear(source, outImage, 0, 0);
        return;
    }
    TPixelImage current;
    TPixelView view = source;
    // Each step reads `view`, which points into `current`, and writes `outImage`, which is a
    // different buffer. The swap then makes that result the next source, so no step reads the
    // buffer it writes.
    for (const auto& [w, h] : ReductionSteps(source.width, source.height, width, height)) {
        ScaleBilinear(view, outImage, w, h);
        std::swap(current, outImage);
        view = {current.pixels.data(), current.width * 4, current.width, current.height};
    }
    // The last result sits in `current`; the swap hands it back to the caller.
    std::swap(current, outImage);
}

void TileImage(const std::uint8_t* source, int sourcePitch, int sourceWidth, int sourceHeight, std::uint8_t* target,
               int targetPitch, int targetWidth, int targetHeight, int bytesPerPixel) {
    if (!source || !target || sourceWidth < 1 || sourceHeight < 1)
        return;
    const std::size_t rowBytes = std::size_t(sourceWidth) * bytesPerPixel;
    for (int y = 0; y < targetHeight; ++y) {
        const std::uint8_t* from = source + std::ptrdiff_t(y % sourceHeight) * sourcePitch;
        std::uint8_t* to = target + std::ptrdiff_t(y) * targetPitch;
        const std::size_t total = std::size_t(targetWidth) * bytesPerPixel;
        // Copies whole source rows across and cuts the last copy short. With source width 3, 4
        // bytes a pixel and target width 8, the copies are 12, 12 and 8 bytes. Rows wrap through y
        // % sourceHeight.
        for (std::size_t x = 0; x < total; x += rowBytes)
            std::memcpy(to + x, from, std::min(rowBytes, total - x));
    }
}

} // namespace velmora
