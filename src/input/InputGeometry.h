// Small point and rectangle values the input object answers with (client pixels or game coordinates).
#pragma once

namespace velmora {

template <typename T> struct TInputPoint {
    T x{};
    T y{};
    friend bool operator==(const TInputPoint&, const TInputPoint&) = default;
};

// Both edges belong to the rectangle.
template <typename T> struct TInputRect {
    T left{};
    T top{};
    T right{};
    T bottom{};
    bool Contains(TInputPoint<T> p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

} // namespace velmora
