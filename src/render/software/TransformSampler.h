// Placement and sampling of a layer's transformed copy: where the copy lies in the target, and its pixels read from
// the source in 16.16 fixed point, nearest or bilinear, with an optional 8-bit mask.
#pragma once

#include <cstdint>

namespace velmora {

// A 2-D affine map (x, y) -> (a x + b y + tx, c x + d y + ty).
struct TAffine {
    float a = 1, b = 0, tx = 0;
    float c = 0, d = 1, ty = 0;
};

// The result of placing a w x h source by a matrix in a target.
struct TPlacement {
    bool visible = false;  // false: nothing of the layer lies in the target
    bool cut = false;      // the bounds were clamped at the target's edges, or the layer lies outside
    int left = 0, top = 0; // inclusive bounds in target pixels
    int right = -1, bottom = -1;
    float originX = 0; // the (clamped, unrounded) minimum corner the first copy pixel samples at
    float originY = 0;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

// The bounds are the mapped pixel centres (0.5, 0.5) .. (w - 0.5, h - 0.5), truncated toward zero, so a layer at
// x = 10.6 starts at pixel 11; they are then clamped into the targetWidth x targetHeight rectangle.
TPlacement PlaceTransformed(const TAffine& m, float w, float h, int targetWidth, int targetHeight);

// Only the bounds (no clamping), as used when a finished copy is drawn again at a new position.
void MappedBounds(const TAffine& m, float w, float h, int& outLeft, int& outTop, int& outRight, int& outBottom);

struct TSampleSource {
    const std::uint8_t* pixels = nullptr; // 4 bytes a pixel
    int pitch = 0;
    bool opaque = false;                // format 1: every alpha byte reads as 255
    const std::uint8_t* mask = nullptr; // 1 byte a pixel, indexed like the source; null for none
    int maskPitch = 0;
    int left = 0, top = 0, right = -1, bottom = -1; // the inclusive source rectangle, inside the surface
};

// Source position of the first copy pixel and the steps per copy pixel right and per row down, 16.16.
struct TSampleWalk {
    std::int64_t u = 0, v = 0;
    std::int64_t dudx = 0, dvdx = 0;
    std::int64_t dudy = 0, dvdy = 0;
};

// The walk for a placement: the inverse matrix applied to the placement's origin, plus (offsetX, offsetY) (the clip's
// left and top); false when the matrix cannot be inverted.
[[nodiscard]] bool MakeSampleWalk(const TAffine& m, const TPlacement& placement, float offsetX, float offsetY,
                                  TSampleWalk& outWalk);

// Columns [begin, end) of a row.
struct TSpan {
    int begin = 0, end = 0;
};

// Writes width x height pixels of 4 bytes to `out`. Positions outside the source rectangle give 0 in all four bytes;
// nearest sampling (or a position whose right or lower neighbour lies outside) copies the pixel; otherwise the four
// neighbours are weighted by w00 = ((256 - fy)(255 - fx) >> 8) + 1, w10 = ((256 - fy) fx >> 8) + 1,
// w01 = ((fy + 1)(255 - fx) >> 8) + 1, w11 = ((fy + 1) fx >> 8) + 1, each product shifted before the sum. A mask
// scales the alpha: alpha (mask + 1) >> 8, with the mask filtered like the pixel.
// `content` is null or holds a span a row: on entry the columns of each row of `out` that may hold other than 0
// (every byte outside them is 0 already, so only they need clearing), on return the columns that now may.
void SampleTransformed(const TSampleSource& source, const TSampleWalk& walk, bool smooth, std::uint8_t* out,
                       int outPitch, int width, int height, TSpan* content = nullptr);

} // namespace velmora
