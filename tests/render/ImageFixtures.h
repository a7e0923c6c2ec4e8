// Test images made on the spot: JPEG files encoded with libjpeg, PSD files written by a small generator.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace velmora::test {

// An RGB (components 3) or gray (components 1) JPEG of the given pixels at high quality, baseline or progressive.
std::vector<std::uint8_t> EncodeJpeg(int width, int height, int components, const std::vector<std::uint8_t>& pixels,
                                     int quality = 100, bool progressive = false);

// A PSD with the merged image given as planes (channels x height x width bytes), raw or PackBits.
std::vector<std::uint8_t> MakePsd(int width, int height, int channels, const std::vector<std::uint8_t>& planes,
                                  bool packBits, int depth = 8, int mode = 3);

} // namespace velmora::test
