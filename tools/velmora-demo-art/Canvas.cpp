// A small RGBA canvas with anti-aliased shapes.
#include "Canvas.h"

#include "render/Screenshot.h"
#include "render/Surface.h"

#include <algorithm>
#include <cmath>

namespace velmora::art {

// t is clamped, so ratios past the end, such as y/480 below row 480, hold the end colour; all four
// channels are mixed linearly.
CColor Mix(const CColor& a, const CColor& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Pulls out the 8-bit channels of 0xRRGGBB; for example, 0xff8000 gives 1, about 0.502 and 0.
CColor Hex(std::uint32_t rgb, float alpha) {
    return {float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f, alpha};
}

// Pixels start transparent, so shapes drawn on a canvas that is never filled keep transparency
// around them.
CCanvas::CCanvas(int width, int height, bool gray)
    : m_width(width), m_height(height), m_gray(gray),
      m_pixels(std::size_t(width) * std::size_t(height), CColor{0, 0, 0, 0}) {}

void CCanvas::Fill(const std::function<CColor(float x, float y)>& shader) {
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            m_pixels[std::size_t(y) * std::size_t(m_width) + std::size_t(x)] = shader(float(x) + 0.5f, float(y) + 0.5f);
}

void CCanvas::Shape(const std::function<float(float x, float y)>& distance, const CColor& color) {
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            // A distance of -0.5 or less gives full coverage, 0.5 or more gives none, and 0 gives
            // half, which makes a soft edge one pixel wide.
            const float coverage = std::clamp(0.5f - distance(float(x) + 0.5f, float(y) + 0.5f), 0.0f, 1.0f);
            if (coverage <= 0.0f)
                continue;
            CColor& to = m_pixels[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
            const float a = color.a * coverage;
            // This is "over" compositing with straight alpha. Colours are weighted by their alphas
            // and then divided by the result alpha; a=0.5 over an opaque pixel gives out=1.
            const float out = a + to.a * (1.0f - a);
            // out is zero only when both the source and destination are fully transparent, and
            // skipping that case avoids dividing by zero.
            if (out <= 0.0f)
                continue;
            to.r = (color.r * a + to.r * to.a * (1.0f - a)) / out;
            to.g = (color.g * a + to.g * to.a * (1.0f - a)) / out;
            to.b = (color.b * a + to.b * to.a * (1.0f - a)) / out;
            to.a = out;
        }
    }
}

bool CCanvas::Save(const std::string& path) const {
    CSurface surface;
    // Create reports failure as true, and Save passes the same convention on.
    if (surface.Create(m_width, m_height, m_gray ? kFormatGray : kFormatAlpha, false))
        return true;
    const auto byte = [](float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (int y = 0; y < m_height; ++y) {
        std::uint8_t* line = surface.GetLine(y);
        for (int x = 0; x < m_width; ++x) {
            const CColor& c = m_pixels[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
            if (m_gray) {
                // Gray canvases keep only the red channel, so their shaders have to set all three
                // channels equally.
                line[x] = byte(c.r);
                continue;
            }
            std::uint8_t* p = line + x * 4; // B, G, R, A
            p[0] = byte(c.b);
            p[1] = byte(c.g);
            p[2] = byte(c.r);
            p[3] = byte(c.a);
        }
    }
    return WriteSurfacePng(surface, path);
}

float CircleDistance(float x, float y, float cx, float cy, float radius) {
    return std::hypot(x - cx, y - cy) - radius;
}

float RoundRectDistance(float x, float y, float left, float top, float right, float bottom, float radius) {
    const float cx = (left + right) / 2, cy = (top + bottom) / 2;
    // The half-extents of the rectangle are first shrunk by the radius. The radius is then taken
    // back off the distance, which rounds the corners.
    const float hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    const float dx = std::abs(x - cx) - hx, dy = std::abs(y - cy) - hy;
    const float outside = std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f));
    // Outside, this is the Euclidean distance to the nearest corner of the shrunk box; inside, it
    // is the less negative of the two axis distances.
    return outside + std::min(std::max(dx, dy), 0.0f) - radius;
}

} // namespace velmora::art
