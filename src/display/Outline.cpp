// Outline union and measures.
#include "display/Outline.h"

#include <algorithm>
// Boost.Geometry's union trips GCC's may-be-uninitialized analysis inside the library's own code.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/union.hpp>

namespace velmora {

COutlineUnion UnionOutlines(const COutlines& outlines) {
    COutlineUnion result;
    for (COutlinePolygon polygon : outlines) {
        // Mirrored layers give clockwise/anticlockwise rings the other way round; union needs them oriented.
        boost::geometry::correct(polygon);
        COutlineUnion merged;
        boost::geometry::union_(result, polygon, merged);
        result = std::move(merged);
    }
    return result;
}

double OutlineArea(const COutlines& outlines) {
    return boost::geometry::area(UnionOutlines(outlines));
}

TRect<float> OutlineBounds(const COutlines& outlines) {
    const COutlineUnion merged = UnionOutlines(outlines);
    if (merged.empty())
        return {};
    const COutlinePoint& first = merged.front().outer().front();
    double minX = first.x(), minY = first.y(), maxX = first.x(), maxY = first.y();
    for (const COutlinePolygon& polygon : merged)
        for (const COutlinePoint& p : polygon.outer()) {
            minX = std::min(minX, p.x());
            minY = std::min(minY, p.y());
            maxX = std::max(maxX, p.x());
            maxY = std::max(maxY, p.y());
        }
    // Outlines run along pixel edges; the inclusive rectangle ends one pixel before the far edge.
    return TRect<float>::FromEdges(float(minX), float(minY), float(maxX) - 1, float(maxY) - 1);
}

} // namespace velmora

#pragma GCC diagnostic pop
