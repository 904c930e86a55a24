#include "planning/chunked_tour.h"
#include "planning/cut_planner.h"
#include "planning/inner_first_order.h"
#include "planning/near_two_opt.h"
#include "platform/geom/path_data.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <numbers>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace vantrel::planning {
namespace {

using geom::Line;
using geom::Move;
using geom::Path;
using geom::Point;

Path p(const char* text) {
    return geom::parse_path(text);
}

// Drawn segments of a path with every one turned to run from its smaller end, sorted: the
// same multiset whatever the order and direction of the cut.
std::vector<std::pair<Point, Point>> drawn_lines(const Path& path) {
    std::vector<std::pair<Point, Point>> out;
    for (const geom::Segment& s : path) {
        if (!geom::is_drawn(s))
            continue;
        Point a = *geom::start_point(s), b = geom::end_point(s);
        if (a == b)
            continue;
        if (std::tie(b.x, b.y) < std::tie(a.x, a.y))
            std::swap(a, b);
        out.emplace_back(a, b);
    }
    std::sort(out.begin(), out.end(), [](const auto& l, const auto& r) {
        return std::tie(l.first.x, l.first.y, l.second.x, l.second.y) <
               std::tie(r.first.x, r.first.y, r.second.x, r.second.y);
    });
    return out;
}

TEST(CutPlanner, ThreeStrokesAreEachReversedToZeroTravel) {
    const Path strokes = p("M20,0 L30,0 M10,0 L20,0 M0,0 L10,0");
    EXPECT_EQ(CutPlanner::length_travel(CutPlanner::optimize_cut_inside(strokes)), 40.0);
    const Path optimized = CutPlanner::optimize_travel(strokes);
    const Path expected(std::vector<geom::Segment>{
        Move{std::nullopt, {30, 0}}, Line{{30, 0}, {20, 0}}, Move{Point{20, 0}, {20, 0}},
        Line{{20, 0}, {10, 0}}, Move{Point{10, 0}, {10, 0}}, Line{{10, 0}, {0, 0}}});
    EXPECT_EQ(optimized, expected);
    EXPECT_EQ(CutPlanner::length_travel(optimized), 0.0);
}

const char* const nested_squares = "M0,0 L100,0 L100,100 L0,100 Z M25,25 L75,25 L75,75 L25,75 Z";

TEST(CutPlanner, InnerSquareFirstOnlyWhenContainmentIsAsked) {
    const Path outer_first = p(nested_squares);
    const Path inner_first = p("M25,25 L75,25 L75,75 L25,75 Z M0,0 L100,0 L100,100 L0,100 Z");
    EXPECT_EQ(CutPlanner::optimize_cut_inside(outer_first), outer_first);
    // Closed subpaths start where they end: every reversal changes travel by exactly 0.
    EXPECT_EQ(CutPlanner::optimize_travel(outer_first), outer_first);
    EXPECT_EQ(CutPlanner::optimize_general(outer_first), inner_first);
}

TEST(CutPlanner, SingleAndEmptyInputs) {
    const Path one = p("M5,5 L10,5 L10,10 Z");
    using Operation = Path (*)(const Path&);
    for (const Operation op :
         {Operation{&CutPlanner::optimize_cut_inside}, Operation{&CutPlanner::optimize_travel},
          Operation{&CutPlanner::optimize_general}}) {
        EXPECT_EQ(op(one), one);
        EXPECT_TRUE(op(Path{}).empty());
    }
    const std::vector<Path> none;
    EXPECT_TRUE(CutPlanner::optimize_general(none).empty());
    EXPECT_EQ(CutPlanner::length_travel(one), 0.0);
    EXPECT_FALSE(CutPlanner::is_inside(one, one));
    // Empty paths among others are dropped, not failed on.
    const std::vector<Path> with_empty = {Path{}, one, Path{}};
    EXPECT_EQ(CutPlanner::optimize_travel(with_empty), one);
}

TEST(CutPlanner, IsInsideNeedsEverySample) {
    const Path square = p("M0,0 L100,0 L100,100 L0,100 Z");
    EXPECT_TRUE(CutPlanner::is_inside(p("M25,25 L75,25 L75,75 Z"), square));
    EXPECT_FALSE(CutPlanner::is_inside(square, p("M25,25 L75,25 L75,75 Z")));
    // Box inside, outline not: a C shape around a small square in its mouth.
    const Path c_shape = p("M0,0 L100,0 L100,20 L20,20 L20,80 L100,80 L100,100 L0,100 Z");
    EXPECT_FALSE(CutPlanner::is_inside(p("M40,40 L60,40 L60,60 L40,60 Z"), c_shape));
    EXPECT_TRUE(CutPlanner::is_inside(p("M5,40 L15,40 L15,60 L5,60 Z"), c_shape));
}

TEST(CutPlanner, BoundingBoxMapsTheUntransformedCorners) {
    const Path arc = p("M0,0 A10,10 0 0 1 20,0");
    const geom::Matrix rotate = geom::Matrix::rotation(std::numbers::pi / 2);
    const auto box = CutPlanner::bounding_box(arc, rotate);
    ASSERT_TRUE(box);
    const geom::BBox expected = arc.bbox().corners_transformed(rotate);
    EXPECT_EQ(*box, expected);
    EXPECT_FALSE(CutPlanner::bounding_box(std::span<const PlacedPath>{}));
    const Path square = p("M0,0 L10,0 L10,10 Z");
    const std::array<PlacedPath, 2> two = {PlacedPath{&square, geom::Matrix::translation(100, 0)},
                                           PlacedPath{&square, geom::Matrix::scaling(2, 2)}};
    EXPECT_EQ(*CutPlanner::bounding_box(two), geom::BBox(0, 0, 110, 20));
}

TEST(CutPlanner, ElementsArePlannedWithTheirPlacementApplied) {
    const geom::Matrix placement = geom::Matrix::rotation(0.7) * geom::Matrix::scaling(2.5, 1.5) *
                                   geom::Matrix::translation(40, -10);
    const Path drawn = p("M0,0 L30,0 A15,10 0 0 1 30,20 L0,20 Z");
    auto path = elements::Element::make(drawn);
    path->matrix = placement;
    const auto text = elements::Element::make(elements::TextPayload{});
    const std::vector<elements::ElementPtr> list = {path, text, nullptr};
    const Path planned = CutPlanner::optimize_cut_inside(list);
    EXPECT_EQ(planned, drawn.transformed(placement));
    // The arc is mapped exactly, not flattened: its end lands where the matrix puts (30,20).
    const Point end = placement.apply({30, 20});
    const auto* arc = std::get_if<geom::Arc>(&planned[2]);
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->end().x, end.x, 1e-9);
    EXPECT_NEAR(arc->end().y, end.y, 1e-9);
    EXPECT_EQ(*CutPlanner::bounding_box(list), *path->corners_bbox());
    EXPECT_FALSE(CutPlanner::bounding_box(std::vector<elements::ElementPtr>{text}));
}

