// Choice of the blend loop for a draw.
#include "render/software/BlendLoops.h"

namespace velmora {

BlendRowFunction SelectBlendLoop(int targetFormat, int mode, bool alphaSource, int opacity) {
    if (mode < 0 || mode > 4)
        return nullptr;
    const int full = opacity >= 255 ? 1 : 0;
    if (targetFormat == 1)
        return BlendLoopFormat1(mode, alphaSource ? 1 : 0, full);
    if (targetFormat == 2)
        return BlendLoopFormat2(mode, alphaSource ? 1 : 0, full);
    return nullptr;
}

bool ClearSourceKeepsTarget(int targetFormat, int mode, bool alphaSource) {
    constexpr int addMode = 1, multiplyMode = 2, screenMode = 4;
    if (targetFormat != 1)
        return false;
    // Adding black, or screening with it, changes nothing whatever the alpha; the alpha loops scale by an alpha of 0.
    return mode == addMode || mode == screenMode || (alphaSource && (mode == 0 || mode == multiplyMode));
}

} // namespace velmora
