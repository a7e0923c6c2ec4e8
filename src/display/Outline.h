// Polygon outlines of display objects, merged with Boost.Geometry to find the extent of intermediate renders.
#pragma once

#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <vector>

#include "render/Geometry.h"

namespace velmora {

using COutlinePoint = boost::geometry::model::d2::point_xy<double>;
using COutlinePolygon = boost::geometry::model::polygon<COutlinePoint>;
using COutlineUnion = boost::geometry::model::multi_polygon<COutlinePolygon>;
using COutlines = std::vector<COutlinePolygon>;

// The union of all outlines (overlapping polygons merge into one).
COutlineUnion UnionOutlines(const COutlines& outlines);
// Total area covered by the outlines, counting overlaps once.
double OutlineArea(const COutlines& outlines);
// Inclusive bounding rectangle of the outlines; all zero when there are none.
TRect<float> OutlineBounds(const COutlines& outlines);

} // namespace velmora
