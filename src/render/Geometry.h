// Geometry shared by the display and render subsystems: points, inclusive rectangles and the 2-D affine matrix.
#pragma once

#include <cmath>

namespace velmora {

inline constexpr float kFloatEpsilon = 1.1920929e-7f;

template <typename T> struct TPoint {
    T x{};
    T y{};
    bool operator==(const TPoint&) const = default;
};

// Right and bottom are inclusive (right = left + width - 1); every setter keeps that invariant. The default
// rectangle has all six values 0, which optional rectangles (clip, drag area) read as "not set".
template <typename T> class TRect {
public:
    TRect() = default;
    TRect(T left, T top, T width, T height)
        : m_left(left), m_top(top), m_width(width), m_height(height), m_right(left + width - 1),
          m_bottom(top + height - 1) {}
    static TRect FromEdges(T left, T top, T right, T bottom) {
        return TRect(left, top, right - left + 1, bottom - top + 1);
    }

    T GetLeft() const { return m_left; }
    T GetTop() const { return m_top; }
    T GetWidth() const { return m_width; }
    T GetHeight() const { return m_height; }
    T GetRight() const { return m_right; }
    T GetBottom() const { return m_bottom; }
    T Area() const { return m_width * m_height; }

    void SetLeft(T value, bool keepWidth = false) {
        m_left = value;
        if (keepWidth)
            m_right = m_left + m_width - 1;
        else
            m_width = m_right - m_left + 1;
    }
    void SetTop(T value, bool keepHeight = false) {
        m_top = value;
        if (keepHeight)
            m_bottom = m_top + m_height - 1;
        else
            m_height = m_bottom - m_top + 1;
    }
    void SetRight(T value, bool keepWidth = false) {
        m_right = value;
        if (keepWidth)
            m_left = m_right - m_width + 1;
        else
            m_width = m_right - m_left + 1;
    }
    void SetBottom(T value, bool keepHeight = false) {
        m_bottom = value;
        if (keepHeight)
            m_top = m_bottom - m_height + 1;
        else
            m_height = m_bottom - m_top + 1;
    }
    void SetWidth(T value) {
        m_width = value;
        m_right = m_left + m_width - 1;
    }
    void SetHeight(T value) {
        m_height = value;
        m_bottom = m_top + m_height - 1;
    }

    bool IsZero() const { return *this == TRect(); }
    bool operator==(const TRect&) const = default;

private:
    T m_left{};
    T m_top{};
    T m_width{};
    T m_height{};
    T m_right{};
    T m_bottom{};
};

// Maps (x, y) to (a*x + b*y + tx, c*x + d*y + ty). Every composition step flushes entries below the float
// epsilon to exactly zero, so that rotations by whole quarter turns give exact axis-aligned matrices and the
// renderers can recognise pure translations.
class CMatrix2D {
public:
    float a = 1, b = 0, tx = 0;
    float c = 0, d = 1, ty = 0;

    static CMatrix2D Identity() { return {}; }

    void Translate(float x, float y);
    void Rotate(float radians);
    void Scale(float sx, float sy);
    void NegateX();
    void NegateY();
    // this = this * other (other is applied to points first)
    void Multiply(const CMatrix2D& other);
    void Flush();

    TPoint<float> Map(TPoint<float> point) const {
        return {a * point.x + b * point.y + tx, c * point.x + d * point.y + ty};
    }
    [[nodiscard]] bool Invert(CMatrix2D& outInverse) const;
    bool IsTranslation() const { return a == 1 && b == 0 && c == 0 && d == 1; }
    // Differs when any entry differs by at least the epsilon.
    bool Differs(const CMatrix2D& other) const;
    bool DiffersOnlyInTranslation(const CMatrix2D& other) const;
    bool operator==(const CMatrix2D&) const = default;
};

} // namespace velmora