// The job's cut step takes its subpaths from the elements by the same rule as the split: a
// moveto alone is no subpath.
TEST(CutPlanner, ElementsLoseTheirLoneMovetosInTheCutOrder) {
    const auto element = elements::Element::make(p("M5,5 M0,0 L10,0 M7,7"));
    element->matrix = geom::Matrix::translation(100, 0);
    const std::vector<elements::ElementPtr> list = {element};
    EXPECT_EQ(CutPlanner::optimize_general(list), p("M100,0 L110,0"));
}

TEST(CutPlanner, ListHelpersAgreeWithTheSpecifiedMeaning) {
    std::vector<Path> subs = {p("M0,0 L10,0"), p("M30,0 L20,0"), p("M40,0 L50,0")};
    // Reversing [1, 2) turns the middle stroke: 10 + 10 of travel become 10 + 10 shorter.
    EXPECT_DOUBLE_EQ(CutPlanner::delta_distance(subs, 1, 2), -20.0);
    CutPlanner::cross(subs, 1, 2);
    EXPECT_EQ(subs[1], p("M20,0 L30,0"));
    std::vector<Path> closed = {p("M0,0 L10,0 L10,10 Z")};
    CutPlanner::cross(closed, 0, 1);
    EXPECT_EQ(closed[0], p("M0,0 L10,10 L10,0 L0,0 Z"));

    const std::vector<std::size_t> order = {2, 0, 1};
    const std::vector<OrderConstraint> inner_before_outer = {{0, 1}};
    EXPECT_TRUE(CutPlanner::is_order_constrained(order, inner_before_outer, 1, 3));
    EXPECT_FALSE(CutPlanner::is_order_constrained(order, inner_before_outer, 0, 2));
    EXPECT_FALSE(CutPlanner::is_order_constrained(order, inner_before_outer, 2, 3));
}

