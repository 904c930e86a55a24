#pragma once
// Flattening to polylines: every curve is replaced by chords that stay within tolerance of it
// (uniform parameter steps whose count comes from a bound on the second derivative, so no
// point of a chord is farther than tolerance from the curve). Lines and Closes give their end
// point. Output goes into caller-owned flat storage: nothing is allocated per segment.
#include "platform/geom/path.h"

#include <cstddef>
#include <vector>

namespace vantrel::geom {

// Most chords one segment is cut into, whatever the tolerance (a guard against huge curves
// flattened at a tiny tolerance).
inline constexpr int max_flatten_steps = 1 << 16;

// How many chords segment s needs at tolerance (>= 1 for a drawn segment, 0 for a Move).
int flatten_steps(const Segment& s, double tolerance);

// Appends the points of segment s after its start (its end included) to out.
void flatten_segment(const Segment& s, double tolerance, std::vector<Point>& out);

// Polylines of a path, one per subpath, stored flat: polyline i is
// points[starts[i]] .. points[starts[i + 1] - 1] (the last runs to the end). A subpath that is
// closed ends with its first point again.
struct Polylines {
    std::vector<Point> points;
    std::vector<std::size_t> starts;

    std::size_t count() const { return starts.size(); }
    std::size_t begin_of(std::size_t i) const { return starts[i]; }
    std::size_t end_of(std::size_t i) const {
        return i + 1 < starts.size() ? starts[i + 1] : points.size();
    }
    void clear() {
        points.clear();
        starts.clear();
    }
    // Total length of all polylines.
    double length() const;
};

// Flattens path into out (cleared first; its capacity is reused).
void flatten(const Path& path, double tolerance, Polylines& out);
Polylines flatten(const Path& path, double tolerance);

} // namespace vantrel::geom
