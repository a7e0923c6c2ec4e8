// The layout step.
#include "display/StageLayout.h"

#include <algorithm>
#include <cmath>

namespace velmora {

CStageLayout CStageLayout::Compute(int windowWidth, int windowHeight, int logicalWidth, int logicalHeight,
                                   bool sideCut) {
    CStageLayout layout;
    if (windowWidth <= 0 || windowHeight <= 0 || logicalWidth <= 0 || logicalHeight <= 0)
        return layout;
    const float W = float(windowWidth), H = float(windowHeight);
    const float w = float(logicalWidth), h = float(logicalHeight);
    const float sx = W / w;
    const float sy = H / h;
    if (sx == 1 && sy == 1)
        return layout;
    // Without side cut the whole picture fits and bars fill the rest; with it the picture fills the window
    // and the excess is cut off, centred the same way (so the offset is negative).
    layout.scale = sideCut ? std::max(sx, sy) : std::min(sx, sy);
    const bool fitsHeight = layout.scale == sy;
    if (sx != sy) {
        if (fitsHeight)
            layout.offsetX = (W - w * layout.scale) / 2;
        else
            layout.offsetY = (H - h * layout.scale) / 2;
    }
    layout.inputScale = fitsHeight ? h / H : w / W;
    layout.inputOffset = {layout.offsetX, layout.offsetY};
    layout.screenMatrix.Translate(layout.offsetX, layout.offsetY);
    layout.screenMatrix.Scale(layout.scale, layout.scale);
    if (!sideCut && sx != sy) {
        layout.sidesShown = true;
        if (sx > sy) {
            layout.sideWidth = int(std::lround(layout.offsetX));
            layout.sideHeight = windowHeight;
            layout.secondSidePosition = {float(windowWidth - layout.sideWidth), 0};
        } else {
            layout.sideWidth = windowWidth;
            layout.sideHeight = int(std::lround(layout.offsetY));
            layout.secondSidePosition = {0, float(windowHeight - layout.sideHeight)};
        }
    }
    return layout;
}

} // namespace velmora
