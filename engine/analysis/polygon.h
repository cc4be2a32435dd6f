#pragma once
// Point-in-polygon test of the readers (a mark inside the sheet's frame).

#include <vector>

namespace zembrik::engine {

// Whether (x, y) lies inside the polygon of `n` points (crossing count of a
// ray to the right; a point on a right or lower edge counts as inside).
bool pointInPolygon(int n, const double (*points)[2], double x, double y);

// pointInPolygon for the pixels of many tracks: each row's edge crossings
// are worked out once, the first time a pixel of that row is asked about.
class PolygonRows {
public:
    PolygonRows(int n, const double (*points)[2]);
    bool contains(int x, int y);

private:
    int n_;
    const double (*points_)[2];
    int firstRow_ = 0;
    int rowCount_ = 0;
    std::vector<double> limits_; // n_ per row
    std::vector<unsigned char> known_;
};

} // namespace zembrik::engine
