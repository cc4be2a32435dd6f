#pragma once
// Point-in-polygon test of the readers (a mark inside the sheet's frame).

namespace zembrik::engine {

// Whether (x, y) lies inside the polygon of `n` points (crossing count of a
// ray to the right; a point on a right or lower edge counts as inside).
bool pointInPolygon(int n, const double (*points)[2], double x, double y);

} // namespace zembrik::engine
