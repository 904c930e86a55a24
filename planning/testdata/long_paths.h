#pragma once
// Long paths that the curve plotter's tests and benchmarks share.
#include "platform/geom/path.h"

namespace vantrel::planning::testdata {

// Lines only, every corner sharp: one straight run that keeps every point.
inline geom::Path zigzag_path(int segments, bool closed = false) {
    geom::Path path;
    path.move_to({0, 0});
    for (int i = 1; i <= segments; ++i)
        path.line_to({100.0 * i, (i % 2) * 1000.0});
    if (closed)
        path.close();
    return path;
}

// Lines and cubics in turn, zig-zagging so that every line corner is sharp.
inline geom::Path mixed_path(int segments) {
    geom::Path path;
    path.move_to({0, 0});
    double x = 0;
    for (int i = 0; i < segments; ++i) {
        const double y = (i % 4 < 2) ? 1000 : 0;
        if (i % 2 == 0) {
            x += 100;
            path.line_to({x, y});
        } else {
            path.cubic_to({x + 50, y - 300}, {x + 150, y + 300}, {x + 200, y});
            x += 200;
        }
    }
    return path;
}

} // namespace vantrel::planning::testdata