TEST(CutPlanner, RandomStrokesTravelNeverGrowsAndNothingIsLost) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    for (int round = 0; round < 30; ++round) {
        Path strokes;
        const int n = 2 + round * 3;
        for (int i = 0; i < n; ++i) {
            strokes.move_to({coordinate(rng), coordinate(rng)});
            strokes.line_to({coordinate(rng), coordinate(rng)});
            if (i % 3 == 0) {
                strokes.line_to({coordinate(rng), coordinate(rng)});
                strokes.close();
            }
        }
        const Path optimized = CutPlanner::optimize_travel(strokes);
        EXPECT_LE(CutPlanner::length_travel(optimized),
                  CutPlanner::length_travel(CutPlanner::optimize_cut_inside(strokes)))
            << round;
        EXPECT_EQ(drawn_lines(optimized), drawn_lines(strokes)) << round;
    }
}

// The 2-opt over the list of subpaths as plainly written, to hold the planner's permutation
// form to the same result segment for segment.
Path plain_two_opt(const Path& input, double eps) {
    std::vector<Path> subs = input.subpaths();
    bool improved = true;
    while (improved) {
        improved = false;
        for (std::size_t j = 0; j < subs.size(); ++j)
            for (std::size_t k = j + 1; k <= subs.size(); ++k)
                if (CutPlanner::delta_distance(subs, j, k) < -eps) {
                    CutPlanner::cross(subs, j, k);
                    improved = true;
                }
    }
    Path out;
    for (const Path& s : subs)
        out.append(s);
    return out;
}

TEST(CutPlanner, TravelOrderEqualsThePlainListForm) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coordinate(0, 500);
    for (int round = 0; round < 20; ++round) {
        Path input;
        for (int i = 0; i < 5 + round * 2; ++i) {
            input.move_to({coordinate(rng), coordinate(rng)});
            input.line_to({coordinate(rng), coordinate(rng)});
            if (i % 2 == 0) {
                input.quad_to({coordinate(rng), coordinate(rng)},
                              {coordinate(rng), coordinate(rng)});
                input.close();
            }
        }
        // The planner's rounding guard: 1e-9 of the largest coordinate (all below 500 here).
        double scale = 1;
        for (const Path& sub : input.subpaths())
            for (const Point q : {*sub.first_point(), *sub.last_point()})
                scale = std::max({scale, q.x, q.y});
        EXPECT_EQ(CutPlanner::optimize_travel(input), plain_two_opt(input, 1e-9 * scale)) << round;
    }
}

// Larger inputs, where the passes after the first ask the index of subpath ends for the few
// blocks worth trying: sparse ends, ends crowded on a small grid (exact ties, many ends at one
// point), strokes stacked on each other (links of length 0), and every stroke leaving one
// point.
struct LargeTravelCase {
    const char* name;
    int strokes;
    int grid; // ends on a grid of this many points a side; 0 for anywhere
    bool one_start;
};

void PrintTo(const LargeTravelCase& c, std::ostream* os) {
    *os << c.name;
}

class TravelOrderOnLargeInputs : public testing::TestWithParam<LargeTravelCase> {};

TEST_P(TravelOrderOnLargeInputs, EqualsThePlainListForm) {
    const LargeTravelCase& c = GetParam();
    std::mt19937 rng(static_cast<unsigned>(c.strokes + c.grid));
    std::uniform_real_distribution<double> coordinate(0, 2000);
    std::uniform_int_distribution<int> step(0, std::max(c.grid - 1, 0));
    const auto point = [&] {
        if (c.grid > 0)
            return Point{step(rng) * 100.0, step(rng) * 100.0};
        return Point{coordinate(rng), coordinate(rng)};
    };
    Path input;
    for (int i = 0; i < c.strokes; ++i) {
        input.move_to(c.one_start ? Point{1000, 1000} : point());
        input.line_to(point());
    }
    double scale = 1;
    for (const Path& sub : input.subpaths())
        for (const Point q : {*sub.first_point(), *sub.last_point()})
            scale = std::max({scale, q.x, q.y});
    EXPECT_EQ(CutPlanner::optimize_travel(input), plain_two_opt(input, 1e-9 * scale));
}

INSTANTIATE_TEST_SUITE_P(
    CutPlanner, TravelOrderOnLargeInputs,
    testing::Values(LargeTravelCase{"sparse_ends", 400, 0, false},
                    LargeTravelCase{"ends_crowded_on_a_grid", 300, 6, false},
                    LargeTravelCase{"strokes_stacked_between_four_points", 300, 2, false},
                    LargeTravelCase{"all_strokes_leave_one_point", 200, 0, true}),
    [](const testing::TestParamInfo<LargeTravelCase>& info) { return info.param.name; });

