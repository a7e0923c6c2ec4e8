// Image coding for glyphs: the entries of pre-rendered fonts and the pages of the saved glyph cache, through the
// engine's image loader chain and PNG writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/ISurface.h"

namespace velmora {

// A decoded image as 32-bit colour (B, G, R, A) plus whether the file carried alpha.
struct CDecodedImage {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<std::uint8_t> bgra;
};

// Decodes an image file held in memory in any format the image loader chain reads; true on failure.
[[nodiscard]] bool DecodeGlyphImage(const std::uint8_t* data, std::size_t size, CDecodedImage& out);
// Encodes a 32-bit surface as a PNG into `out`; true on failure.
[[nodiscard]] bool EncodePng(ISurface& surface, std::vector<std::uint8_t>& out);

} // namespace velmora
