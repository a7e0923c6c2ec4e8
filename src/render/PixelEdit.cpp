// lyedit's pixel operations.
#include "render/PixelEdit.h"

#include <algorithm>

#include "render/ISurface.h"
#include "render/software/BlendLoops.h"

namespace velmora {

namespace {

// Runs op(B, G, R, A bytes) on every pixel of a 4-byte surface.
template <typename TOp> void ForEachPixel(ISurface& surface, TOp&& op) {
    // Gray surfaces are left unchanged.
    if (surface.GetBytesPerPixel() != 4)
        return;
    surface.Lock();
    for (int y = 0; y < surface.GetHeight(); ++y) {
        std::uint8_t* p = surface.GetLine(y);
        if (!p)
            continue;
        for (int x = 0; x < surface.GetWidth(); ++x, p += 4)
            op(p);
    }
    surface.Unlock();
}

// The products are single precision, as the images were tuned with.
std::uint8_t GrayOf(const std::uint8_t* p) {
    // The weights sum to just over 1, so min keeps a white pixel from going past 255 before the
    // cast truncates. Bytes are B, G, R, so p[1] is green.
    const float g = 0.586611f * static_cast<float>(p[1]) + 0.298912f * static_cast<float>(p[2]) +
                    0.114478f * static_cast<float>(p[0]);
    return static_cast<std::uint8_t>(std::min(255.0f, g));
}

void Sepia(std::uint8_t* p) {
    const float y = 0.298912f * static_cast<float>(p[2]) + 0.586611f * static_cast<float>(p[1]) +
                    0.114478f * static_cast<float>(p[0]);
    // The tone is scaled by 240, 200 and 145 over 256. A white pixel gives R 239, G 199 and B 144,
    // and alpha is kept.
    p[2] = static_cast<std::uint8_t>(static_cast<int>(y * 240.0f) >> 8);
    p[1] = static_cast<std::uint8_t>(static_cast<int>(y * 200.0f) >> 8);
    p[0] = static_cast<std::uint8_t>(static_cast<int>(y * 145.0f) >> 8);
}

// Draws source onto target with its top-left corner at (left, top), clipped to the target.
void BlendOnto(ISurface& target, ISurface& source, int left, int top) {
    const BlendRowFunction blend = SelectBlendLoop(target.GetFormat(), 0, source.GetFormat() == kFormatAlpha, 255);
    // With no loop chosen or a surface that is not 4-byte, the target is left unchanged.
    if (!blend || source.GetBytesPerPixel() != 4 || target.GetBytesPerPixel() != 4)
        return;
    // Clipping is done in long long, so left + width cannot overflow int. A 50-wide source at left
    // -20 on a 100-wide target gives x0 0 and x1 30, read from source column 20.
    const long long x0 = std::max<long long>(0, left);
    const long long x1 = std::min<long long>(target.GetWidth(), static_cast<long long>(left) + source.GetWidth());
    const long long y0 = std::max<long long>(0, top);
    const long long y1 = std::min<long long>(target.GetHeight(), static_cast<long long>(top) + source.GetHeight());
    if (x0 >= x1 || y0 >= y1)
        return;
    // Both surfaces are locked for the whole copy and unlocked in reverse order.
    source.Lock();
    target.Lock();
    for (long long y = y0; y < y1; ++y) {
        std::uint8_t* to = target.GetLine(static_cast<int>(y));
        const std::uint8_t* from = source.GetLine(static_cast<int>(y - top));
        if (to && from)
            blend(to + x0 * 4, from + (x0 - left) * 4, static_cast<int>(x1 - x0), 255, 0);
    }
    target.Unlock();
    source.Unlock();
}

} // namespace

// Returns false on a match, in keeping with true meaning failure. The match is exact and
// case-sensitive, and an unknown word leaves outMode untouched.
bool ParsePixelEditMode(std::string_view word, EPixelEdit& outMode) {
    static constexpr std::pair<std::string_view, EPixelEdit> kModes[] = {
        {"negative", EPixelEdit::kNegative}, {"gray", EPixelEdit::kGray},         {"sepia", EPixelEdit::kSepia},
        {"add", EPixelEdit::kAdd},           {"multiply", EPixelEdit::kMultiply}, {"blend", EPixelEdit::kBlend},
    };
    for (const auto& [name, mode] : kModes) {
        if (name == word) {
            outMode = mode;
            return false;
        }
    }
    return true;
}

void EditPixels(ISurface& surface, const TPixelEdit& edit) {
    // The colour's low byte pairs with byte 0 (B) and its high byte with A, so it reads as
    // 0xAARRGGBB.
    const std::uint8_t c[4] = {static_cast<std::uint8_t>(edit.color), static_cast<std::uint8_t>(edit.color >> 8),
                               static_cast<std::uint8_t>(edit.color >> 16),
                               static_cast<std::uint8_t>(edit.color >> 24)};
    switch (edit.mode) {
    case EPixelEdit::kNegative:
        // Inverts B, G and R; alpha is kept.
        ForEachPixel(surface, [](std::uint8_t* p) {
            for (int i = 0; i < 3; ++i)
                p[i] = static_cast<std::uint8_t>(255 - p[i]);
        });
        break;
    case EPixelEdit::kGray:
        ForEachPixel(surface, [](std::uint8_t* p) { p[0] = p[1] = p[2] = GrayOf(p); });
        break;
    case EPixelEdit::kSepia:
        ForEachPixel(surface, Sepia);
        break;
    case EPixelEdit::kAdd:
        // A saturating add on all four bytes, including alpha: 200 + 100 gives 255.
        ForEachPixel(surface, [&c](std::uint8_t* p) {
            for (int i = 0; i < 4; ++i)
                p[i] = static_cast<std::uint8_t>(std::min(255, p[i] + c[i]));
        });
        break;
    case EPixelEdit::kMultiply:
        ForEachPixel(surface, [&c](std::uint8_t* p) {
            // Dividing by 256 means a white factor maps 255 to 254 and 128 to 127; alpha is kept.
            for (int i = 0; i < 3; ++i)
                p[i] = static_cast<std::uint8_t>((p[i] * c[i]) >> 8);
        });
        break;
    case EPixelEdit::kBlend:
        // Only the overlay and its offset are used; without an overlay nothing changes.
        if (edit.overlay)
            BlendOnto(surface, *edit.overlay, edit.left, edit.top);
        break;
    }
}

} // namespace velmora
