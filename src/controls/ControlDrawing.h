// The pieces the engine-drawn controls are built from: plain colour rectangles and one-line UTF-8 text layers, and
// where the characters of such a layer stand.
#pragma once

#include "display/ImageLayer.h"
#include "render/Geometry.h"
#include "text/TextLayer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class IGraphicsRenderer;

// An image layer showing a width x height rectangle of one ARGB colour; an empty layer when the size is unusable.
std::shared_ptr<CImageLayer> MakeColorLayer(const std::shared_ptr<IGraphicsRenderer>& renderer, int width, int height,
                                            std::uint32_t argb);
// A text layer holding UTF-8 text in a box at (left, top) of width x height, in the face (empty: the default), size
// and RGB colour given.
std::shared_ptr<CTextLayer> MakeControlText(const std::shared_ptr<IGraphicsRenderer>& renderer, float left, float top,
                                            float width, float height, const std::string& face, int size,
                                            std::uint32_t rgb);
// Shows the printed text at once, without tweens.
void ShowNow(CTextLayer& layer);
// Where the next character of the layer's last line would stand, relative to the layer's box: a rectangle one
// pixel wide, as high as the line.
TRect<float> TextEnd(CTextLayer& layer);
// The x of each character's left edge on the first line, followed by the right edge of the last, relative to the box.
std::vector<float> CharacterEdges(CTextLayer& layer);
// "0xRRGGBB" or "0xAARRGGBB" (the prefix optional); RGB alone is opaque. `fallback` when the text is no colour.
std::uint32_t ParseControlColor(const std::string& text, std::uint32_t fallback);

} // namespace velmora
