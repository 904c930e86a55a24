#include "planning/curve_plotter.h"

#include "planning/curve_sampling.h"

#include <cmath>
#include <numbers>
#include <variant>
#include <vector>

namespace vantrel::planning {

namespace {

using geom::Point;

Point cut(Point p) {
    return {std::trunc(p.x), std::trunc(p.y)};
}

// Direction from p2 towards p1 in whole degrees, cut toward zero; NaN when a difference of
// the coordinates is not finite. Kept in floating point: sides near the largest doubles
// must not overflow an integer.
double direction_degrees(const HalvornLine& line) {
    const double radians = std::atan2(line.p1.y - line.p2.y, line.p1.x - line.p2.x);
    return std::trunc(radians * 180.0 / std::numbers::pi);
}

// After a segment whose end runs along `incoming`: the compensate flag is set at a sharp
// corner with the successor, and cleared in every other case (no successor, a Move, a blunt
// or too short corner).
bool sharp_corner_follows(PlotState& state, const HalvornLine& incoming,
                          const geom::Segment* successor) {
    std::optional<HalvornLine> tangent;
    if (successor)
        tangent = CurvePlotter::get_seg_tangent(*successor);
    state.compensate = tangent && CurvePlotter::is_sharp_corner(incoming, *tangent);
    return state.compensate;
}

// The same, and the overcut point past the end at a sharp corner.
std::optional<Point> corner(PlotState& state, const HalvornLine& incoming,
                            const geom::Segment* successor) {
    if (sharp_corner_follows(state, incoming, successor))
        return CurvePlotter::expand_line(incoming, state.angle_compensate);
    return std::nullopt;
}

// expand_line with the line's length already known (get_distance(line.p1, line.p2)).
Point expand_by(const HalvornLine& line, double length, double d, bool from_start = false) {
    const Point base = from_start ? line.p1 : line.p2;
    if (length == 0.0)
        return {base.x, base.y + d};
    return base + (line.p2 - line.p1) * (d / length);
}

// A line of a straight run: plot_line's points and the overcut at a sharp corner, cut to whole
// numbers. The line's length is worked out at most once: a compensated start and the overcut
// both need it, and in a zig-zag of sharp corners that is every line.
void plot_run_line(PlotState& state, const geom::Line& line, const geom::Segment* successor) {
    std::optional<double> length;
    auto line_length = [&] {
        if (!length)
            length = CurvePlotter::get_distance(line.start, line.end);
        return *length;
    };
    const HalvornLine incoming{line.start, line.end};
    // As in plot_line, the end is compared with the start before the start is cut.
    const Point start = state.compensate
                            ? expand_by(incoming, line_length(), state.angle_compensate, true)
                            : cut(line.start);
    const Point end = cut(line.end);
    state.batch.push_back(state.compensate ? cut(start) : start);
    if (end != start)
        state.batch.push_back(end);
    if (sharp_corner_follows(state, incoming, successor))
        state.batch.push_back(cut(expand_by(incoming, line_length(), state.angle_compensate)));
}

void plot_arc(PlotState& state, const geom::Arc& arc, const geom::Segment* successor,
              std::vector<PlotPoint>& out) {
    state.slices.clear();
    arc.for_each_cubic([&](const geom::CubicBezier& c) { state.slices.push_back(c); },
                       CurvePlotter::arc_slice);
    if (state.slices.empty())
        return;
    bool compensate = state.compensate;
    for (const geom::CubicBezier& slice : state.slices) {
        plot_cubic_bezier(state, slice, compensate, out);
        compensate = false;
    }
    if (auto overcut = corner(state, {state.slices.back().control2, arc.end()}, successor))
        out.push_back({overcut->x, overcut->y, flag_cut});
}

void plot_close(PlotState& state, const geom::Close& close, const geom::Segment* predecessor,
                std::vector<PlotPoint>& out) {
    for (Point p : CurvePlotter::plot_line(close.start.x, close.start.y, close.end.x, close.end.y,
                                           state.compensate, state.angle_compensate))
        out.push_back({p.x, p.y, flag_cut});
    std::optional<Point> overcut;
    if (close.start != close.end) {
        overcut = CurvePlotter::expand_line({close.start, close.end}, state.close_compensate);
    } else if (const auto* line = predecessor ? std::get_if<geom::Line>(predecessor) : nullptr) {
        overcut = CurvePlotter::expand_line({line->start, line->end}, state.close_compensate);
    } else if (predecessor && state.last_point) {
        overcut = CurvePlotter::expand_line({*state.last_point, geom::end_point(*predecessor)},
                                            state.close_compensate);
    }
    if (overcut)
        out.push_back({overcut->x, overcut->y, flag_closing_overcut});
}

void plot_segment(PlotState& state, const geom::Segment& segment, const geom::Segment* predecessor,
                  const geom::Segment* successor, std::vector<PlotPoint>& out) {
    // Lines are gathered into straight runs by plot_path (plot_run_line).
    if (const auto* move = std::get_if<geom::Move>(&segment)) {
        if (move->start)
            for (Point p : CurvePlotter::plot_line(move->start->x, move->start->y, move->end.x,
                                                   move->end.y, false))
                out.push_back({p.x, p.y, flag_travel});
    } else if (const auto* quad = std::get_if<geom::QuadraticBezier>(&segment)) {
        plot_quad_bezier(state, *quad, state.compensate, out);
        if (auto overcut = corner(state, {quad->control, quad->end}, successor))
            out.push_back({overcut->x, overcut->y, flag_cut});
    } else if (const auto* cubic = std::get_if<geom::CubicBezier>(&segment)) {
        plot_cubic_bezier(state, *cubic, state.compensate, out);
        if (auto overcut = corner(state, {cubic->control2, cubic->end}, successor))
            out.push_back({overcut->x, overcut->y, flag_cut});
    } else if (const auto* arc = std::get_if<geom::Arc>(&segment)) {
        plot_arc(state, *arc, successor, out);
    } else if (const auto* close = std::get_if<geom::Close>(&segment)) {
        plot_close(state, *close, predecessor, out);
    }
}

} // namespace

Generator<PlotPoint> CurvePlotter::plot_path(geom::Path path, double angle, double close) {
    const PlotStateLease lease;
    PlotState& state = *lease;
    state.angle_compensate = angle * inch_per_mm * geom::SCENE_UNITS_PER_INCH;
    state.close_compensate = close * inch_per_mm * geom::SCENE_UNITS_PER_INCH;
    std::vector<PlotPoint> out;
    const std::vector<geom::Segment>& segments = path.segments();
    auto successor = [&](std::size_t i) {
        return i + 1 < segments.size() ? &segments[i + 1] : nullptr;
    };
    for (std::size_t i = 0; i < segments.size();) {
        if (std::holds_alternative<geom::Line>(segments[i])) {
            // A straight run is gathered whole, thinned where it ends, and its kept points are
            // read one at a time: the interpreter's tick waits only for the splits that lead to
            // the next point, not for the whole run. A line gives the run at most three points:
            // its start, its end and an overcut.
            std::size_t end = i;
            while (end < segments.size() && std::holds_alternative<geom::Line>(segments[end]))
                ++end;
            state.batch.clear();
            state.batch.reserve(3 * (end - i));
            // Thinning always keeps a run's first point, so it is given halfway through the
            // gathering: a long run is gathered in two steps instead of stalling one.
            const std::size_t half = i + (end - i + 1) / 2;
            for (; i < half; ++i)
                plot_run_line(state, std::get<geom::Line>(segments[i]), successor(i));
            const Point first = state.batch.front();
            co_yield {first.x, first.y, flag_cut};
            for (; i < end; ++i)
                plot_run_line(state, std::get<geom::Line>(segments[i]), successor(i));
            state.thinner.start(state.batch);
            state.thinner.next(); // the first point, given already
            while (const std::optional<Point> p = state.thinner.next())
                co_yield {p->x, p->y, flag_cut};
            continue;
        }
        out.clear();
        plot_segment(state, segments[i], i > 0 ? &segments[i - 1] : nullptr, successor(i), out);
        for (const PlotPoint& p : out)
            co_yield p;
        ++i;
    }
}

Generator<PlotPoint> CurvePlotter::plot_path(geom::Segment segment, double angle, double close) {
    return plot_path(geom::Path({std::move(segment)}), angle, close);
}

LinePoints CurvePlotter::plot_line(double x0, double y0, double x1, double y1, bool compensate,
                                   double angle_compensate) {
    LinePoints line;
    line.points[0] =
        compensate ? expand_line({{x0, y0}, {x1, y1}}, angle_compensate, true) : cut({x0, y0});
    line.count = 1;
    const Point end = cut({x1, y1});
    if (end != line.points[0])
        line.points[line.count++] = end;
    return line;
}

int CurvePlotter::get_cross_angle(const HalvornLine& l1, const HalvornLine& l2) {
    if (get_distance(l1.p1, l1.p2) < shortest_compensated_side ||
        get_distance(l2.p1, l2.p2) < shortest_compensated_side)
        return no_corner;
    // Both directions point away from the corner, so the angle between them is the corner's
    // own: folded over a full turn it does not depend on how the corner is turned.
    const double d = std::fmod(std::abs(direction_degrees(l1) - direction_degrees(l2)), 360.0);
    if (!std::isfinite(d))
        return no_corner;
    return static_cast<int>(std::min(d, 360.0 - d));
}

bool CurvePlotter::is_sharp_corner(const HalvornLine& l1, const HalvornLine& l2) {
    // get_cross_angle cuts each direction to whole degrees, so it is within 2 degrees of the
    // true angle between the sides: a true angle below 85 or above 95 degrees settles the
    // answer, and so does a side clearly shorter or longer than the shortest compensated one.
    // Anything closer, or not finite (the products overflow or are NaN), is measured exactly.
    constexpr double cos_85_squared = 0.0075961234938959; // cos(85 degrees)^2, rounded down
    constexpr double shortest_squared = shortest_compensated_side * shortest_compensated_side;
    const Point a = l1.p1 - l1.p2;
    const Point b = l2.p1 - l2.p2;
    const double aa = a.x * a.x + a.y * a.y;
    const double bb = b.x * b.x + b.y * b.y;
    const double ab = a.x * b.x + a.y * b.y;
    const bool clearly_long =
        aa > shortest_squared * (1 + 1e-9) && bb > shortest_squared * (1 + 1e-9);
    const bool clearly_short =
        aa < shortest_squared * (1 - 1e-9) || bb < shortest_squared * (1 - 1e-9);
    if (clearly_short && std::isfinite(aa) && std::isfinite(bb))
        return false;
    if (clearly_long && std::isfinite(aa * bb) && std::isfinite(ab * ab) &&
        ab * ab > cos_85_squared * (aa * bb))
        return ab > 0;
    return is_sharp(get_cross_angle(l1, l2));
}

std::optional<HalvornLine> CurvePlotter::get_seg_tangent(const geom::Segment& segment) {
    if (const auto* line = std::get_if<geom::Line>(&segment))
        return HalvornLine{line->end, line->start};
    if (const auto* close = std::get_if<geom::Close>(&segment))
        return HalvornLine{close->end, close->start};
    if (const auto* quad = std::get_if<geom::QuadraticBezier>(&segment))
        return HalvornLine{quad->control, quad->start};
    if (const auto* cubic = std::get_if<geom::CubicBezier>(&segment))
        return HalvornLine{cubic->control1, cubic->start};
    if (const auto* arc = std::get_if<geom::Arc>(&segment)) {
        // The same slicing plot_arc cuts with: the first slice's first control point.
        std::optional<HalvornLine> tangent;
        arc->for_each_cubic(
            [&](const geom::CubicBezier& c) {
                if (!tangent)
                    tangent = HalvornLine{c.control1, arc->start()};
            },
            arc_slice);
        return tangent;
    }
    return std::nullopt;
}

HalvornPoint CurvePlotter::expand_line(const HalvornLine& line, double d, bool from_start) {
    return expand_by(line, get_distance(line.p1, line.p2), d, from_start);
}

} // namespace vantrel::planning