// Random squares (some inside others, some sharing outlines) among strokes: nothing is lost,
// no square is cut after one that holds it, and the 2-opt passes never lengthen the greedy
// tour they start from.
TEST(CutPlanner, ContainmentOrderKeepsEveryInnerFirstAndShortensTheGreedyTour) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> corner(0, 400), side(5, 200), coordinate(0, 600);
    for (int round = 0; round < 12; ++round) {
        Path input;
        for (int i = 0; i < 6 + 3 * round; ++i) {
            if (i % 3 == 2) {
                input.move_to({coordinate(rng), coordinate(rng)});
                input.line_to({coordinate(rng), coordinate(rng)});
                continue;
            }
            const double x = corner(rng), y = corner(rng), w = side(rng);
            input.move_to({x, y}).line_to({x + w, y}).line_to({x + w, y + w});
            input.line_to({x, y + w}).close();
            if (i % 5 == 0) // the same outline again, drawn from another corner
                input.move_to({x + w, y + w}).line_to({x, y + w}).line_to({x, y});
            if (i % 5 == 0)
                input.line_to({x + w, y}).close();
        }
        const Path out = CutPlanner::optimize_general(input);
        EXPECT_EQ(drawn_lines(out), drawn_lines(input)) << round;
        const std::vector<Path> subs = out.subpaths();
        // Equal outlines hold each other on their shared edges; either may go first.
        for (std::size_t i = 0; i < subs.size(); ++i)
            for (std::size_t j = i + 1; j < subs.size(); ++j)
                EXPECT_FALSE(subs[i].bbox() != subs[j].bbox() &&
                             CutPlanner::is_inside(subs[j], subs[i]))
                    << round << ": " << geom::write_path_data(subs[j]) << " inside "
                    << geom::write_path_data(subs[i]) << " comes later";
        const std::vector<Path> split = input.subpaths();
        const std::vector<SubpathTour::Step> greedy =
            free_nearest_tour(subpath_ends(split), nesting_order(HeldSubpaths(split)));
        Path greedy_path;
        for (const SubpathTour::Step& step : greedy)
            greedy_path.append(step.reversed ? split[step.id].reversed() : split[step.id]);
        EXPECT_LE(CutPlanner::length_travel(out), CutPlanner::length_travel(greedy_path) + 1e-6)
            << round;
    }
}

// The order the planner gives equals the passes run over the input's own names: squares
// nested in shuffled order, strokes anywhere, and ends crowded on a grid (exact ties, many
// ends at one point), so neighbour lists, inner lists and marks all take part.
TEST(CutPlanner, GeneralOrderEqualsThePassesOverTheInputsNames) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coordinate(0, 2000);
    std::uniform_int_distribution<int> grid(0, 7), depth(1, 3);
    for (const bool crowded : {false, true}) {
        std::vector<Path> parts;
        for (int i = 0; i < 150; ++i) {
            const double x = coordinate(rng), y = coordinate(rng);
            for (int level = depth(rng); level > 0; --level) {
                const double h = 5.0 * level;
                Path square;
                square.move_to({x - h, y - h}).line_to({x + h, y - h}).line_to({x + h, y + h});
                parts.push_back(square.line_to({x - h, y + h}).close());
            }
            const auto end = [&] {
                return crowded ? Point{grid(rng) * 250.0, grid(rng) * 250.0}
                               : Point{coordinate(rng), coordinate(rng)};
            };
            Path stroke;
            stroke.move_to(end()).line_to(end());
            parts.push_back(stroke);
        }
        std::shuffle(parts.begin(), parts.end(), rng);
        const NestingOrder nesting = nesting_order(HeldSubpaths(parts));
        ASSERT_TRUE(nesting.any);
        const std::vector<SubpathEnds> ends = subpath_ends(parts);
        ChunkedTour tour(ends, free_nearest_tour(ends, nesting));
        std::vector<char> outers(parts.size());
        for (std::size_t id = 0; id < parts.size(); ++id)
            outers[id] = nesting.inners_of[id].empty() ? 0 : 1;
        tour.mark(std::move(outers));
        run_near_two_opt(tour, NestingGuard(nesting),
                         EndNeighbours(tour.end_points(), two_opt_neighbours), 5);
        SubpathTour expected(ends);
        expected.arrange(tour.steps());
        EXPECT_EQ(CutPlanner::optimize_general(parts), expected.build(HeldSubpaths(parts)))
            << crowded;
    }
}

