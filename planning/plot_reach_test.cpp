/*
 * Checks reach_problem against paths on, near and far from a 310 x 210 mm bed at the default
 * factor, including points a matrix makes infinite or NaN, and checks that plot_reach_of gives a
 * reach only once the factor is declared.
 */
#include "kernel/device.h"
#include "planning/plot_reach.h"
#include "platform/geom/matrix.h"
#include "platform/geom/path_data.h"
#include "platform/geom/shapes.h"

#include <gtest/gtest.h>
#include <limits>

namespace vantrel::planning {
namespace {

struct ReachCase {
    const char* name;
    geom::Path path;
    bool refused;
};

// Applies the matrix to a copy, the way the cases below get coordinates of 1e200, infinity or NaN.
geom::Path transformed(geom::Path path, const geom::Matrix& m) {
    path.transform(m);
    return path;
}

class Reach : public ::testing::TestWithParam<ReachCase> {};

// The reach is 100 times a 310 x 210 mm bed, in scene units.
TEST_P(Reach, RefusesWhatIsNotFiniteOrFarOutside) {
    // The reach here is about 1,220,473 by 826,772 scene units.
    const auto problem = reach_problem(GetParam().path, 100 * 310 * 39.3701, 100 * 210 * 39.3701);
    EXPECT_EQ(problem.has_value(), GetParam().refused) << problem.value_or("");
}

const double inf = std::numeric_limits<double>::infinity();

// The flat arc stays near its 10-unit chord and passes, while the large arc of the same radius
// sweeps round the huge circle and is refused; infinity times 1 plus -infinity gives a NaN.
INSTANTIATE_TEST_SUITE_P(
    Rows, Reach,
    ::testing::Values(
        ReachCase{"bed_sized_square", geom::parse_path("M0,0H12000V8000H0Z"), false},
        ReachCase{"outside_the_bed_but_near", geom::parse_path("M-50000,0L500000,300000"), false},
        ReachCase{"circle_of_radius_1e9", geom::circle_path(0, 0, 1e9), true},
        ReachCase{"far_control_point", geom::parse_path("M1000,1000q2147483648 0 3000 5e-324"),
                  true},
        ReachCase{"large_arc_of_a_huge_radius", geom::parse_path("M0,0A1e15,1e15 0 1 1 10,0"),
                  true},
        ReachCase{"flat_arc_of_a_huge_radius", geom::parse_path("M0,0A1e15,1e15 0 0 1 10,0"),
                  false},
        ReachCase{"matrix_1e200", transformed(geom::parse_path("M1,1L2,2"), {1e200, 0, 0, 1, 0, 0}),
                  true},
        ReachCase{"infinite_point", transformed(geom::parse_path("M1,1L2,2"), {inf, 0, 0, 1, 0, 0}),
                  true},
        ReachCase{"not_a_number",
                  transformed(geom::parse_path("M1,1L2,2"), {inf, 0, 0, 1, -inf, 0}), true}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a device that declares the factor refuses by reach; its bed and factor make the reach.
TEST(PlotReachOf, TheFactorTimesTheDevicesBed) {
    Device device;
    // A device that has not declared the factor gets no reach at all.
    EXPECT_FALSE(plot_reach_of(device));
    plot_reach_factor.on(device);
    // The bed height is left unset, and reach->y below expects 210 mm for it.
    settings::bed_width.on(device).set(100);
    auto reach = plot_reach_of(device);
    ASSERT_TRUE(reach);
    EXPECT_DOUBLE_EQ(reach->x, 100 * 100 * 39.3701);
    EXPECT_DOUBLE_EQ(reach->y, 100 * 210 * 39.3701);
    // Setting the attribute directly changes the factor and leaves the bed alone: 2 x 100 mm.
    device.set_attr("plot_reach_factor", Value(2.0));
    EXPECT_DOUBLE_EQ(plot_reach_of(device)->x, 2 * 100 * 39.3701);
    EXPECT_EQ(plot_reach_of(device)->factor, 2.0);
}

} // namespace
} // namespace vantrel::planning
