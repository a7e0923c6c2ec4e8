// Placement of a presented frame in the client area.
#include "platform/PresentRect.h"

#include <cstdint>

namespace velmora {

CPresentRect ComputePresentRect(int frameWidth, int frameHeight, int clientWidth, int clientHeight,
                                PresentScale scale) {
    // A non-positive size on either side gives the all-zero rectangle, which also keeps the
    // divisions by frameWidth and frameHeight below from dividing by zero.
    if (frameWidth <= 0 || frameHeight <= 0 || clientWidth <= 0 || clientHeight <= 0)
        return {};
    switch (scale) {
    case PresentScale::None:
        return {0, 0, frameWidth, frameHeight};
    case PresentScale::Stretch:
        return {0, 0, clientWidth, clientHeight};
    case PresentScale::KeepAspect:
        break;
    }
    // Integer cross-multiplication keeps the choice exact: the wider side gets the bars.
    const std::int64_t lhs = std::int64_t(clientWidth) * frameHeight;
    const std::int64_t rhs = std::int64_t(clientHeight) * frameWidth;
    // Here the client is relatively wider, so the height fills and the width shrinks: a 640×480
    // frame in 1920×1080 gives lhs 921600 > rhs 691200, width 691200/480 = 1440 and x =
    // (1920-1440)/2 = 240.
    if (lhs > rhs) {
        const int width = int(rhs / frameHeight);
        return {(clientWidth - width) / 2, 0, width, clientHeight};
    }
    // Equal ratios land here too; the height then comes out as exactly clientHeight, so the
    // rectangle fills the client.
    const int height = int(lhs / frameWidth);
    return {0, (clientHeight - height) / 2, clientWidth, height};
}

bool IsValidFrame(const CFrameView& frame) {
    // Pitch is the byte step between rows and must cover four bytes per pixel; the widening keeps
    // width * 4 from overflowing int.
    return frame.pixels != nullptr && frame.width > 0 && frame.height > 0 &&
           std::int64_t(frame.pitch) >= std::int64_t(frame.width) * 4;
}

} // namespace velmora
