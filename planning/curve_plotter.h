#pragma once
// The cutting plotter's curve plotter: a path becomes a lazy stream of (x, y, pen flag) points
// in scene units (1/1000 inch), with two compensations for a drag knife, whose blade trails
// behind its axis. At every sharp corner the cut runs on past the corner by the corner
// compensation and the next segment starts that far in; after a path is closed the cut runs on
// past the closing point by the closing compensation, so that the blade cuts the corner and
// the closing point out instead of leaving them hanging.
//
// Straight runs are batched and thinned (DouglasPeucker); curves are sampled about every 20
// scene units and thinned. Whole numbers throughout except where noted: compensated starts,
// curve extension points and the Close rule's points keep their fractions, and the device
// interpreter truncates them when it writes them.
#include "kernel/base/generator.h"
#include "planning/plot_point.h"
#include "platform/geom/path.h"
#include "platform/geom/point.h"
#include "platform/geom/scene_units.h"
#include "platform/geom/segment.h"

#include <array>
#include <cstddef>
#include <optional>

namespace vantrel::planning {

using HalvornPoint = geom::Point;

// A directed line from p1 to p2.
struct HalvornLine {
    HalvornPoint p1{0, 0};
    HalvornPoint p2{2, 2};
};

// The one or two points of plot_line.
struct LinePoints {
    std::array<geom::Point, 2> points{};
    std::size_t count = 0;

    const geom::Point* begin() const { return points.data(); }
    const geom::Point* end() const { return points.data() + count; }
    std::size_t size() const { return count; }
    const geom::Point& operator[](std::size_t i) const { return points[i]; }
};

class CurvePlotter {
public:
    // Millimetres to scene units, in the factor's written form (0.38 mm gives 14.960638).
    static constexpr double inch_per_mm = geom::SCENE_UNITS_PER_MM / geom::SCENE_UNITS_PER_INCH;
    // Compensation lengths before a call sets them, in scene units.
    static constexpr double default_compensate = 40.0;
    // Curve pieces are sampled about this often, in scene units.
    static constexpr double sample_spacing = 20.0;
    // The most samples one curve piece makes: a longer piece is sampled more sparsely, so
    // memory and time stay bounded whatever its size.
    static constexpr long max_samples_per_piece = 100000;
    // A corner with a side shorter than this (scene units) is never compensated.
    static constexpr double shortest_compensated_side = 40.0;
    // get_cross_angle's answer for a corner too short to measure.
    static constexpr int no_corner = 360;
    // Arcs are cut into cubic slices of at most 30 degrees.
    static constexpr double arc_slice = 6.283185307179586 / 12;

    // The point stream of a path: flag 0 travel, 1 cut, 2 the closing overcut point. angle and
    // close are the corner and closing compensation lengths in mm. The path is held by the
    // stream; nothing is shared between two streams.
    static Generator<PlotPoint> plot_path(geom::Path path, double angle, double close);
    // One segment on its own, without neighbours.
    static Generator<PlotPoint> plot_path(geom::Segment segment, double angle, double close);

    // The start and end of a straight line: the start cut toward zero to whole numbers or,
    // when compensate is set, the point angle_compensate (scene units) from the start towards
    // the end, not cut; then the end cut to whole numbers unless it equals that first point.
    static LinePoints plot_line(double x0, double y0, double x1, double y1, bool compensate,
                                double angle_compensate = default_compensate);

    // The corner angle in whole degrees between l1, a segment ending at the corner, and l2, the
    // next segment's tangent (a line ending at the corner, see get_seg_tangent): 180 for a
    // straight continuation, near 0 for a hairpin, no_corner when a side is shorter than
    // shortest_compensated_side or not finite. A corner is sharp at 90 or less.
    static int get_cross_angle(const HalvornLine& l1, const HalvornLine& l2);
    static bool is_sharp(int cross_angle) { return cross_angle <= 90; }
    // is_sharp(get_cross_angle(l1, l2)), always the same answer, but a corner clearly sharp or
    // clearly blunt is told from a dot product, without the arc tangents.
    static bool is_sharp_corner(const HalvornLine& l1, const HalvornLine& l2);

    // The segment's direction at its start, as a line from a point inside the segment to its
    // start; nothing for a Move and for an arc that draws nothing.
    static std::optional<HalvornLine> get_seg_tangent(const geom::Segment& segment);

    // The point at distance d from p2 (from p1 when from_start is set) in the direction from
    // p1 to p2; when p1 equals p2, the base point moved by d in +y.
    static HalvornPoint expand_line(const HalvornLine& line, double d, bool from_start = false);

    static double get_distance(HalvornPoint a, HalvornPoint b) { return geom::distance(a, b); }
};

} // namespace vantrel::planning
