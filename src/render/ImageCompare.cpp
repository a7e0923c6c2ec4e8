// Comparing two pictures pixel by pixel with a tolerance.
#include "render/ImageCompare.h"

#include "render/ISurface.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

namespace {

// Only the two 32-bit formats qualify, because the loop below steps four bytes a pixel; a gray
// surface has one byte a pixel.
bool IsColour(const ISurface& surface) {
    return surface.GetFormat() == kFormatOpaque || surface.GetFormat() == kFormatAlpha;
}

// Counts one pixel and moves the largest-difference point only on a strictly larger value, so the
// first of equal maxima is kept. left and top start at -1 and are taken from the first noted
// pixel; right and bottom also start at -1, so any x or y of 0 or more replaces them.
void Note(CImageDifference& result, int x, int y, int difference) {
    ++result.differingPixels;
    if (difference > result.largest) {
        result.largest = difference;
        result.largestX = x;
        result.largestY = y;
    }
    result.left = result.left < 0 ? x : std::min(result.left, x);
    result.top = result.top < 0 ? y : std::min(result.top, y);
    result.right = std::max(result.right, x);
    result.bottom = std::max(result.bottom, y);
}

} // namespace

CImageDifference CompareImages(ISurface& expected, ISurface& actual, int tolerance,
                               std::shared_ptr<ISurface> outDifference) {
    CImageDifference result;
    const int width = expected.GetWidth(), height = expected.GetHeight();
    // A format or size mismatch sets only sizeDiffers: no pixels are counted and no difference
    // picture is made.
    if (!IsColour(expected) || !IsColour(actual) || width != actual.GetWidth() || height != actual.GetHeight()) {
        result.sizeDiffers = true;
        return result;
    }
    // Create returns true on failure, and the comparison then goes on without a picture. The reset
    // clears only this function's copy of the pointer.
    if (outDifference && outDifference->Create(width, height, kFormatOpaque, false))
        outDifference.reset();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* a = expected.GetLine(y);
        const std::uint8_t* b = actual.GetLine(y);
        std::uint8_t* d = outDifference ? outDifference->GetLine(y) : nullptr;
        // A row missing in either surface is skipped and counts nothing; its difference row keeps
        // the zeros Create wrote.
        if (!a || !b)
            continue;
        for (int x = 0; x < width; ++x, a += 4, b += 4) {
            int difference = 0;
            // Only bytes 0 to 2 (B, G, R) are compared, and the largest channel gap counts.
            // Expected (10, 20, 30) against actual (14, 20, 25) gives max(4, 0, 5) = 5, which
            // differs at tolerance 4.
            for (int c = 0; c < 3; ++c)
                difference = std::max(difference, std::abs(int(a[c]) - int(b[c])));
            if (difference > tolerance)
                Note(result, x, y, difference);
            if (d) {
                const bool differs = difference > tolerance;
                d[0] = differs ? 0 : std::uint8_t(a[0] / 4);
                d[1] = differs ? 0 : std::uint8_t(a[1] / 4);
                // A difference of 5 gives red 133, and one of 200 is capped at 255. A matching
                // pixel keeps a quarter of each expected channel, so 200 becomes 50.
                d[2] = differs ? std::uint8_t(std::min(255, 128 + difference)) : std::uint8_t(a[2] / 4);
                d[3] = 255;
                d += 4;
            }
        }
    }
    return result;
}

} // namespace velmora
