/*
 * Checks each answer nothing_to_cut gives against one table of cases, each with the job's
 * operations, the design's shape count, the expected answer and, unless a case says otherwise,
 * disabled operations left out and the reach of a 100-times bed. The cases cover every cause of an
 * empty job, the counts and plurals in the messages, and jobs that do cut and so get no answer.
 * Operations come from a function, so their elements are built only when a case runs.
 */
#include "planning/nothing_to_cut.h"
#include "platform/geom/path_data.h"

#include <functional>
#include <gtest/gtest.h>

namespace vantrel::planning {
namespace {

using elements::Element;
using elements::ElementPtr;
using elements::LaserOperation;
using elements::OperationPtr;

// `kind` is the text nothing_to_cut compares with "Cut" and "Engrave"; any other kind counts as
// cut. `output` false marks the operation disabled, which the job skips while disabled operations
// are left out.
OperationPtr job_operation(const char* kind, std::vector<ElementPtr> children, bool output = true) {
    auto op = LaserOperation::make({{"operation", Value(kind)}});
    op->children = std::move(children);
    op->output = output;
    return op;
}

// A square painted as icons are: a fill, no stroke.
ElementPtr filled_square() {
    // The case a_filled_shape_is_cut expects this shape to be cut, though it has a fill and no
    // stroke.
    auto e = Element::make(geom::parse_path("M1000,1000 H2000 V2000 H1000 Z"));
    e->fill = geom::Color::from_rgb(0, 0, 0);
    return e;
}
// A shape built from the path alone, for paths of moves only or paths placed far away.
ElementPtr bare_path(const char* d) {
    return Element::make(geom::parse_path(d));
}
// Any text counts as a shape with no segments, whatever it says.
ElementPtr label_text() {
    return Element::make(elements::TextPayload{"label"});
}

// 100 times a 310 x 210 mm bed.
const PlotReach bed_reach{100 * 310 * 39.3701, 100 * 210 * 39.3701, 100};

// Most cases set only the first four fields. design_shapes matters only when no operation holds
// anything, for it goes straight into the message.
struct EmptyJobCase {
    const char* name;
    std::function<std::vector<OperationPtr>()> operations;
    std::size_t design_shapes;
    std::optional<std::string> answer;
    bool disabled_left_out = true;
    std::optional<PlotReach> reach = bed_reach;
};

class EmptyJobs : public ::testing::TestWithParam<EmptyJobCase> {};

// c.operations() builds a new set of operations for each run.
TEST_P(EmptyJobs, NameTheirCause) {
    const EmptyJobCase& c = GetParam();
    EXPECT_EQ(nothing_to_cut(c.operations(), c.disabled_left_out, c.design_shapes, c.reach),
              c.answer);
}

// Both points lie at x = 1e9, far past the reach's x of 100 * 310 * 39.3701, about 1.22e6. The
// whole path and its one subpath are then beyond the reach.
const char* beyond_the_bed = "M1e9,0 L1e9,1000";

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyJobs,
    ::testing::Values(
        EmptyJobCase{"a_filled_shape_is_cut",
                     [] { return std::vector{job_operation("Cut", {filled_square()})}; }, 1,
                     std::nullopt},
        EmptyJobCase{"empty_design", [] { return std::vector<OperationPtr>{}; }, 0,
                     "Nothing to cut: the design is empty."},
        EmptyJobCase{"no_operation", [] { return std::vector<OperationPtr>{}; }, 3,
                     "Nothing to cut: there is no operation to cut the design's 3 shapes (`plan "
                     "default` makes one and classifies the design)."},
        EmptyJobCase{"no_operation_holds_a_shape",
                     [] {
                         // Both operations are there but hold nothing, so `held` is empty and the
                         // answer counts design_shapes, giving "1 shape".
                         return std::vector{job_operation("Cut", {}), job_operation("Engrave", {})};
                     },
                     1,
                     "Nothing to cut: no operation holds the design's 1 shape (`plan default` "
                     "classifies the design)."},
        EmptyJobCase{"every_operation_disabled",
                     [] {
                         // The disabled operation holds two shapes and the enabled one holds none,
                         // so nothing is taken. The count still comes from every operation's
                         // children, giving 2.
                         return std::vector{
                             job_operation("Cut", {filled_square(), label_text()}, false),
                             job_operation("Cut", {})};
                     },
                     2,
                     "Nothing to cut: every operation that holds shapes is disabled (2 shapes "
                     "left out); enable one for output to cut them."},
        EmptyJobCase{"disabled_operations_cut_where_the_job_keeps_them",
                     [] { return std::vector{job_operation("Cut", {filled_square()}, false)}; }, 1,
                     std::nullopt, false},
        EmptyJobCase{
            "texts_and_moves_alone_have_no_segments",
            [] {
                // Both shapes have no segments: the text is never cut, and the path of two moves
                // is empty once its lone moves are dropped.
                return std::vector{job_operation("Cut", {label_text(), bare_path("M5,5 M7,7")})};
            },
            2,
            "Nothing to cut: the operations hold 2 shapes with no segments (texts are "
            "not cut)."},
        EmptyJobCase{"a_shape_held_twice_counts_once",
                     [] {
                         // The two operations hold the same element, and the set keyed by its
                         // pointer counts it once.
                         auto label = label_text();
                         return std::vector{job_operation("Cut", {label}),
                                            job_operation("Engrave", {label})};
                     },
                     1,
                     "Nothing to cut: the operations hold 1 shape with no segments (texts are not "
                     "cut)."},
        EmptyJobCase{"every_shape_beyond_the_reach",
                     [] {
                         // These are two elements with equal paths, so they count as 2. The factor
                         // of 100 is printed with {:g}, as "100".
                         return std::vector{job_operation(
                             "Cut", {bare_path(beyond_the_bed), bare_path(beyond_the_bed)})};
                     },
                     2,
                     "Nothing to cut: the operations hold 2 shapes beyond the plotter's reach "
                     "(plot_reach_factor = 100 times the bed), which it refuses."},
        EmptyJobCase{"no_reach_refuses_nothing",
                     [] { return std::vector{job_operation("Cut", {bare_path(beyond_the_bed)})}; },
                     1, std::nullopt, true, std::nullopt},
        EmptyJobCase{"one_subpath_within_the_reach_is_cut",
                     [] {
                         // The whole path fails the reach test, but the loop over its subpaths
                         // finds the second one, from 0,0 to 1000,0, within the reach. The shape
                         // is cut.
                         return std::vector{
                             job_operation("Cut", {bare_path("M1e9,0 L1e9,1000 M0,0 L1000,0")})};
                     },
                     1, std::nullopt},
        EmptyJobCase{
            "both_causes_with_their_counts",
            [] {
                // One shape for each cause gives the message that names both causes with their own
                // counts.
                return std::vector{job_operation("Cut", {label_text(), bare_path(beyond_the_bed)})};
            },
            2,
            "Nothing to cut: the operations hold 1 shape with no segments (texts are not "
            "cut) and 1 shape beyond the plotter's reach (plot_reach_factor = 100 times "
            "the bed), which it refuses."},
        EmptyJobCase{"a_raster_of_shapes_counts_as_cut",
                     [] { return std::vector{job_operation("Raster", {label_text()})}; }, 1,
                     std::nullopt},
        EmptyJobCase{"a_picture_is_cut_by_its_box",
                     [] {
                         // A 4 x 4 grey picture in a Cut operation is expected to count as cut.
                         return std::vector{job_operation(
                             "Cut",
                             {Element::make(elements::ImagePayload{
                                 std::make_shared<image::Image>(4, 4, image::Mode::grey), {}})})};
                     },
                     1, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantrel::planning
