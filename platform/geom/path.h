#pragma once
// A path: a sequence of segments in absolute coordinates (the path-data parser makes
// shorthands explicit). A subpath runs from one Move up to the next Move. An empty path (no
// segments) is valid everywhere: it has no points, an empty box and length 0.
//
// Conventions:
// - The first point of a path or subpath is the end of its first segment (its Move); the last
//   point is the end of its last segment.
// - Moves draw nothing: they count zero length and are skipped when a fraction of the drawn
//   length is looked up. A Move's own end still counts in bbox(): a path is bounded by every
//   point it names.
// - Equality is segment-wise and exact.
#include "platform/geom/bbox.h"
#include "platform/geom/matrix.h"
#include "platform/geom/segment.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace vantrel::geom {

class Path {
public:
    Path() = default;
    explicit Path(std::vector<Segment> segments)
        : segments_(std::move(segments)) {}

    // Building, in absolute coordinates. Each drawing call starts at the current end point
    // (the origin on an empty path); move_to gives the Move a start when the path already
    // has segments; close() goes back to the current subpath's first point.
    Path& move_to(Point p);
    Path& line_to(Point p);
    Path& quad_to(Point control, Point end);
    Path& cubic_to(Point c1, Point c2, Point end);
    Path& arc_to(double rx, double ry, double rotation_degrees, bool large_arc, bool sweep,
                 Point end);
    Path& close();
    // Appends a segment as it is.
    Path& push_back(const Segment& s) {
        segments_.push_back(s);
        return *this;
    }

    const std::vector<Segment>& segments() const { return segments_; }
    std::vector<Segment>& segments() { return segments_; }
    std::size_t size() const { return segments_.size(); }
    bool empty() const { return segments_.empty(); }
    const Segment& operator[](std::size_t i) const { return segments_[i]; }
    auto begin() const { return segments_.begin(); }
    auto end() const { return segments_.end(); }
    void clear() { segments_.clear(); }
    void reserve(std::size_t n) { segments_.reserve(n); }

    std::optional<Point> first_point() const;
    std::optional<Point> last_point() const;
    // The first point of the subpath that the last segment belongs to (where close() goes).
    std::optional<Point> current_subpath_start() const;

    // Exact bounds of the untransformed geometry (Bezier and arc extrema included).
    BBox bbox() const;
    // Exact bounds of the geometry mapped through m (the tight box, not the mapped corners of
    // bbox(); for that rule use bbox().corners_transformed(m)).
    BBox bbox(const Matrix& m) const;

    // Total drawn length (moves count zero); see segment.h for error and min_depth.
    double length(double error = default_length_error,
                  int min_depth = default_length_min_depth) const;
    // The point at a fraction (clamped to [0, 1]) of the drawn length; within the segment
    // reached, the segment's own parameter is used. A path that draws nothing gives its first
    // point; an empty path gives nothing.
    std::optional<Point> point_at_fraction(double fraction, double error = default_length_error,
                                           int min_depth = default_length_min_depth) const;
    // The same for many fractions at once (segment lengths measured once). Empty when the path
    // is empty.
    std::vector<Point> points_at_fractions(std::span<const double> fractions,
                                           double error = default_length_error,
                                           int min_depth = default_length_min_depth) const;

    // Splits at every Move into standalone paths, each starting with its Move with the start
    // cleared. Segments before the first Move form a subpath of their own. An empty path gives
    // no subpaths.
    std::vector<Path> subpaths() const;
    // The same split without copying: [begin, end) segment index ranges, one per subpath.
    struct Range {
        std::size_t begin, end;
        constexpr bool operator==(const Range&) const = default;
    };
    std::vector<Range> subpath_ranges() const;
    // A subpath that is a Move alone draws nothing (editors write them, `z m0 0` at the end of
    // a path for one), yet its point would widen the box and be where a knife goes down.
    static bool is_lone_move(std::span<const Segment> segments, std::size_t i);
    // Drops every such subpath; a Move that followed one starts where the drawing before it
    // ended (none when it is now the first). True when anything was dropped.
    bool drop_lone_moves();
    // Appends other's segments. A Move of other without start gets this path's last point as
    // its start (so the travel between the parts is counted).
    Path& append(const Path& other);
    Path& operator+=(const Path& other) { return append(other); }

    // Turns every Close of non-zero length into a Line to the subpath's first point followed by
    // a zero-length Close there, so that the path can be reversed exactly.
    Path& make_closes_explicit();
    // The path drawn backwards: subpaths in reverse order, each reversed. A closed subpath
    // stays closed (a non-zero Close becomes a Line first, and the reversed subpath ends with a
    // zero-length Close); arcs swap their ends and flip their sweep; Move starts are rebuilt.
    Path reversed() const;

    // Replaces every Arc by cubic pieces of at most max_slice radians (Arc::for_each_cubic),
    // for consumers that draw only Beziers; degenerate arcs become Lines or are dropped.
    Path& convert_arcs_to_cubics(double max_slice = 1.5707963267948966);

    // Maps every segment through m in place (the "reify" step: the matrix goes into the
    // coordinates). Arcs stay exact arcs under any affine m, a negative determinant included.
    Path& transform(const Matrix& m);
    Path transformed(const Matrix& m) const;

    bool operator==(const Path& o) const { return segments_ == o.segments_; }

private:
    Point current() const;
    std::vector<Segment> segments_;
};

} // namespace vantrel::geom
