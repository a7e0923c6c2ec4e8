// Window size arithmetic.
#include "app/WindowGeometry.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The engine has always rounded in single precision; keep it so sizes match to the pixel.
int Round(float value) {
    // floor(v + 0.5) rounds halves up and max keeps at least one pixel: 2.5 gives 3 and 0.3 gives
    // 1.
    return std::max(1, int(std::floor(value + 0.5f)));
}

} // namespace

std::optional<CWindowRect> FitClientToDesktop(CWindowSize desktop, CWindowSize frame, float ratio) {
    const int availableWidth = desktop.width - frame.width;
    const int availableHeight = desktop.height - frame.height;
    // The negated comparison also rejects a NaN ratio.
    if (availableWidth <= 0 || availableHeight <= 0 || !(ratio > 0))
        return std::nullopt;
    CWindowRect rect;
    // For a wider desktop the height fills and the width follows: a desktop of 1920×1080 with a
    // frame of 16×39 leaves 1904×1041, and at 4/3 (1.829 > 1.333) that gives 1388×1041, centred
    // horizontally.
    if (float(availableWidth) / float(availableHeight) > ratio) {
        rect.size.height = availableHeight;
        rect.size.width = std::min(Round(float(availableHeight) * ratio), availableWidth);
        rect.position = {kWindowCentred, 0};
    } else {
        rect.size.width = availableWidth;
        // min clamps a rounding overshoot back into the available space.
        rect.size.height = std::min(Round(float(availableWidth) / ratio), availableHeight);
        rect.position = {0, kWindowCentred};
    }
    return rect;
}

CAspectCorrection CorrectAspect(const CWindowRect& before, const CWindowRect& after, float ratio, bool heightDriven) {
    CAspectCorrection result{after, heightDriven, false};
    const CWindowSize size = after.size;
    if (!(ratio > 0) || size.width <= 0 || size.height <= 0)
        return result;
    // A height change takes precedence over a width change; an unchanged size returns with the
    // remembered direction.
    if (size.height != before.size.height)
        result.heightDriven = true;
    else if (size.width != before.size.width)
        result.heightDriven = false;
    else
        return result;

    const int widthFromHeight = Round(float(size.height) * ratio);
    const int heightFromWidth = Round(float(size.width) / ratio);
    // Matching either way counts as already correct, so a corrected size reported back is not
    // corrected again.
    if (size.width == widthFromHeight || size.height == heightFromWidth)
        return result;

    if (result.heightDriven) {
        result.rect.size.width = widthFromHeight;
        // A moved x means a drag on the left edge, so x shifts to keep the right edge: x 50, width
        // 850, height 660 at 4/3 gives width 880 and x 20, keeping the right edge at 900.
        if (after.position.x != before.position.x)
            result.rect.position.x = after.position.x + size.width - widthFromHeight;
    } else {
        result.rect.size.height = heightFromWidth;
        if (after.position.y != before.position.y)
            result.rect.position.y = after.position.y + size.height - heightFromWidth;
    }
    result.changed = true;
    return result;
}

} // namespace velmora
