// How the logical screen is fitted into the window: scale, offsets and the side bars beside it.
#pragma once

#include "render/Geometry.h"

namespace velmora {

struct CStageLayout {
    float scale = 1;
    float offsetX = 0;
    float offsetY = 0;
    // The side bars: shown only when the picture is letterboxed (no side cut and unequal axis scales).
    bool sidesShown = false;
    int sideWidth = 0;
    int sideHeight = 0;
    TPoint<float> secondSidePosition;
    // Mouse points in window pixels map to logical ones as (point - offset) * inputScale.
    float inputScale = 1;
    TPoint<float> inputOffset;
    CMatrix2D screenMatrix;

    // window: client size W x H; logical: game size w x h (both positive).
    static CStageLayout Compute(int windowWidth, int windowHeight, int logicalWidth, int logicalHeight, bool sideCut);
};

} // namespace velmora