// Each end's few nearest with their squared distances, nearest first, the same as a scan
// finds them; renamed, the lists are the same ends under their new names.
TEST(CutPlanner, EndNeighboursAreTheNearestUnderEitherNames) {
    std::mt19937 rng(13);
    std::uniform_int_distribution<int> coordinate(0, 40);
    std::vector<Point> ends(600);
    for (Point& e : ends)
        e = {coordinate(rng) * 25.0, coordinate(rng) * 25.0}; // many ends share a point
    std::vector<std::uint32_t> ids(ends.size() / 2), renamed(ends.size());
    std::iota(ids.begin(), ids.end(), std::uint32_t{0});
    std::shuffle(ids.begin(), ids.end(), rng);
    for (std::uint32_t name = 0; name < ends.size(); ++name)
        renamed[name] = 2 * ids[name >> 1] + (name & 1u);
    const std::size_t count = 10;
    const EndNeighbours plain(ends, count), moved(ends, count, renamed);
    for (std::uint32_t name = 0; name < ends.size(); ++name) {
        std::vector<double> scan;
        for (std::uint32_t other = 0; other < ends.size(); ++other)
            if (other != name)
                scan.push_back(squared_distance(ends[name], ends[other]));
        std::sort(scan.begin(), scan.end());
        scan.resize(count);
        const auto list = plain.of(name);
        const auto squared = plain.squared_distances_of(name);
        ASSERT_EQ(list.size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_NE(list[i], name);
            EXPECT_EQ(squared[i], squared_distance(ends[name], ends[list[i]])) << name;
            EXPECT_EQ(squared[i], scan[i]) << name << " " << i;
            EXPECT_EQ(moved.of(renamed[name])[i], renamed[list[i]]) << name;
            EXPECT_EQ(moved.squared_distances_of(renamed[name])[i], squared[i]) << name;
        }
    }
}

// Only a closed outline holds anything: the same corners left open hold nothing, closed by a
// last line back to the start they do.
TEST(CutPlanner, AnOpenOutlineHoldsNothing) {
    const Path square = p("M40,40 L60,40 L60,60 L40,60 Z");
    EXPECT_FALSE(CutPlanner::is_inside(square, p("M0,0 L100,0 L100,100 L0,100")));
    EXPECT_TRUE(CutPlanner::is_inside(square, p("M0,0 L100,0 L100,100 L0,100 L0,0")));
    const Path open_first = p("M0,0 L100,0 L100,100 L0,100 M40,40 L60,40 L60,60 L40,60 Z");
    // The open outline may run backwards; the square stays after it.
    EXPECT_EQ(CutPlanner::optimize_general(open_first).subpaths().back().first_point()->x, 40);
}

// A contains B contains C: C before B before A whatever the input order.
TEST(CutPlanner, GeneralPutsEveryInnerShapeBeforeItsOuterInAllOrders) {
    const std::array<Path, 3> nest = {p("M0,0 L300,0 L300,300 L0,300 Z"),
                                      p("M50,50 L250,50 L250,250 L50,250 Z"),
                                      p("M100,100 L200,100 L200,200 L100,200 Z")};
    std::array<int, 3> order = {0, 1, 2};
    do {
        Path input;
        for (const int i : order)
            input.append(nest[static_cast<std::size_t>(i)]);
        const std::vector<Path> out = CutPlanner::optimize_general(input).subpaths();
        ASSERT_EQ(out.size(), 3u);
        const auto first_x = [&](std::size_t i) { return out[i].first_point()->x; };
        // Directions may change, the squares' corners say which is which.
        EXPECT_TRUE(first_x(0) >= 100 && first_x(0) <= 200) << order[0] << order[1] << order[2];
        EXPECT_TRUE(first_x(1) >= 50 && first_x(1) <= 250);
        EXPECT_EQ(drawn_lines(CutPlanner::optimize_general(input)), drawn_lines(input));
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(CutPlanner, GeneralStillShortensTravelAmongFreeShapes) {
    // Two nests side by side, listed so that travel zigzags; each inner still comes first.
    const Path input = p("M0,0 L10,0 L10,10 L0,10 Z M1000,0 L1010,0 L1010,10 L1000,10 Z "
                         "M2,2 L8,2 L8,8 L2,8 Z M1002,2 L1008,2 L1008,8 L1002,8 Z");
    const Path out = CutPlanner::optimize_general(input);
    const std::vector<Path> subs = out.subpaths();
    ASSERT_EQ(subs.size(), 4u);
    const auto index_of = [&](double x) {
        for (std::size_t i = 0; i < subs.size(); ++i)
            if (subs[i].first_point()->x == x)
                return i;
        return subs.size();
    };
    EXPECT_LT(index_of(2), index_of(0));
    EXPECT_LT(index_of(1002), index_of(1000));
    EXPECT_LE(CutPlanner::length_travel(out), CutPlanner::length_travel(input));
}

} // namespace
} // namespace vantrel::planning
