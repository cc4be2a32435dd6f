#include "analysis/polygon.h"

#include <algorithm>

namespace zembrik::engine {

bool pointInPolygon(int n, const double (*points)[2], double x, double y)
{
    int crossings = 0;
    for (int j = 1; j <= n; ++j) {
        const double x0 = points[j - 1][0], y0 = points[j - 1][1];
        const double x1 = points[j % n][0], y1 = points[j % n][1];
        if (y0 == y1) continue;
        if (!(std::min(y0, y1) < y && y <= std::max(y0, y1))) continue;
        if (x > std::max(x0, x1)) continue;
        if (x0 == x1 || x <= (y - y0) * (x1 - x0) / (y1 - y0) + x0) ++crossings;
    }
    return crossings % 2 == 1;
}

} // namespace zembrik::engine
