// The arithmetic of window sizes: fitting a client area to a small desktop and keeping the aspect ratio.
#pragma once

#include "platform/WindowTypes.h"

#include <optional>

namespace velmora {

struct CWindowRect {
    CWindowPosition position; // a coordinate may be kWindowCentred
    CWindowSize size;         // client size
    bool operator==(const CWindowRect&) const = default;
};

// The largest client area of the given aspect ratio (width ÷ height) that fits the desktop with its frame,
// centred along the axis with room to spare and at 0 along the other. Nothing when no pixel is left.
std::optional<CWindowRect> FitClientToDesktop(CWindowSize desktop, CWindowSize frame, float ratio);

// The outer coordinate that centres an extent on the desktop.
constexpr int CentredCoordinate(int desktop, int outer) {
    return (desktop - outer) / 2;
}

struct CAspectCorrection {
    CWindowRect rect;          // client size and position to use
    bool heightDriven = false; // the remembered drag direction after this change
    bool changed = false;      // rect differs from the reported one
};

// Corrects a client size the user has just dragged to so that it keeps the ratio. A change of height makes the
// width follow (height-driven, and the drag stays height-driven); a change of width alone makes the height follow.
// The edge on the dragged side moves, so a drag on the left or top keeps the opposite edge in place.
// A size that already has the ratio (within rounding) is left alone, so corrections never feed on themselves.
CAspectCorrection CorrectAspect(const CWindowRect& before, const CWindowRect& after, float ratio, bool heightDriven);

} // namespace velmora
