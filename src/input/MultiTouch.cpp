// The gesture recogniser fed with the window's finger events in normalised coordinates (0..1 of the client area).
#include "input/MultiTouch.h"

#include <cmath>
#include <limits>

namespace velmora {
namespace {

// Outside 0..1 stays outside the client area (the flick test refuses negative points); huge or invalid values clamp.
std::int32_t Scale(float normalised, int size) {
    const double pixels = std::floor(static_cast<double>(normalised) * size);
    if (std::isnan(pixels))
        return -1;
    constexpr double kLimit = 1 << 30;
    return static_cast<std::int32_t>(pixels < -kLimit ? -kLimit : (pixels > kLimit ? kLimit : pixels));
}

} // namespace

void CMultiTouch::SetClientSize(int width, int height) {
    m_clientWidth = width;
    m_clientHeight = height;
}

TInputPoint<int> CMultiTouch::ToClient(float x, float y) const {
    return {Scale(x, m_clientWidth), Scale(y, m_clientHeight)};
}

std::int32_t CMultiTouch::FoldId(std::int64_t fingerId) {
    const auto bits = static_cast<std::uint64_t>(fingerId);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits ^ (bits >> 32)));
}

void CMultiTouch::OnFingerDown(std::int64_t fingerId, float x, float y, std::uint32_t time) {
    OnTouchDown(FoldId(fingerId), ToClient(x, y), time);
}

void CMultiTouch::OnFingerMove(std::int64_t fingerId, float x, float y, std::uint32_t time) {
    OnTouchMove(FoldId(fingerId), ToClient(x, y), time);
}

void CMultiTouch::OnFingerUp(std::int64_t fingerId, float x, float y, std::uint32_t time) {
    OnTouchUp(FoldId(fingerId), ToClient(x, y), time);
}

} // namespace velmora
