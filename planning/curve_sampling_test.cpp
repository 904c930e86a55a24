#include "planning/curve_sampling.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace vantrel::planning {
namespace {

using geom::CubicBezier;
using geom::Point;

// The pieces of the split join end to start, run from the cut start to the cut end on whole
// numbers, and each one turns in neither x nor y.
TEST(SplitCubicAtTurns, MonotonePiecesOnWholeNumbers) {
    std::mt19937 random(77);
    std::uniform_real_distribution<double> coordinate(-2000, 2000);
    auto pt = [&] { return Point{coordinate(random), coordinate(random)}; };
    for (int round = 0; round < 2000; ++round) {
        const CubicBezier cubic{pt(), pt(), pt(), pt()};
        std::vector<CubicBezier> pieces;
        split_cubic_at_turns(cubic, pieces);
        ASSERT_FALSE(pieces.empty());
        ASSERT_LE(pieces.size(), 5u);
        EXPECT_EQ(pieces.front().start,
                  (Point{std::trunc(cubic.start.x), std::trunc(cubic.start.y)}));
        EXPECT_EQ(pieces.back().end, (Point{std::trunc(cubic.end.x), std::trunc(cubic.end.y)}));
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const CubicBezier& piece = pieces[i];
            if (i > 0) {
                EXPECT_EQ(piece.start, pieces[i - 1].end);
            }
            EXPECT_EQ(piece.end.x, std::round(piece.end.x));
            EXPECT_EQ(piece.end.y, std::round(piece.end.y));
            EXPECT_NE(piece.start, piece.end);
            // Monotone up to rounding: the scaled controls may overshoot by a hair at a turn.
            const double sx = piece.end.x >= piece.start.x ? 1 : -1;
            const double sy = piece.end.y >= piece.start.y ? 1 : -1;
            Point previous = piece.start;
            for (int k = 1; k <= 64; ++k) {
                const Point p = piece.point(k / 64.0);
                EXPECT_GE((p.x - previous.x) * sx, -1e-6) << round << " piece " << i;
                EXPECT_GE((p.y - previous.y) * sy, -1e-6) << round << " piece " << i;
                previous = p;
            }
        }
    }
}

TEST(SplitCubicAtTurns, TurnsInBothAxesAndDegenerateCurves) {
    std::vector<CubicBezier> pieces;
    // An S in x with a y that turns once: x turns twice, y once.
    split_cubic_at_turns({{0, 0}, {1000, 500}, {-1000, 500}, {0, 0.5}}, pieces);
    EXPECT_EQ(pieces.size(), 4u);
    pieces.clear();
    // No turn and both ends in one unit square: cut to whole numbers it goes nowhere.
    split_cubic_at_turns({{3.2, 3.7}, {3.3, 3.6}, {3.4, 3.5}, {3.5, 3.4}}, pieces);
    EXPECT_TRUE(pieces.empty());
}

TEST(CurveSampling, SamplesAboutEveryTwentyUnitsAndSetsTheLastPoint) {
    PlotState state;
    std::vector<PlotPoint> out;
    // A straight quadratic along y = x/2: thinning keeps its two ends only.
    plot_quad_bezier(state, {{0, 0}, {500, 250}, {1000, 500}}, false, out);
    EXPECT_EQ(out, (std::vector<PlotPoint>{{0, 0, 1}, {1000, 500, 1}}));
    EXPECT_EQ(state.last_point, (Point{0, 0}));
    // A vertical one keeps every sample: 0, 20, ..., 120, and then its end, 128, which the
    // steps do not reach.
    out.clear();
    plot_quad_bezier(state, {{0, 0}, {0, 64}, {0, 128}}, false, out);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[1], (PlotPoint{0, 20, 1}));
    EXPECT_EQ(out.back(), (PlotPoint{0, 128, 1}));
    EXPECT_EQ(state.last_point, (Point{0, 120}));
    // Compensated: samples count only once the curve has run more than angle_compensate.
    out.clear();
    state.angle_compensate = 40;
    plot_quad_bezier(state, {{0, 0}, {0, 64}, {0, 128}}, true, out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front(), (PlotPoint{0, 60, 1}));
    // Nothing for a curve of no length.
    out.clear();
    plot_cubic_bezier(state, {{5, 5}, {5, 5}, {5, 5}, {5, 5}}, false, out);
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace vantrel::planning
