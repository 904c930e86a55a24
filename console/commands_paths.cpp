// Path processing on the selection through the cut planner: optimize reorders each path's
// subpaths, embroider hatches its closed shapes. The results already carry the placement, so
// each element's matrix becomes the identity; the element itself (and its colours) stays.
#include "console/console.h"
#include "console/element_support.h"
#include "console/parsers.h"
#include "kernel/base/errors.h"
#include "planning/cut_planner.h"

#include <algorithm>
#include <fmt/format.h>

namespace vantrel::console {
namespace {

using elements::Elemental;
using elements::ElementPtr;
using planning::CutPlanner;

// Keeps only the emphasized elements that are paths, in the order emphasized_elements gives them.
std::vector<ElementPtr> emphasized_paths(const Elemental& store) {
    std::vector<ElementPtr> paths;
    for (const auto& e : emphasized_elements(store))
        if (e->is_path())
            paths.push_back(e);
    return paths;
}

// The new geometry already has the placement in it, so the matrix is reset to identity to keep the
// element from being moved twice; altered() then tells the store it has changed.
void replace_geometry(Elemental& store, const ElementPtr& e, geom::Path geometry) {
    *e->path() = std::move(geometry);
    e->matrix = geom::Matrix::identity();
    store.altered(e);
}

// Measures travel on the reified form of the paths, the same measure taken before and after
// optimizing.
double travel_of(const std::vector<ElementPtr>& paths) {
    return CutPlanner::length_travel(CutPlanner::reified_paths(paths));
}

// Each path replaced by what `planned` makes of its placed geometry.
void replace_each(Elemental& store, const std::vector<ElementPtr>& paths,
                  geom::Path (*planned)(const geom::Path&)) {
    // The deferral object lives on the store for the whole loop, so whatever it holds back for the
    // store runs once when the loop's scope ends instead of once per element.
    const Elemental::BoundsDeferral once(store);
    for (const auto& e : paths)
        replace_geometry(store, e, planned(e->path()->transformed(e->matrix)));
}

void optimize_command(CommandContext& ctx, Arguments args) {
    Elemental* store = store_or_answer(ctx);
    if (!store)
        return;
    // With nothing chosen the warning comes first, and a bare "optimize" still lists the words
    // after it, as the tests expect.
    const bool chosen = store->has_emphasis();
    if (!chosen)
        ctx.out("No selected elements.");
    if (args.empty())
        return ctx.out("Optimizations: cut_inner, travel, cut_travel");
    if (!chosen)
        return;
    const std::string word = ascii_lower(args[0]);
    const auto paths = emphasized_paths(*store);
    using Planned = geom::Path (*)(const geom::Path&);
    if (word == "cut_inner") {
        replace_each(*store, paths, static_cast<Planned>(&CutPlanner::optimize_cut_inside));
    } else if (word == "travel") {
        // Measured before and after the replacement: in the test, three reversed strokes drop from
        // 40 to 0.
        ctx.out(fmt::format("Travel Optimizing: {:f}", travel_of(paths)));
        replace_each(*store, paths, static_cast<Planned>(&CutPlanner::optimize_travel));
        ctx.out(fmt::format("Optimized: {:f}", travel_of(paths)));
    } else if (word == "cut_travel") {
        ctx.out(fmt::format("Cut Travel Initial: {:f}", travel_of(paths)));
        replace_each(*store, paths, static_cast<Planned>(&CutPlanner::optimize_general));
        ctx.out(fmt::format("Cut Travel Optimized: {:f}", travel_of(paths)));
    } else {
        // An unknown word returns before the scene refresh, so nothing is redrawn.
        return ctx.out("Optimization not found.");
    }
    refresh_scene(ctx);
}

// Hatch spacing in units used when no second argument is given.
constexpr double default_hatch_distance = 16.0;

void embroider_command(CommandContext& ctx, Arguments args) {
    Elemental* store = store_or_answer(ctx);
    if (!store)
        return;
    ctx.out("Embroidery Filling");
    std::optional<double> angle;
    if (!args.empty()) {
        angle = parse_angle(args[0]);
        if (!angle)
            return ctx.out(fmt::format("Invalid value: {} is no angle", args[0]));
    }
    // The distance goes through the console's y length parser; a word that is not a number is read
    // as 0 and then refused just below.
    const double distance = args.size() > 1 ? ctx.length_y(args[1]) : default_hatch_distance;
    // Closer rungs than one unit never finish; refused before any element is touched.
    if (!std::isfinite(distance) || distance < 1.0)
        return ctx.out(fmt::format("Invalid value: the hatch distance {} is below one unit",
                                   args.size() > 1 ? args[1] : std::string()));
    // Set inside the loop and reported only after it, so each message appears at most once however
    // many elements hit it.
    bool unfilled = false, too_small = false;
    {
        const Elemental::BoundsDeferral once(*store);
        for (const auto& e : emphasized_paths(*store)) {
            // Rotating the placement by the angle before filling lets the fill lay its rungs in
            // the rotated frame.
            geom::Matrix placed = e->matrix;
            if (angle)
                placed.post(geom::Matrix::rotation(*angle));
            const geom::Path outline = e->path()->transformed(placed);
            // Each outline is filled on its own, passed as a span of one path.
            geom::Path hatch = CutPlanner::eulerian_fill(std::span(&outline, 1), distance);
            // An open path has nothing to fill, and a closed shape lower than the spacing
            // holds no rung; either keeps the geometry it had.
            if (hatch.empty()) {
                const bool closed = std::any_of(outline.begin(), outline.end(), [](const auto& s) {
                    return std::holds_alternative<geom::Close>(s);
                });
                (closed ? too_small : unfilled) = true;
                continue;
            }
            replace_geometry(*store, e, std::move(hatch));
            if (angle) {
                // Rotating the matrix back by the negated angle turns the hatch back over the
                // shape, e.g. 30deg leaves a matrix rotation of -pi/6; modified() reports this
                // second change to the store.
                e->matrix.post(geom::Matrix::rotation(-*angle));
                store->modified(e);
            }
        }
    }
    if (unfilled)
        ctx.out("Paths without a closed shape were left as they were.");
    if (too_small)
        ctx.out("Shapes smaller than the hatch spacing were left as they were.");
    refresh_scene(ctx);
}

} // namespace

// Binds the command words to their handlers in the console's table.
void register_path_commands(CommandTable& table) {
    table.add("optimize", optimize_command);
    table.add("embroider", embroider_command);
}

} // namespace vantrel::console
