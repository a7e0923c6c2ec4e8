// Image coding for glyphs: the entries of pre-rendered fonts and the pages of the saved glyph cache (PNG).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "render/ISurface.h"

namespace velmora {

// A decoded image: 32-bit colour (B, G, R, A) plus what the file said about its channels.
struct CDecodedImage {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<std::uint8_t> bgra;
};

// Largest side of an image accepted from a font or cache file; glyphs and pages are far smaller.
inline constexpr int kMaxGlyphImageSide = 16384;

// Decodes an image file held in memory; true on failure. The engine may install its image loader chain;
// the default reads PNG.
using GlyphImageDecoder = std::function<bool(const std::uint8_t* data, std::size_t size, CDecodedImage& out)>;
void SetGlyphImageDecoder(GlyphImageDecoder decoder);
[[nodiscard]] bool DecodeGlyphImage(const std::uint8_t* data, std::size_t size, CDecodedImage& out);

[[nodiscard]] bool DecodePng(const std::uint8_t* data, std::size_t size, CDecodedImage& out);
// Encodes a 32-bit surface as an RGBA PNG into `out`; true on failure.
[[nodiscard]] bool EncodePng(ISurface& surface, std::vector<std::uint8_t>& out);

} // namespace velmora
