// Colour rectangles and one-line text layers for the engine-drawn controls.
#include "controls/ControlDrawing.h"

#include "render/IGraphicsRenderer.h"
#include "render/ISurface.h"
#include "text/FontRenderer.h"

#include <cstdlib>

namespace velmora {

namespace {

constexpr int kUtf8 = 2;

} // namespace

std::shared_ptr<CImageLayer> MakeColorLayer(const std::shared_ptr<IGraphicsRenderer>& renderer, int width, int height,
                                            std::uint32_t argb) {
    auto layer = std::make_shared<CImageLayer>(renderer);
    // Bad input gives an empty layer without a surface rather than null, so callers can use the
    // result as is.
    if (!renderer || width <= 0 || height <= 0 || !IsAcceptableImageSize(width, height, kFormatAlpha))
        return layer;
    std::shared_ptr<ISurface> surface = renderer->CreateSurface();
    // As written, a true result from the surface's Create is treated as failure and returns the
    // empty layer.
    if (!surface || surface->Create(width, height, kFormatAlpha, false))
        return layer;
    surface->Fill(argb);
    layer->SetSurface(surface);
    return layer;
}

std::shared_ptr<CTextLayer> MakeControlText(const std::shared_ptr<IGraphicsRenderer>& renderer, float left, float top,
                                            float width, float height, const std::string& face, int size,
                                            std::uint32_t rgb) {
    // Each text layer gets its own font renderer over the default fonts.
    auto fonts = std::make_shared<CFontRenderer>(CFontRenderer::MakeDefaultFonts(), renderer);
    auto layer = std::make_shared<CTextLayer>(std::move(fonts), renderer);
    layer->SetCharacterCode(kUtf8);
    CFontProperty& property = layer->Property();
    property.left = left;
    property.top = top;
    property.width = width;
    property.height = height;
    // An empty face keeps the property's default face.
    if (!face.empty())
        property.face = face;
    // The size is clamped to 1..255 to fit the byte field: 0 becomes 1 and 300 becomes 255.
    property.size = static_cast<std::uint8_t>(size < 1 ? 1 : (size > 255 ? 255 : size));
    property.rubysize = 0;
    property.spacetop = property.spacemiddle = property.spacebottom = 0;
    // Any alpha byte is dropped from the colour.
    property.color = rgb & 0xFFFFFF;
    property.style = 0;
    return layer;
}

void ShowNow(CTextLayer& layer) {
    layer.ShowText({}, true);
}

TRect<float> TextEnd(CTextLayer& layer) {
    // Layout runs first so the lines reflect the current text.
    layer.Layout();
    const float lineHeight = layer.Property().LineHeight();
    const auto& lines = layer.Lines();
    // With no lines, the result is a 1-wide rectangle at the origin, one line tall.
    if (lines.empty())
        return {0, 0, 1, lineHeight};
    const CTextLayer::COneLine& line = *lines.back();
    float x = 0;
    if (!line.blocks.empty()) {
        const CTextLayer::COneBlock& block = *line.blocks.back();
        x = block.x + block.width;
    }
    // The top is made relative to the layer's own top, and a zero line height falls back to the
    // font's line height.
    const float top = line.GetTop() - layer.Property().top;
    return {x, top, 1, line.height > 0 ? line.height : lineHeight};
}

std::vector<float> CharacterEdges(CTextLayer& layer) {
    layer.Layout();
    std::vector<float> edges;
    const auto& lines = layer.Lines();
    // With no lines, the only edge is 0.
    if (lines.empty())
        return {0};
    float right = 0;
    // Only the first line counts: each character's left edge, then the right end of the last one,
    // so n characters give n+1 edges; characters at 0 and 8 with an advance of 8 give {0, 8, 16}.
    for (const auto& block : lines.front()->blocks) {
        for (const auto& character : block->base) {
            edges.push_back(block->x + character->x);
            right = block->x + character->x + character->advance;
        }
    }
    edges.push_back(right);
    return edges;
}

std::uint32_t ParseControlColor(const std::string& text, std::uint32_t fallback) {
    std::string digits = text;
    // An optional 0x or 0X prefix is removed.
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.erase(0, 2);
    // Only exactly 6 or 8 hex digits are accepted, so "fff" or "12345g" gives the fallback.
    if ((digits.size() != 6 && digits.size() != 8) ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return fallback;
    const auto value = static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
    // Six digits get an opaque alpha byte ("FF8000" gives 0xFFFF8000), and eight digits are taken
    // as ARGB as they are.
    return digits.size() == 6 ? (value | 0xFF000000u) : value;
}

} // namespace velmora
