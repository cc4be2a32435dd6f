#include "analysis/polygon.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zembrik::engine {

namespace {

// The largest x whose ray to the right crosses the edge from a to b at
// height y; minus infinity where none does.
double crossingLimit(const double* a, const double* b, double y)
{
    const double x0 = a[0], y0 = a[1], x1 = b[0], y1 = b[1];
    if (y0 == y1 || !(std::min(y0, y1) < y && y <= std::max(y0, y1))) return -std::numeric_limits<double>::infinity();
    const double right = std::max(x0, x1);
    if (x0 == x1) return right;
    return std::min(right, (y - y0) * (x1 - x0) / (y1 - y0) + x0);
}

// Rows beyond this many are not cached: the plain test answers them.
constexpr double kMostRows = 1 << 16;

} // namespace

bool pointInPolygon(int n, const double (*points)[2], double x, double y)
{
    int crossings = 0;
    for (int j = 1; j <= n; ++j)
        if (x <= crossingLimit(points[j - 1], points[j % n], y)) ++crossings;
    return crossings % 2 == 1;
}

PolygonRows::PolygonRows(int n, const double (*points)[2]) : n_(n), points_(points)
{
    if (n <= 0) return;
    double low = points[0][1], high = points[0][1];
    for (int j = 1; j < n; ++j) {
        low = std::min(low, points[j][1]);
        high = std::max(high, points[j][1]);
    }
    if (!(std::isfinite(low) && std::isfinite(high)) || high - low > kMostRows) return;
    firstRow_ = static_cast<int>(std::floor(low));
    rowCount_ = static_cast<int>(std::ceil(high)) - firstRow_ + 1;
    limits_.resize(static_cast<std::size_t>(rowCount_) * static_cast<std::size_t>(n));
    known_.assign(static_cast<std::size_t>(rowCount_), 0);
}

bool PolygonRows::contains(int x, int y)
{
    if (rowCount_ == 0) return pointInPolygon(n_, points_, x, y);
    // Rows off the polygon's height cross no edge.
    if (y < firstRow_ || y >= firstRow_ + rowCount_) return false;
    const auto row = static_cast<std::size_t>(y - firstRow_);
    double* limits = limits_.data() + row * static_cast<std::size_t>(n_);
    if (!known_[row]) {
        for (int j = 1; j <= n_; ++j) limits[j - 1] = crossingLimit(points_[j - 1], points_[j % n_], y);
        known_[row] = 1;
    }
    int crossings = 0;
    for (int j = 0; j < n_; ++j) crossings += x <= limits[j] ? 1 : 0;
    return crossings % 2 == 1;
}

} // namespace zembrik::engine
