// Comparing two pictures pixel by pixel with a tolerance, for reference-image tests and authors' checks.
#pragma once

#include <cstdint>
#include <memory>

namespace velmora {

class ISurface;

struct CImageDifference {
    bool sizeDiffers = false;
    int differingPixels = 0; // pixels where some colour channel differs by more than the tolerance
    int largest = 0;         // the largest difference of one channel (alpha ignored)
    int largestX = -1, largestY = -1;
    int left = -1, top = -1, right = -1, bottom = -1; // inclusive box around the differing pixels

    bool Matches() const { return !sizeDiffers && differingPixels == 0; }
};

// Compares the colour channels of two 32-bit surfaces (formats 1 and 2). With `outDifference`, also makes a picture
// of the differences: the expected picture dimmed to a quarter, with differing pixels in red, brighter the larger
// the difference.
CImageDifference CompareImages(ISurface& expected, ISurface& actual, int tolerance,
                               std::shared_ptr<ISurface> outDifference = nullptr);

} // namespace velmora
