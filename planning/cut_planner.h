#pragma once
// Orders the subpaths of a cut: less head travel between them (optimize_travel), inner shapes
// before the shapes enclosing them (optimize_general), or only split and rejoined
// (optimize_cut_inside); measures travel and hatch-fills outlines. Every operation takes
// paths already in scene coordinates (placement applied), leaves them as they are and
// returns one new path.
#include "kernel/elements/element.h"
#include "platform/geom/bbox.h"
#include "platform/geom/matrix.h"
#include "platform/geom/path.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace vantrel::planning {

// A path with its placement, for boxes measured the way elements are placed.
struct PlacedPath {
    const geom::Path* path; // not owned, never null
    geom::Matrix matrix;
};

// Subpath `inner` must come before subpath `outer` (ids, stable across reordering).
struct OrderConstraint {
    std::size_t inner;
    std::size_t outer;
    constexpr bool operator==(const OrderConstraint&) const = default;
};

class CutPlanner {
public:
    CutPlanner() = delete;

    // The untransformed box's four corners mapped through the placement, over all paths;
    // nothing when no path has a box.
    static std::optional<geom::BBox> bounding_box(std::span<const PlacedPath> paths);
    static std::optional<geom::BBox> bounding_box(const geom::Path& path,
                                                  const geom::Matrix& matrix = {});
    // The same rule over elements (their untransformed box through their matrix); elements
    // without a box (texts, empty paths) are skipped.
    static std::optional<geom::BBox> bounding_box(std::span<const elements::ElementPtr> elements);

    // The path elements' geometry with each matrix applied (their "reified" copies), in order;
    // texts, pictures and null entries are left out.
    static std::vector<geom::Path> reified_paths(std::span<const elements::ElementPtr> elements);

    // True when inner lies wholly inside outer (sampled at 101 points, boundary counts as
    // inside); a path is never inside an equal path.
    static bool is_inside(const geom::Path& inner, const geom::Path& outer);

    static geom::Path optimize_cut_inside(std::span<const geom::Path> paths);
    static geom::Path optimize_cut_inside(const geom::Path& path);
    static geom::Path optimize_travel(std::span<const geom::Path> paths);
    static geom::Path optimize_travel(const geom::Path& path);
    static geom::Path optimize_general(std::span<const geom::Path> paths);
    static geom::Path optimize_general(const geom::Path& path);
    // Over the path elements, placement applied (see reified_paths).
    static geom::Path optimize_cut_inside(std::span<const elements::ElementPtr> elements);
    static geom::Path optimize_travel(std::span<const elements::ElementPtr> elements);
    static geom::Path optimize_general(std::span<const elements::ElementPtr> elements);

    // Hatch strokes of every path's closed subpaths (each path filled on its own, its
    // subpaths together under the even-odd rule), distance apart in scene units. Throws
    // ValueError for a distance below one scene unit or not finite.
    static geom::Path eulerian_fill(std::span<const geom::Path> paths, double distance = 16.0);
    static geom::Path eulerian_fill(std::span<const elements::ElementPtr> elements,
                                    double distance = 16.0);

    // Total length of the moves that have a start (a path's first move travels nothing).
    static double length_travel(std::span<const geom::Path> paths);
    static double length_travel(const geom::Path& path);

    // The 2-opt helpers over a list of standalone subpaths, 0 <= j < k <= size.
    static void cross(std::vector<geom::Path>& subpaths, std::size_t j, std::size_t k);
    static double delta_distance(std::span<const geom::Path> subpaths, std::size_t j,
                                 std::size_t k);
    // order: subpath ids by position. True when reversing [j, k) would put an outer subpath
    // before one of its inner ones.
    static bool is_order_constrained(std::span<const std::size_t> order,
                                     std::span<const OrderConstraint> constraints, std::size_t j,
                                     std::size_t k);
};

} // namespace vantrel::planning
