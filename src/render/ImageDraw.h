// One image as a renderer is asked to draw it: a plain description (surface, mask, matrix, opacity, mode, colour
// effects, clip), and the slot where a renderer keeps what it derived from that image between frames.
#pragma once

#include "render/Geometry.h"

#include <memory>

namespace velmora {

class ISurface;

// How an image is combined with what is under it.
enum ELayerMode : int { kModeNormal = 0, kModeAdd = 1, kModeMultiply = 2, kModeColorKey = 3, kModeScreen = 4 };

// What a renderer derives from one image and keeps for the next frame (a transformed copy, a rule mask at the
// current step). The image's owner holds it, drops it when the image is replaced, and never looks inside; a renderer
// that finds another renderer's cache there replaces it.
class IDrawCache {
public:
    virtual ~IDrawCache() = default;
};

struct CImageDraw {
    std::shared_ptr<ISurface> surface;
    // 8-bit coverage; with maskVague >= 0 a rule image, of which the part up to maskStep is shown.
    std::shared_ptr<ISurface> mask;
    int maskVague = -1;
    int maskStep = 0;
    // From image pixels to target pixels.
    CMatrix2D world;
    float alpha = 1.0f; // 0 … 1
    int mode = kModeNormal;
    int colorKey = 0; // 0xRRGGBB, for kModeColorKey
    bool negative = false;
    bool grayscale = false;
    int colorMultiply = 0; // 0xRRGGBB; 0 for none
    // The part of the surface drawn (image pixels); the zero rectangle draws all of it.
    TRect<float> clip;
    // The pixels, the clip, the mask or a colour effect changed since the last frame: a cached copy must be redone.
    bool appearanceChanged = false;
};

} // namespace velmora
