// Shows a finished 32-bit software frame in a window.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

// A frame in memory: 32-bit pixels with the bytes B, G, R, A in that order, rows pitch bytes apart.
struct CFrameView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

enum class PresentScale {
    Stretch,    // fill the whole client area
    KeepAspect, // largest centred picture of the frame's aspect ratio, black bars around it
    None,       // one frame pixel per window pixel at the top left
};

class IFramePresenter {
public:
    virtual ~IFramePresenter() = default;
    // Copies the frame to the window and shows it. True on failure (bad frame, lost device).
    [[nodiscard]] virtual bool Present(const CFrameView& frame, PresentScale scale) = 0;
    // What the window shows now, read back from it: width × height 32-bit pixels (bytes B, G, R, A) in rows of
    // width × 4 bytes. True on failure or when the window cannot be read.
    [[nodiscard]] virtual bool ReadBack(std::vector<std::uint8_t>& outPixels, int& outWidth, int& outHeight) {
        (void)outPixels, (void)outWidth, (void)outHeight;
        return true;
    }
};

} // namespace velmora
