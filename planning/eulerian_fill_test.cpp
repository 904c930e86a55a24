/*
 * Tests the hatch fill end to end through CutPlanner and step by step through Graph and
 * GraphWalker. A square gives one zigzag, outlines too low or drawing nothing give nothing, and
 * bad spacings throw. Random stars are checked rung by rung, and a glyph with holes is rasterised
 * to show the holes get no hatch. The star test runs the same steps as Graph::walk (monotone fill,
 * doubling of odd edges, walk, both clippings) one at a time, so it can count rungs between them.
 */
#include "kernel/base/errors.h"
#include "planning/cut_planner.h"
#include "planning/eulerian_fill.h"
#include "planning/graph_walker.h"
#include "planning/hatch_graph.h"
#include "planning/vector_montonizer.h"
#include "platform/geom/path_data.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace vantrel::planning {
namespace {

using geom::Line;
using geom::Move;
using geom::Path;
using geom::Point;

// A closed square sampled every 4 units, so its corners are samples.
std::vector<Point> square_samples(double width, double height) {
    // Fractions from 0 to 1 in steps of 0.01 give 101 points along the closed path.
    const Path square =
        geom::parse_path(fmt::format("M0,0 L{0},0 L{0},{1} L0,{1} Z", width, height));
    std::vector<double> fractions;
    for (int i = 0; i <= 100; ++i)
        fractions.push_back(i / 100.0);
    return square.points_at_fractions(fractions);
}

TEST(EulerianFill, SquareIsOneZigzagStroke) {
    const Path filled =
        CutPlanner::eulerian_fill(std::vector{geom::parse_path("M0,0 L100,0 L100,100 L0,100 Z")});
    // The expected path has rungs every 16 units from y = 16 to y = 96, the first one spacing
    // above the bottom edge; each pair is joined by a short run up one side, alternating right and
    // left.
    EXPECT_EQ(filled, geom::parse_path("M0,16 L100,16 L100,32 L0,32 L0,48 L100,48 L100,64 L0,64 "
                                       "L0,80 L100,80 L100,96 L0,96"));
}

TEST(EulerianFill, OutlineLowerThanTheSpacingGivesNothing) {
    // The first call spaces rungs 16 apart, which is more than the outline's height of 10, so no
    // scanline meets it.
    EXPECT_TRUE(EulerianFill(16).get_fill(square_samples(100, 10)).empty());
    EXPECT_TRUE(
        CutPlanner::eulerian_fill(std::vector{geom::parse_path("M0,0 L100,0 L100,10 L0,10 Z")})
            .empty());
}

TEST(EulerianFill, PathThatDrawsNothingGivesNothing) {
    // Moves alone draw no outline, and an empty list gives no outline at all.
    EXPECT_TRUE(CutPlanner::eulerian_fill(std::vector{geom::parse_path("M0,0 M50,50")}).empty());
    EXPECT_TRUE(CutPlanner::eulerian_fill(std::vector<Path>{}).empty());
}

TEST(EulerianFill, RefusesSpacingsThatNeverEnd) {
    const Path square = geom::parse_path("M0,0 L100,0 L100,100 L0,100 Z");
    // Zero, a negative value and 0.5 fall below min_distance; NaN and infinity are not finite.
    for (const double d : {0.0, -16.0, 0.5, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(CutPlanner::eulerian_fill(std::vector{square}, d), ValueError) << d;
    }
    // The bound is inclusive: a spacing of exactly min_distance is accepted.
    EXPECT_NO_THROW(CutPlanner::eulerian_fill(std::vector{square}, 1.0));
}

// A star with n spikes, radii drawn from [20, 100], centred at the origin.
std::vector<Point> random_star(std::mt19937& rng) {
    // Between 20 and 50 vertices at even angles, each at its own random radius, so the outline is
    // in general not convex and a scanline can cross it more than twice.
    std::uniform_int_distribution<int> vertices(20, 50);
    std::uniform_real_distribution<double> radius(20, 100);
    const int n = vertices(rng);
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        points.push_back(geom::polar({0, 0}, a, radius(rng)));
    }
    // The first point is repeated so the series closes on itself.
    points.push_back(points.front());
    return points;
}

// Every rung (edge along a scanline between two crossings) in the walk, keyed by its node
// pair; and the scanline count of the graph.
std::map<std::size_t, int> rung_counts(const GraphWalker& walker, const Graph& g) {
    // Every rung starts at zero, so a rung the walk never takes shows up with count 0 and fails
    // the check instead of being absent from the map.
    std::map<std::size_t, int> counts;
    for (std::size_t s = 0; s < g.links.size(); ++s)
        if (g.links[s].value == SegmentKind::rung)
            counts[s] = 0;
    for (const WalkEntry& e : walker.walk())
        if (e.kind == WalkEntry::Kind::segment && g.links[e.id].value == SegmentKind::rung)
            ++counts[e.id];
    return counts;
}

TEST(EulerianFill, RandomStarsEveryRungOnceAndEveryStrokeInside) {
    // A fixed seed makes every run test the same 200 stars.
    std::mt19937 rng(20261216);
    constexpr double distance = 16;
    int multi_piece_walks = 0;
    for (int round = 0; round < 200; ++round) {
        const std::vector<Point> star = random_star(rng);
        double min_y = star[0].y, max_y = star[0].y;
        for (const Point p : star) {
            min_y = std::min(min_y, p.y);
            max_y = std::max(max_y, p.y);
        }
        std::vector<Graph> outline(1);
        outline[0].add_shape(star);
        Graph g;
        // Scanlines are counted from min_y, so rungs should lie at min_y plus whole multiples of
        // the spacing, which the stroke check below relies on.
        Graph::monotone_fill(g, outline, min_y, max_y, distance);
        g.double_odd_edge();
        GraphWalker walker(g);
        walker.make_walk();
        for (const auto& [rung, count] : rung_counts(walker, g))
            ASSERT_EQ(count, 1) << "after make_walk, round " << round << " rung " << rung;
        walker.clip_scaffold_ends();
        walker.clip_scaffold_loops();
        // Clipping may only remove outline travel, so the rung counts must not change.
        for (const auto& [rung, count] : rung_counts(walker, g))
            ASSERT_EQ(count, 1) << "after clipping, round " << round << " rung " << rung;
        const auto strokes = walker.strokes();
        multi_piece_walks += strokes.size() > 1;

        VectorMontonizer inside;
        inside.add_cluster(star);
        // Projects p onto each outline edge, with the parameter clamped to the edge's ends, and
        // accepts p when it lies within 1e-6 of any edge.
        const auto on_outline = [&](Point p) {
            for (std::size_t i = 1; i < star.size(); ++i) {
                const Point a = star[i - 1], d = star[i] - a;
                const double t = std::clamp(geom::dot(p - a, d) / d.length_squared(), 0.0, 1.0);
                if (geom::distance(p, a + d * t) < 1e-6)
                    return true;
            }
            return false;
        };
        // A rung lies inside; everything else runs along the outline. A line joining two walk
        // pieces would be neither.
        for (const auto& stroke : strokes) {
            for (std::size_t i = 1; i < stroke.size(); ++i) {
                const Point a = stroke[i - 1], b = stroke[i];
                const Point mid = (a + b) / 2;
                // A segment counts as outline travel when its midpoint lies on the star; otherwise
                // it must be horizontal, at a whole number of spacings above min_y, with its
                // midpoint inside the star.
                bool ok = on_outline(mid);
                if (a.y == b.y && !ok) {
                    const double k = (a.y - min_y) / distance;
                    ASSERT_NEAR(k, std::round(k), 1e-9) << "rung off the scanlines";
                    ok = inside.is_point_inside(mid.x, mid.y);
                }
                ASSERT_TRUE(ok) << "round " << round << ": stroke from (" << a.x << "," << a.y
                                << ") to (" << b.x << "," << b.y << ") leaves the outline";
            }
        }
    }
    // The fixture is only worth its time if some walks fall into several pieces.
    EXPECT_GT(multi_piece_walks, 0);
}

Path glyph_fixture() {
    std::ifstream in(std::string(VANTREL_TESTDATA) + "/glyph_with_holes.svg");
    std::stringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    // Takes the first d attribute: the offset of 4 skips the space, the d, the equals sign and the
    // opening quote, and the path runs up to the next quote.
    const auto at = svg.find(" d=\"");
    EXPECT_NE(at, std::string::npos);
    const auto from = at + 4;
    return geom::parse_path(svg.substr(from, svg.find('"', from) - from));
}

TEST(EulerianFill, GlyphHolesStayEmpty) {
    const Path glyph = glyph_fixture();
    const Path hatch = CutPlanner::eulerian_fill(std::vector{glyph}, 20);
    ASSERT_FALSE(hatch.empty());

    // One pixel per 4 scene units; the holes shrunk by two pixels so rounding at their
    // boundary, where rungs end, does not count.
    constexpr double scale = 0.25;
    // Rounds scene points to the nearest pixel at a quarter scale, so the 260 by 260 rasters cover
    // scene coordinates up to about 1040.
    const auto pixel = [&](Point p) {
        return cv::Point(static_cast<int>(std::lround(p.x * scale)),
                         static_cast<int>(std::lround(p.y * scale)));
    };
    cv::Mat strokes = cv::Mat::zeros(260, 260, CV_8U);
    // Only straight lines are rasterised; other segment kinds in the hatch are skipped.
    for (const geom::Segment& s : hatch)
        if (const auto* line = std::get_if<Line>(&s))
            cv::line(strokes, pixel(line->start), pixel(line->end), 255);
    const std::vector<Path> parts = glyph.subpaths();
    // The first subpath is taken as the outer outline and the other two as holes.
    ASSERT_EQ(parts.size(), 3u);
    cv::Mat holes = cv::Mat::zeros(strokes.size(), CV_8U);
    for (std::size_t h = 1; h < parts.size(); ++h) {
        std::vector<cv::Point> polygon;
        std::vector<double> fractions;
        for (int i = 0; i <= 200; ++i)
            fractions.push_back(i / 200.0);
        for (const Point p : parts[h].points_at_fractions(fractions))
            polygon.push_back(pixel(p));
        cv::fillPoly(holes, std::vector{polygon}, 255);
    }
    // Two erosions with the default 3 x 3 kernel pull each hole's edge in by two pixels.
    cv::erode(holes, holes, cv::Mat(), cv::Point(-1, -1), 2);
    // Guards against a nearly empty hole mask, which would let the overlap check pass without
    // testing anything.
    ASSERT_GT(cv::countNonZero(holes), 1000);
    cv::Mat overlap;
    cv::bitwise_and(strokes, holes, overlap);
    EXPECT_EQ(cv::countNonZero(overlap), 0) << "hatch drawn inside a hole";

    // And the body between the holes and the outline is hatched: rungs on most scanlines.
    int rungs = 0;
    for (const geom::Segment& s : hatch)
        if (const auto* line = std::get_if<Line>(&s); line && line->start.y == line->end.y)
            ++rungs;
    EXPECT_GT(rungs, 50);
}

} // namespace
} // namespace vantrel::planning
