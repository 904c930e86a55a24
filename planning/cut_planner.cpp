/*
 * Plans and measures cuts through static calls. Element overloads apply each element's matrix and
 * then use the path-span overloads, except optimize_general, which reads the elements through
 * PlacedElementSubpaths. Single-path overloads view the path as a one-element span. The three
 * orderings split the input into subpaths first, then build a SubpathTour directly, run 2-opt with
 * no order guard on it, or hand the subpaths to inner_first_order. The last three functions are
 * the 2-opt steps over a plain list of subpaths.
 */
#include "planning/cut_planner.h"

#include "planning/containment.h"
#include "planning/eulerian_fill.h"
#include "planning/inner_first_order.h"
#include "planning/subpath_tour.h"

#include <algorithm>
#include <array>

namespace vantrel::planning {

namespace {

constexpr double fine_length_error = 0.0001;

// The span points at the caller's path, so it is valid only while that path lives.
std::span<const geom::Path> one(const geom::Path& path) {
    return std::span<const geom::Path>(&path, 1);
}

} // namespace

// An empty span, or paths whose boxes add nothing, leave the box empty and give nullopt.
std::optional<geom::BBox> CutPlanner::bounding_box(std::span<const PlacedPath> paths) {
    geom::BBox box;
    for (const PlacedPath& p : paths)
        box.include(p.path->bbox().corners_transformed(p.matrix));
    if (box.empty())
        return std::nullopt;
    return box;
}

std::optional<geom::BBox> CutPlanner::bounding_box(const geom::Path& path,
                                                   const geom::Matrix& matrix) {
    const PlacedPath placed[1] = {{&path, matrix}};
    return bounding_box(placed);
}

// Null elements and elements whose corners_bbox is empty are skipped.
std::optional<geom::BBox> CutPlanner::bounding_box(std::span<const elements::ElementPtr> elements) {
    geom::BBox box;
    for (const elements::ElementPtr& e : elements)
        if (e)
            if (const auto b = e->corners_bbox())
                box.include(*b);
    if (box.empty())
        return std::nullopt;
    return box;
}

std::vector<geom::Path> CutPlanner::reified_paths(std::span<const elements::ElementPtr> elements) {
    std::vector<geom::Path> out;
    for (const elements::ElementPtr& e : elements)
        if (e && e->is_path())
            out.push_back(e->path()->transformed(e->matrix));
    return out;
}

geom::Path CutPlanner::optimize_cut_inside(std::span<const elements::ElementPtr> elements) {
    return optimize_cut_inside(reified_paths(elements));
}

geom::Path CutPlanner::optimize_travel(std::span<const elements::ElementPtr> elements) {
    return optimize_travel(reified_paths(elements));
}

geom::Path CutPlanner::optimize_general(std::span<const elements::ElementPtr> elements) {
    return inner_first_order(PlacedElementSubpaths(elements));
}

geom::Path CutPlanner::eulerian_fill(std::span<const elements::ElementPtr> elements,
                                     double distance) {
    return eulerian_fill(reified_paths(elements), distance);
}

// Copies both paths so that inner is subpath 0 and outer is subpath 1 in the Containment queries.
bool CutPlanner::is_inside(const geom::Path& inner, const geom::Path& outer) {
    const std::array<geom::Path, 2> pair = {inner, outer};
    const HeldSubpaths source(pair);
    Containment containment(source);
    return containment.is_inside(0, 1);
}

geom::Path CutPlanner::optimize_cut_inside(std::span<const geom::Path> paths) {
    return SubpathTour(split_subpaths(paths)).build();
}

geom::Path CutPlanner::optimize_cut_inside(const geom::Path& path) {
    return optimize_cut_inside(one(path));
}

geom::Path CutPlanner::optimize_travel(std::span<const geom::Path> paths) {
    SubpathTour tour(split_subpaths(paths));
    // NoOrderGuard lets any block be reversed, so inner/outer order is not kept here.
    run_two_opt(tour, NoOrderGuard{});
    return tour.build();
}

geom::Path CutPlanner::optimize_travel(const geom::Path& path) {
    return optimize_travel(one(path));
}

geom::Path CutPlanner::optimize_general(std::span<const geom::Path> paths) {
    const std::vector<geom::Path> subpaths = split_subpaths(paths);
    return inner_first_order(HeldSubpaths(subpaths));
}

geom::Path CutPlanner::optimize_general(const geom::Path& path) {
    return optimize_general(one(path));
}

geom::Path CutPlanner::eulerian_fill(std::span<const geom::Path> paths, double distance) {
    const EulerianFill fill(distance);
    geom::Path out;
    for (const geom::Path& path : paths) {
        // One sampled outline per subpath: tracing them as one polygon would add bridging
        // edges that hatch across gaps and fill holes.
        std::vector<std::vector<geom::Point>> outlines;
        for (const geom::Path& sub : path.subpaths()) {
            // Written as !(length > 0) so that zero and NaN lengths are both skipped, and a bare
            // moveto adds no outline.
            if (!(sub.length(fine_length_error) > 0.0))
                continue;
            outlines.push_back(sub.points_at_fractions(hundredth_fractions(), fine_length_error));
        }
        for (const std::vector<geom::Point>& stroke : fill.get_fill(outlines)) {
            // A stroke needs two points to draw a line. Shorter ones are dropped rather than left
            // as lone movetos.
            if (stroke.size() < 2)
                continue;
            out.move_to(stroke.front());
            for (std::size_t i = 1; i < stroke.size(); ++i)
                out.line_to(stroke[i]);
        }
    }
    return out;
}

double CutPlanner::length_travel(std::span<const geom::Path> paths) {
    double total = 0.0;
    for (const geom::Path& path : paths)
        for (const geom::Segment& s : path)
            if (const auto* m = std::get_if<geom::Move>(&s); m && m->start)
                total += travel_distance(*m->start, m->end);
    return total;
}

double CutPlanner::length_travel(const geom::Path& path) {
    return length_travel(one(path));
}

// Making closes explicit first keeps the closing edge when a closed subpath is reversed: M0,0
// L10,0 L10,10 Z becomes M0,0 L10,10 L10,0 L0,0 Z. The block's order is then reversed too.
void CutPlanner::cross(std::vector<geom::Path>& subpaths, std::size_t j, std::size_t k) {
    for (std::size_t i = j; i < k; ++i)
        subpaths[i] = subpaths[i].make_closes_explicit().reversed();
    std::reverse(subpaths.begin() + static_cast<std::ptrdiff_t>(j),
                 subpaths.begin() + static_cast<std::ptrdiff_t>(k));
}

// After reversing [j, k), the block is entered at b0 and left at a1, so only the links into and
// out of the block change. For M0,0 L10,0 | M30,0 L20,0 | M40,0 L50,0 with j=1 and k=2, the link
// out becomes 10 instead of 20 and the link in becomes 10 instead of 20, giving -20. Every subpath
// in the list must have points.
double CutPlanner::delta_distance(std::span<const geom::Path> subpaths, std::size_t j,
                                  std::size_t k) {
    const std::size_t b = k - 1;
    const geom::Point a1 = *subpaths[j].first_point(), b0 = *subpaths[b].last_point();
    double delta = 0.0;
    if (b + 1 < subpaths.size())
        delta += travel_distance(a1, *subpaths[b + 1].first_point()) -
                 travel_distance(b0, *subpaths[b + 1].first_point());
    if (j > 0) {
        const geom::Point a0 = *subpaths[j - 1].last_point();
        delta += travel_distance(a0, b0) - travel_distance(a0, a1);
    }
    return delta;
}

// Reversal flips the relative order of every pair inside the block. So an inner id with its outer
// later in [j, k) would end up after that outer. For order {2,0,1} with constraint {0,1}, range
// [1,3) holds 0 before 1 and gives true.
bool CutPlanner::is_order_constrained(std::span<const std::size_t> order,
                                      std::span<const OrderConstraint> constraints, std::size_t j,
                                      std::size_t k) {
    for (std::size_t q = j; q < k; ++q)
        for (const OrderConstraint& c : constraints)
            if (c.inner == order[q])
                for (std::size_t m = q + 1; m < k; ++m)
                    if (order[m] == c.outer)
                        return true;
    return false;
}

} // namespace vantrel::planning
