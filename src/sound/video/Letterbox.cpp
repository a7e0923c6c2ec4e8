// The picture rectangle of a full-window movie.
#include "sound/video/Letterbox.h"

namespace velmora {

TRect<int> LetterboxRect(int nativeWidth, int nativeHeight, int clientWidth, int clientHeight) {
    if (nativeWidth <= 0 || nativeHeight <= 0 || clientWidth <= 0 || clientHeight <= 0)
        return TRect<int>(0, 0, 0, 0);
    const double aspect = double(nativeWidth) / double(nativeHeight);
    // For example, a 1920x1080 movie in an 800x600 client has aspect 1.78 ≥ 1.33. That gives
    // height int(800/1.78) = 450, placed at top (600-450)/2 = 75.
    if (aspect >= double(clientWidth) / double(clientHeight)) {
        const int height = int(double(clientWidth) / aspect);
        return TRect<int>(0, (clientHeight - height) / 2, clientWidth, height);
    }
    const int width = int(double(clientHeight) * aspect);
    return TRect<int>((clientWidth - width) / 2, 0, width, clientHeight);
}

} // namespace velmora
