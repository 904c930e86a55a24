#include "platform/geom/hull.h"

#include <algorithm>

namespace vantrel::geom {

std::vector<Point> convex_hull(std::vector<Point> pts) {
    std::sort(pts.begin(), pts.end(),
              [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 3)
        return pts;
    // Andrew's monotone chain. The first chain runs left to right along smaller y (turning
    // with cross > 0 in these coordinates), the second back along larger y.
    std::vector<Point> hull(2 * pts.size());
    std::size_t k = 0;
    auto turn = [](Point o, Point a, Point b) { return cross(a - o, b - o); };
    for (const Point& p : pts) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    for (std::size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], pts[i]) <= 0)
            --k;
        hull[k++] = pts[i];
    }
    hull.resize(k - 1); // the last point is the first again
    return hull;
}

} // namespace vantrel::geom
