#include "planning/douglas_peuker.h"

#include <cmath>

namespace vantrel::planning {

namespace {
constexpr double vertical_distance = 9999999.0;
}

double point2LineDistance(geom::Point a, geom::Point b, geom::Point c) {
    if (b.x == c.x)
        return vertical_distance;
    const double m = (b.y - c.y) / (b.x - c.x);
    const double k = b.y - m * b.x;
    return std::abs(m * a.x - a.y + k) / std::sqrt(1.0 + m * m);
}

void DouglasPeuker::run(std::span<const geom::Point> points) {
    qualify_list.clear();
    disqualify_list.clear();
    if (points.empty())
        return;
    qualify_list.reserve(points.size());
    thin(points, {0, points.size() - 1});
    while (!disqualify_list.empty()) {
        const Part part = disqualify_list.back();
        disqualify_list.pop_back();
        thin(points, part);
    }
}

void DouglasPeuker::retain_reversed(std::span<const geom::Point> points, Part part) {
    for (std::size_t i = part.last + 1; i-- > part.first;)
        qualify_list.push_back(points[i]);
}

void DouglasPeuker::thin(std::span<const geom::Point> points, Part part) {
    if (part.last - part.first + 1 < 3) {
        retain_reversed(points, part);
        return;
    }
    const geom::Point first = points[part.first];
    const geom::Point last = points[part.last];
    std::size_t farthest = part.first;
    double greatest = 0.0;
    if (first.x == last.x) {
        // Every interior point is at the vertical distance, so the first one wins; skipping
        // the scan keeps a long vertical run linear instead of quadratic.
        farthest = part.first + 1;
        greatest = vertical_distance;
    } else {
        for (std::size_t i = part.first + 1; i < part.last; ++i) {
            const double d = point2LineDistance(points[i], first, last);
            if (d > greatest) {
                greatest = d;
                farthest = i;
            }
        }
    }
    if (greatest < threshold) {
        qualify_list.push_back(last);
        qualify_list.push_back(first);
        return;
    }
    // A ends just before the farthest point, B starts at it: B is finished before A, which
    // keeps qualify_list in exact reverse path order.
    disqualify_list.push_back({part.first, farthest - 1});
    const Part b{farthest, part.last};
    if (b.last - b.first + 1 < 3)
        retain_reversed(points, b);
    else
        disqualify_list.push_back(b);
}

} // namespace vantrel::planning
