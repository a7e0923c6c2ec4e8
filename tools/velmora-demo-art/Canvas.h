// A small RGBA canvas with anti-aliased shapes, enough to draw the demo game's pictures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora::art {

struct CColor {
    float r = 0, g = 0, b = 0, a = 1; // 0..1, straight alpha
};

CColor Mix(const CColor& a, const CColor& b, float t);
CColor Hex(std::uint32_t rgb, float alpha = 1.0f);

class CCanvas {
public:
    CCanvas(int width, int height, bool gray = false);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Sets every pixel from a function of its centre.
    void Fill(const std::function<CColor(float x, float y)>& shader);
    // Paints `color` over the pixels where the signed distance (negative inside) says the shape is, with a one-pixel
    // soft edge.
    void Shape(const std::function<float(float x, float y)>& distance, const CColor& color);
    // Writes a PNG through the engine's encoder; true on failure.
    [[nodiscard]] bool Save(const std::string& path) const;

private:
    int m_width;
    int m_height;
    bool m_gray;
    std::vector<CColor> m_pixels;
};

// Signed distances: negative inside.
float CircleDistance(float x, float y, float cx, float cy, float radius);
float RoundRectDistance(float x, float y, float left, float top, float right, float bottom, float radius);

} // namespace velmora::art
