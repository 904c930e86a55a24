/*
 * Tests the raster plotter through its point stream and its queries. Exact goldens cover small
 * grids, and a replay checks every traversal against the pixel model. Further tests cover
 * laziness, lifetime, failures from the filter, the start corner, overscan conversion,
 * construction checks and the edge rules of the run queries. `GridSource` serves a table and
 * counts reads, `plotter_over` builds a plotter over a table with skip pixel 0, `collect` drains a
 * stream and `text` renders it for comparison.
 */
#include "planning/raster_plotter.h"
#include "planning/raster_plotter_pixels.h"
#include "platform/image/image.h"

#include <atomic>
#include <cmath>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace vantrel::planning {
namespace {

using Rows = std::vector<std::vector<int>>;
using Stream = std::vector<RasterPoint>;

// Pixels from a table of rows, counting every pixel read.
class GridSource : public PixelSource {
public:
    explicit GridSource(Rows rows)
        : rows_(std::move(rows)) {}
    int width() const override { return rows_.empty() ? 0 : static_cast<int>(rows_[0].size()); }
    int height() const override { return static_cast<int>(rows_.size()); }
    std::int32_t pixel(int x, int y) const override {
        ++reads;
        return rows_.at(y).at(x);
    }
    // `GridSource` overrides neither `read_row` nor `read_column`, so the default versions read
    // through `pixel`, and every pixel the plotter reads is counted here.
    mutable std::atomic<long> reads = 0;

private:
    Rows rows_;
};

// No filter is given, so each value in the stream is the table's integer as a double, and 0 is the
// skip pixel.
std::shared_ptr<RasterPlotter> plotter_over(const Rows& rows, int traversal = 0,
                                            const Overscan& overscan = 0.0, int step = 1,
                                            double offset_x = 0, double offset_y = 0) {
    auto source = std::make_shared<GridSource>(rows);
    return std::make_shared<RasterPlotter>(source, source->width(), source->height(), traversal,
                                           0.0, overscan, offset_x, offset_y, step);
}

Stream collect(Generator<RasterPoint> generator) {
    Stream points;
    for (const RasterPoint& p : generator)
        points.push_back(p);
    return points;
}

// fmt prints a double without a needless fraction, so a value of 1.0 renders as "(x,y,1)" and
// matches the goldens.
std::string text(const Stream& points) {
    std::string out;
    for (const RasterPoint& p : points)
        out += fmt::format("({},{},{})", p.x, p.y, p.value);
    return out;
}

// The stream's goldens. Each line's sweep runs one step past its last worked pixel: moving
// right from u to u + 1 works pixel u, moving left from u to u - 1 works pixel u, so a sweep
// that stopped on the last worked pixel would never work it.
struct GoldenCase {
    const char* name;
    Rows rows;
    double overscan;
    const char* expected;
};

class RasterGolden : public testing::TestWithParam<GoldenCase> {};

// Traversal 0, step 1 and zero offsets make every point a pixel position, so the goldens read
// directly in pixels.
TEST_P(RasterGolden, StreamIsExact) {
    const GoldenCase& c = GetParam();
    EXPECT_EQ(text(collect(plotter_over(c.rows, 0, c.overscan)->plot())), c.expected);
}

// In two_lines_with_overscan the last worked pixel of row 0 is 3, so the sweep ends at 4, and
// overscan 2 carries it to 6. The left sweep then passes 6 and 5, works pixel 4 (outside, read as
// 0) with 0, and works 3 to 1 with value 1. The golden ends that run in two moves, to 0 and then
// to -1.
INSTANTIATE_TEST_SUITE_P(
    Streams, RasterGolden,
    testing::Values(
        // The single line's last pixel, 3, is worked by the move from 3 to 4.
        GoldenCase{"one_line_run_then_gap", {{1, 1, 0, 1}}, 0, "(0,0,0)(2,0,1)(3,0,0)(4,0,1)"},
        // Past the right edge the pixel reads 0; the second line ends at -1 to work pixel 0.
        GoldenCase{"two_lines_with_overscan",
                   {{1, 1, 0, 1}, {1, 1, 1, 1}},
                   2,
                   "(0,0,0)(2,0,1)(3,0,0)(4,0,1)(6,0,0)(6,1,0)(4,1,0)(3,1,0)(0,1,1)(-1,1,1)"},
        // The empty third row is jumped over; the new line starts where the old one ended.
        GoldenCase{"empty_line_jumped",
                   {{0, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}},
                   0,
                   "(1,1,0)(3,1,1)(3,3,0)(0,3,0)(-1,3,1)"},
        // Without overscan a three-pixel run is three steps in each direction.
        GoldenCase{"runs_both_ways_without_overscan",
                   {{0, 1, 1, 1, 0}, {0, 1, 1, 1, 0}},
                   0,
                   "(1,0,0)(4,0,1)(4,1,0)(3,1,0)(0,1,1)"},
        GoldenCase{"single_pixel", {{5}}, 0, "(0,0,0)(1,0,5)"},
        GoldenCase{"values_kept_per_run", {{2, 2, 7}}, 0, "(0,0,0)(2,0,2)(3,0,7)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Replays a stream by the pixel model above and checks that each worked pixel is worked
// exactly once with its own value, no skip pixel is worked, and every move is along an axis.
void expect_stream_works_every_pixel(const Rows& rows, int traversal, double overscan) {
    // Step 3 and nonzero offsets make the replay also check that every position is the offset plus
    // a whole multiple of the step.
    SCOPED_TRACE(fmt::format("traversal {} overscan {}", traversal, overscan));
    const int step = 3, offset_x = 100, offset_y = -40;
    const auto plotter = plotter_over(rows, traversal, overscan, step, offset_x, offset_y);
    const Stream points = collect(plotter->plot());
    const bool vertical = traversal & Y_AXIS;
    const int width = static_cast<int>(rows[0].size()), height = static_cast<int>(rows.size());
    std::map<std::pair<int, int>, int> worked;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const RasterPoint &from = points[i - 1], &to = points[i];
        // After the offset is taken off, positions left of or above the image are negative, but an
        // exact multiple still leaves remainder 0, and the division below is exact.
        ASSERT_EQ((to.x - offset_x) % step, 0);
        ASSERT_EQ((to.y - offset_y) % step, 0);
        const int x0 = (from.x - offset_x) / step, y0 = (from.y - offset_y) / step;
        const int x1 = (to.x - offset_x) / step, y1 = (to.y - offset_y) / step;
        ASSERT_TRUE(x0 == x1 || y0 == y1) << text({from, to});
        // A move that changes the line index must carry 0; only moves along a line work pixels.
        const bool along_line = vertical ? x0 == x1 : y0 == y1;
        if (!along_line) {
            EXPECT_EQ(to.value, 0.0) << "a move across lines works nothing";
            continue;
        }
        // This follows the pixel model: a move from 3 to 0 works pixels 3, 2 and 1, and a move
        // from 0 to 3 works 0, 1 and 2. The pixel at the end position is never worked.
        int u0 = vertical ? y0 : x0;
        const int u1 = vertical ? y1 : x1, line = vertical ? x0 : y0;
        const int direction = u1 > u0 ? 1 : -1;
        for (; u0 != u1; u0 += direction) {
            const int x = vertical ? line : u0, y = vertical ? u0 : line;
            const bool inside = x >= 0 && y >= 0 && x < width && y < height;
            // Pixels outside the image count as skip pixels, so overscan travel with value 0
            // passes the check below.
            const int pixel = inside ? rows[y][x] : 0;
            // A nonzero move may work only pixels inside the image that hold exactly its value. A
            // zero move may pass only skip pixels.
            if (to.value != 0.0) {
                ASSERT_TRUE(inside) << "worked outside the image at " << x << "," << y;
                EXPECT_EQ(to.value, pixel) << "at " << x << "," << y;
                ++worked[std::pair(x, y)];
            } else {
                EXPECT_EQ(pixel, 0) << "worked pixel passed over with 0 at " << x << "," << y;
            }
        }
    }
    // `operator[]` inserts 0 for a pixel never worked, so every nonzero pixel must be counted
    // exactly once and every zero pixel never.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(worked[std::pair(x, y)], rows[y][x] != 0 ? 1 : 0)
                << "pixel " << x << "," << y;
}

// The fixed seed makes the grids repeatable. Heights follow 1 + (5 x round) mod 6, so rounds 4 and
// 8 have heights 3 and 5 and get an empty row 1 to jump, while round 0 has height 1 and does not.
// Traversals 0 to 15 cover every mix of the Y_AXIS, BOTTOM, RIGHT and UNIDIRECTIONAL bits.
TEST(RasterStream, EveryTraversalWorksEveryPixelOnce) {
    std::mt19937 random(5);
    for (int round = 0; round < 12; ++round) {
        const int width = 1 + round % 7, height = 1 + (round * 5) % 6;
        Rows rows(height, std::vector<int>(width));
        for (auto& row : rows)
            for (int& v : row)
                v = random() % 3 == 0 ? 0 : 1 + static_cast<int>(random() % 2);
        if (round % 4 == 0 && height > 2)
            rows[1].assign(width, 0); // an empty line to jump
        for (int traversal = 0; traversal < 16; ++traversal)
            for (double overscan : {0.0, 7.0})
                expect_stream_works_every_pixel(rows, traversal, overscan);
    }
}

// The stream must be identical with and without UNIDIRECTIONAL, for both axes and for a right
// start.
TEST(RasterStream, UnidirectionalGivesTheSameStream) {
    const Rows rows{{0, 1, 1, 0}, {1, 0, 0, 1}, {0, 0, 1, 0}};
    for (int traversal : {X_AXIS, Y_AXIS | BOTTOM, RIGHT})
        EXPECT_EQ(collect(plotter_over(rows, traversal, 4.0)->plot()),
                  collect(plotter_over(rows, traversal | UNIDIRECTIONAL, 4.0)->plot()));
}

TEST(RasterStream, NothingToWork) {
    for (const Rows& rows : {Rows{{0, 0}, {0, 0}}, Rows{}, Rows{{}, {}}}) {
        auto source = std::make_shared<GridSource>(rows);
        const RasterPlotter plotter(source, source->width(), source->height(), 0, 0.0, 0.0, 10.7,
                                    -3.9, 2);
        EXPECT_TRUE(collect(plotter.plot()).empty());
        EXPECT_EQ(plotter.initial_position(), std::nullopt);
        EXPECT_EQ(plotter.initial_position_in_scene(), (std::pair{10, -3}));
    }
}

// Every line of the checkerboard holds worked pixels and every run is one pixel long. Ten points
// must therefore come from reading at most four lines' worth of pixels, far below the 1,000,000
// the whole image holds.
TEST(RasterStream, FirstTenPointsReadOnlyAFewLines) {
    const int size = 1000;
    Rows checkerboard(size, std::vector<int>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            checkerboard[y][x] = (x + y) % 2;
    auto source = std::make_shared<GridSource>(checkerboard);
    const RasterPlotter plotter(source, size, size);
    Generator<RasterPoint> points = plotter.plot();
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(points.next().has_value());
    EXPECT_LE(source->reads.load(), 4 * size);
}

// `held` shares ownership of the shared plotter. `copied` comes from a plotter that no shared_ptr
// holds, so the stream keeps its own copy. Both must still play in full after the scope ends.
TEST(RasterStream, OutlivesItsPlotterAndSource) {
    Generator<RasterPoint> held, copied;
    {
        auto plotter = plotter_over({{1, 0, 1}});
        held = plotter->plot();
        const RasterPlotter plain = *plotter; // not owned by a shared_ptr: the stream copies it
        copied = plain.plot();
    }
    // Row {1, 0, 1}: pixel 0 is worked by 0 to 1, the gap by 1 to 2 with 0, and pixel 2 by 2 to 3.
    EXPECT_EQ(text(collect(std::move(held))), "(0,0,0)(1,0,1)(2,0,0)(3,0,1)");
    EXPECT_EQ(text(collect(std::move(copied))), "(0,0,0)(1,0,1)(2,0,0)(3,0,1)");
}

// The filter throws on raw 2, which appears only in row 1. `plot()` is called outside the throw
// check, so the test expects the failure while points are drawn, from `next`.
TEST(RasterStream, FailureOfTheFilterComesOutOfNext) {
    auto source = std::make_shared<GridSource>(Rows{{1, 1}, {2, 2}});
    const RasterPlotter plotter(source, 2, 2, 0, 0.0, 0.0, 0, 0, 1, [](std::int32_t raw) {
        if (raw == 2)
            throw std::runtime_error("bad pixel");
        return 1.0;
    });
    Generator<RasterPoint> points = plotter.plot();
    EXPECT_THROW(
        {
            while (points.next()) {
            }
        },
        std::runtime_error);
}

struct CornerCase {
    const char* name;
    int traversal;
    std::pair<int, int> first;
    // Compared only by sign, +1 or -1.
    int second_direction; // sign of the first move along the line
};

class RasterCorners : public testing::TestWithParam<CornerCase> {};

TEST_P(RasterCorners, StartAndDirection) {
    const CornerCase& c = GetParam();
    const Rows rows{{0, 1, 1}, {1, 0, 0}, {1, 1, 0}};
    // Step 2 and offset (10, 20) put the first point at (10 + 2x, 20 + 2y) for the first pixel (x,
    // y).
    const auto plotter = plotter_over(rows, c.traversal, 0.0, 2, 10, 20);
    EXPECT_EQ(plotter->initial_position(), c.first);
    const bool vertical = c.traversal & Y_AXIS;
    EXPECT_EQ(plotter->initial_direction(),
              (InitialDirection{(c.traversal & RIGHT) != 0, (c.traversal & BOTTOM) != 0, !vertical,
                                vertical}));
    const Stream points = collect(plotter->plot());
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points[0], (RasterPoint{10 + 2 * c.first.first, 20 + 2 * c.first.second, 0.0}));
    EXPECT_EQ(plotter->initial_position_in_scene(), (std::pair{points[0].x, points[0].y}));
    const int along = vertical ? points[1].y - points[0].y : points[1].x - points[0].x;
    EXPECT_EQ(along > 0 ? 1 : -1, c.second_direction);
}

// Along x, row 0 is {0,1,1}, so its leftmost worked pixel is (1,0) and its rightmost is (2,0).
// Along y with RIGHT, column 2 is {1,0,0}, so (2,0) is both its top and its bottom extreme. That
// start then sweeps down when starting from the top and up when starting from the bottom.
INSTANTIATE_TEST_SUITE_P(
    FourCornersBothAxes, RasterCorners,
    testing::Values(CornerCase{"x_top_left", X_AXIS | TOP | LEFT, {1, 0}, 1},
                    CornerCase{"x_top_right", X_AXIS | RIGHT, {2, 0}, -1},
                    CornerCase{"x_bottom_left", X_AXIS | BOTTOM, {0, 2}, 1},
                    CornerCase{"x_bottom_right", X_AXIS | BOTTOM | RIGHT, {1, 2}, -1},
                    CornerCase{"y_top_left", Y_AXIS, {0, 1}, 1},
                    CornerCase{"y_top_right", Y_AXIS | RIGHT, {2, 0}, 1},
                    CornerCase{"y_bottom_left", Y_AXIS | BOTTOM, {0, 2}, -1},
                    CornerCase{"y_bottom_right", Y_AXIS | BOTTOM | RIGHT, {2, 0}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// 10% of the 200-pixel width is 20, and step 2 gives 10 pixels. 25 scene units / step 2 = 12.5,
// rounded to even gives 12; 17.5 gives 18.
TEST(RasterOverscan, NumbersAndPercentagesBecomePixels) {
    const Rows wide(1, std::vector<int>(200, 1));
    EXPECT_EQ(plotter_over(wide, 0, std::string("10%"), 2)->overscan(), 10);
    EXPECT_EQ(plotter_over(wide, 0, 25.0, 2)->overscan(), 12); // 12.5: halves go to even
    EXPECT_EQ(plotter_over(wide, 0, 35.0, 2)->overscan(), 18);
    EXPECT_EQ(plotter_over(wide, 0, std::string("2.5%"), 1)->overscan(), 5);
    // Less than none would end sweeps short of their last pixels.
    EXPECT_EQ(plotter_over(wide, 0, -10.0, 1)->overscan(), 0);
    // Lines along y take the percentage of the height.
    EXPECT_EQ(plotter_over(wide, Y_AXIS, std::string("100%"), 1)->overscan(), 1);
    // Each of these has a missing or doubled percent sign, no number, or stray spaces.
    for (const char* bad : {"10", "abc%", "%", "10%%", "", "1 0%", " 10%"})
        EXPECT_THROW(plotter_over(wide, 0, std::string(bad)), std::invalid_argument) << bad;
}

// In order: width 3 exceeds the source's 2 columns, step 0 is below 1, and the offset is NaN. Step
// 2^30 over 2 pixels reaches 2^31, past the largest int32.
TEST(RasterConstruction, RejectsWhatCannotBeWalked) {
    auto source = std::make_shared<GridSource>(Rows{{1, 1}});
    EXPECT_THROW(RasterPlotter(source, 3, 1), std::invalid_argument);
    EXPECT_THROW(RasterPlotter(source, 2, 1, 0, 0.0, 0.0, 0, 0, 0), std::invalid_argument);
    EXPECT_THROW(RasterPlotter(source, 2, 1, 0, 0.0, 0.0, std::nan(""), 0), std::invalid_argument);
    EXPECT_THROW(RasterPlotter(source, 2, 1, 0, 0.0, 0.0, 0, 0, 1 << 30), std::invalid_argument);
}

TEST(RasterQueries, RunEndsAtAndPastTheEdges) {
    const auto plotter = plotter_over({{0, 3, 3, 0, 5}, {0, 0, 0, 0, 0}});
    EXPECT_EQ(plotter->px(1, 0), 3.0);
    EXPECT_THROW(plotter->px(5, 0), std::out_of_range);
    EXPECT_THROW(plotter->px(0, -1), std::out_of_range);
    const int width = 5, fallback = 99;
    struct Row {
        int x, right, left;
    };
    // Row 0 is {0,3,3,0,5}. Pixels 1 and 2 both hold 3, so the run from 1 ends at 3 going right
    // and at 0 going left. From the last pixel, 4, the run ends one step outside at 5. Right from
    // the right edge or past it gives the fallback, and left from the left edge or before it gives
    // the fallback too. Right from before the image gives -1 or 0, and left from past the image
    // gives 4 or width.
    for (const Row& r :
         {Row{-7, -1, fallback}, Row{-1, 0, fallback}, Row{0, 1, -1}, Row{1, 3, 0}, Row{2, 3, 0},
          Row{3, 4, 2}, Row{4, 5, 3}, Row{width, fallback, 4}, Row{width + 2, fallback, width}}) {
        EXPECT_EQ(plotter->nextcolor_right(r.x, 0, fallback), r.right) << "x " << r.x;
        EXPECT_EQ(plotter->nextcolor_left(r.x, 0, fallback), r.left) << "x " << r.x;
    }
    EXPECT_EQ(plotter->nextcolor_bottom(1, 0, fallback), 1);
    EXPECT_EQ(plotter->nextcolor_top(1, 1, fallback), 0);
    EXPECT_EQ(plotter->leftmost_not_equal(0), 1);
    EXPECT_EQ(plotter->rightmost_not_equal(0), 4);
    EXPECT_EQ(plotter->leftmost_not_equal(1), std::nullopt);
    EXPECT_EQ(plotter->topmost_not_equal(4), 0);
    EXPECT_EQ(plotter->bottommost_not_equal(0), std::nullopt);
    // Row 1 is empty. Stepping up reaches row 0, whose rightmost worked pixel is 4. Stepping down
    // leaves the image, and step 0 looks only at the empty row.
    EXPECT_EQ(plotter->calculate_next_horizontal_pixel(1, -1, true), (std::pair{4, 0}));
    EXPECT_EQ(plotter->calculate_next_horizontal_pixel(1, 1, true), std::nullopt);
    EXPECT_EQ(plotter->calculate_next_horizontal_pixel(1, 0, true), std::nullopt);
    // Column 0 is all 0, so the search moves on to column 1, whose only worked pixel is in row 0.
    EXPECT_EQ(plotter->calculate_next_vertical_pixel(0, 1, true), (std::pair{1, 0}));
}

TEST(ImagePixelsSource, RawPixelsPerModeAndFilters) {
    cv::Mat bits(1, 2, CV_8UC1);
    bits.at<std::uint8_t>(0, 0) = 0;
    bits.at<std::uint8_t>(0, 1) = 255;
    auto one_bit =
        std::make_shared<const image::Image>(image::Image::from_pixels(bits, image::Mode::one_bit));
    auto source = std::make_shared<ImagePixels>(one_bit);
    // Black is full power, white none.
    const RasterPlotter plotter(source, 2, 1, 0, 0.0, 0.0, 0, 0, 1,
                                [](std::int32_t v) { return (255 - v) / 255.0; });
    EXPECT_EQ(plotter.px(0, 0), 1.0);
    EXPECT_EQ(plotter.px(1, 0), 0.0);
    EXPECT_EQ(text(collect(plotter.plot())), "(0,0,0)(1,0,1)");

    auto rgba = std::make_shared<const image::Image>(image::Image::from_pixels(
        cv::Mat(2, 1, CV_8UC4, cv::Scalar(0x12, 0x34, 0x56, 0x78)), image::Mode::rgba));
    const ImagePixels pixels(rgba);
    // The four channel bytes pack with the first channel highest.
    EXPECT_EQ(static_cast<std::uint32_t>(pixels.pixel(0, 1)), 0x12345678u);
    std::int32_t column[2];
    pixels.read_column(0, column);
    EXPECT_EQ(column[1], pixels.pixel(0, 1));
    auto rgb = std::make_shared<const image::Image>(
        image::Image::from_pixels(cv::Mat(1, 1, CV_8UC3, cv::Scalar(1, 2, 3)), image::Mode::rgb));
    EXPECT_EQ(ImagePixels(rgb).pixel(0, 0), 0x010203);
}

} // namespace
} // namespace vantrel::planning
