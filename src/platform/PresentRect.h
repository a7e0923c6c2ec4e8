// Where a frame lands in the client area for each presentation scale.
#pragma once

#include "platform/FramePresenter.h"

namespace velmora {

struct CPresentRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const CPresentRect&) const = default;
};

// The target rectangle of a frameWidth × frameHeight picture in a clientWidth × clientHeight area.
CPresentRect ComputePresentRect(int frameWidth, int frameHeight, int clientWidth, int clientHeight, PresentScale scale);

// A frame that can be read safely: pixels present, positive size, pitch covering a row.
bool IsValidFrame(const CFrameView& frame);

} // namespace velmora
