#include "planning/nothing_to_cut.h"

#include "kernel/elements/model_lock.h"

#include <fmt/format.h>
#include <unordered_set>

namespace vantrel::planning {
namespace {

using elements::Element;

std::string shapes(std::size_t count) {
    return fmt::format("{} {}", count, count == 1 ? "shape" : "shapes");
}

enum class Outcome { cut, no_segments, beyond_reach };

// What a cut or an engraving makes of the shape: texts are taken out before either, a path of
// moves alone draws nothing, and the plotter refuses each piece sent beyond its reach (one per
// subpath), so a shape is cut while one of its subpaths lies within.
Outcome vector_outcome(const Element& e, const std::optional<PlotReach>& reach) {
    if (e.is_text())
        return Outcome::no_segments;
    geom::Path plotted = e.plot_path();
    plotted.drop_lone_moves();
    if (plotted.empty())
        return Outcome::no_segments;
    if (!reach || !reach_problem(plotted, reach->x, reach->y))
        return Outcome::cut;
    for (const geom::Path& subpath : plotted.subpaths())
        if (!reach_problem(subpath, reach->x, reach->y))
            return Outcome::cut;
    return Outcome::beyond_reach;
}

} // namespace

std::optional<std::string> nothing_to_cut(const std::vector<elements::OperationPtr>& operations,
                                          bool disabled_left_out, std::size_t design_shapes,
                                          const std::optional<PlotReach>& reach) {
    auto lock = elements::lock_model();
    bool any_operation = false, any_taken = false;
    // Distinct shapes: one element may be held by several operations.
    std::unordered_set<const Element*> no_segments, beyond_reach;
    for (const auto& op : operations) {
        if (!op)
            continue;
        any_operation = true;
        if (disabled_left_out && !op->output)
            continue;
        const bool vector = op->operation == "Cut" || op->operation == "Engrave";
        for (const auto& e : op->children) {
            if (!e)
                continue;
            any_taken = true;
            // Pictures and the shapes a raster renders are not judged here: they count as cut.
            const Outcome outcome = vector ? vector_outcome(*e, reach) : Outcome::cut;
            if (outcome == Outcome::cut)
                return std::nullopt;
            (outcome == Outcome::no_segments ? no_segments : beyond_reach).insert(e.get());
        }
    }
    // Nothing is cut: counted only now, so a job that cuts pays for no count of its design.
    std::unordered_set<const Element*> held;
    for (const auto& op : operations)
        if (op)
            for (const auto& e : op->children)
                if (e)
                    held.insert(e.get());
    if ((!any_operation || held.empty()) && design_shapes == 0)
        return "Nothing to cut: the design is empty.";
    if (!any_operation)
        return fmt::format("Nothing to cut: there is no operation to cut the design's {} (`plan "
                           "default` makes one and classifies the design).",
                           shapes(design_shapes));
    if (held.empty())
        return fmt::format("Nothing to cut: no operation holds the design's {} (`plan default` "
                           "classifies the design).",
                           shapes(design_shapes));
    if (!any_taken)
        return fmt::format("Nothing to cut: every operation that holds shapes is disabled ({} "
                           "left out); enable one for output to cut them.",
                           shapes(held.size()));
    const std::string refused =
        reach ? fmt::format("beyond the plotter's reach (plot_reach_factor = {:g} times the bed), "
                            "which it refuses",
                            reach->factor)
              : std::string();
    if (beyond_reach.empty())
        return fmt::format(
            "Nothing to cut: the operations hold {} with no segments (texts are not cut).",
            shapes(no_segments.size()));
    if (no_segments.empty())
        return fmt::format("Nothing to cut: the operations hold {} {}.",
                           shapes(beyond_reach.size()), refused);
    return fmt::format("Nothing to cut: the operations hold {} with no segments (texts are not "
                       "cut) and {} {}.",
                       shapes(no_segments.size()), shapes(beyond_reach.size()), refused);
}

} // namespace vantrel::planning
