#include "gui/render/thin_stroke.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace vantrel::gui {
namespace {

using geom::Point;

// A transparent picture the strokes are painted on.
struct Picture {
    static constexpr int width = 120, height = 80;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(width * height, 0);

    PixelRows rows(int first = 0, int end = height) {
        return {pixels.data(), width, width, height, first, end, false};
    }
    // The painted area in pixels: the alpha of every pixel, summed.
    double ink() const {
        double sum = 0;
        for (std::uint32_t p : pixels)
            sum += (p >> 24) / 255.0;
        return sum;
    }
};

struct SegmentCase {
    const char* label;
    Point from, to;
    double width;
};

class ThinStrokeArea : public ::testing::TestWithParam<SegmentCase> {};

// Away from the picture's edges, a straight stroke covers its length times the pen's width,
// whatever its direction and however thin the pen.
TEST_P(ThinStrokeArea, IsTheSegmentsLengthTimesThePen) {
    const SegmentCase& c = GetParam();
    Picture picture;
    ThinStroke stroke;
    stroke.reset(c.width, 0.1);
    stroke.move_to(c.from);
    stroke.line_to(c.to);
    stroke.paint(picture.rows(), 0xff000000u);
    const double length = std::hypot(c.to.x - c.from.x, c.to.y - c.from.y);
    EXPECT_NEAR(picture.ink(), length * c.width, 0.01 * length * c.width + 0.3);
}

INSTANTIATE_TEST_SUITE_P(Directions, ThinStrokeArea,
                         ::testing::Values(SegmentCase{"Level", {10.3, 20.4}, {90.7, 20.4}, 1.0},
                                           SegmentCase{"OnAPixelEdge", {10, 20}, {90, 20}, 1.0},
                                           SegmentCase{"Upright", {50.5, 5.2}, {50.5, 70.9}, 0.87},
                                           SegmentCase{"Diagonal", {10.1, 10.6}, {70.1, 70.6}, 1.0},
                                           SegmentCase{"Shallow", {5.7, 60.2}, {110.2, 31.9}, 1.5},
                                           SegmentCase{"Steep", {30.3, 75.1}, {52.8, 3.3}, 0.3}),
                         [](const auto& info) { return std::string(info.param.label); });

// A flattened curve is many short pieces: cut anywhere, a line covers what it covers whole,
// neither darker where the pieces meet nor with gaps.
TEST(ThinStroke, ALineCutIntoPiecesCoversWhatTheWholeLineCovers) {
    const Point from{10.2, 30.3}, to{80.6, 44.1};
    Picture whole, cut;
    ThinStroke stroke;
    stroke.reset(1.0, 0.1);
    stroke.move_to(from);
    stroke.line_to(to);
    stroke.paint(whole.rows(), 0xff000000u);
    stroke.reset(1.0, 0.1);
    stroke.move_to(from);
    for (double t = 0.013; t < 1; t += 0.0271)
        stroke.line_to({from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)});
    stroke.line_to(to);
    stroke.paint(cut.rows(), 0xff000000u);
    int differing = 0;
    for (std::size_t i = 0; i < whole.pixels.size(); ++i)
        differing += std::abs(int(whole.pixels[i] >> 24) - int(cut.pixels[i] >> 24)) > 2;
    EXPECT_EQ(differing, 0);
    EXPECT_NEAR(cut.ink(), whole.ink(), 0.3);
}

TEST(ThinStroke, RowsPaintedApartAreTheRowsPaintedAtOnce) {
    const auto draw = [](ThinStroke& stroke) {
        stroke.reset(0.9, 0.1);
        stroke.move_to({3.3, 70.2});
        stroke.curve_to({40.1, -20.5}, {90.7, 120.4}, {117.2, 8.8});
        stroke.line_to({20.4, 41.3});
    };
    Picture whole, banded;
    ThinStroke stroke;
    draw(stroke);
    stroke.paint(whole.rows(), 0xc0a01020u);
    for (int top = 0; top < Picture::height; top += 23) {
        draw(stroke);
        stroke.paint(banded.rows(top, std::min(top + 23, Picture::height)), 0xc0a01020u);
    }
    EXPECT_EQ(banded.pixels, whole.pixels);
    EXPECT_GT(whole.ink(), 100);
}

// Pieces far apart make a path whose box is most of the picture, painted from a list of the
// pixels it covers rather than a box of its own: each pixel as the piece alone paints it, the
// corners' pixels once.
TEST(ThinStroke, ALongPathPaintsEachPieceAsThePieceAlonePaintsIt) {
    const auto piece = [](ThinStroke& stroke, int i) {
        const double x = 6.3 + 27.1 * (i % 4), y = 5.7 + 37.2 * (i / 4);
        stroke.move_to({x, y});
        stroke.line_to({x + 14.2, y + 3.1});
        stroke.curve_to({x + 20.5, y + 12.4}, {x + 2.2, y + 25.3}, {x + 9.9, y + 30.1});
        stroke.close();
    };
    Picture whole, pieces;
    ThinStroke stroke;
    stroke.reset(1.3, 0.1);
    for (int i = 0; i < 8; ++i)
        piece(stroke, i);
    stroke.paint(whole.rows(), 0xd0a01020u);
    for (int i = 0; i < 8; ++i) {
        stroke.reset(1.3, 0.1);
        piece(stroke, i);
        stroke.paint(pieces.rows(), 0xd0a01020u);
    }
    EXPECT_EQ(whole.pixels, pieces.pixels);
    EXPECT_GT(whole.ink(), 400);
}

TEST(ThinStroke, PaintsOnlyItsRowsOfThePictureWhereverItsPointsLie) {
    constexpr double huge = 1e300, nan = std::numeric_limits<double>::quiet_NaN();
    Picture picture;
    ThinStroke stroke;
    stroke.reset(1.0, 0.1);
    // A line far past the picture on both sides, a curve through infinity, a point that is
    // no number: only the part of the first line on the rows is painted.
    stroke.move_to({-huge, 30.5});
    stroke.line_to({huge, 30.5});
    stroke.move_to({10, 10});
    stroke.curve_to({std::numeric_limits<double>::infinity(), 0}, {20, 20}, {30, 30});
    stroke.line_to({nan, 40});
    stroke.paint(picture.rows(25, 35), 0xff000000u);
    for (int y = 0; y < Picture::height; ++y)
        for (int x = 0; x < Picture::width; ++x)
            if (y != 30) {
                EXPECT_EQ(picture.pixels[y * Picture::width + x] >> 24, 0u) << x << "," << y;
            }
    EXPECT_NEAR(picture.ink(), Picture::width, 0.5);
}

TEST(ThinStroke, TranslucentPaintOverOpaquePixelsKeepsThemOpaque) {
    Picture picture;
    std::fill(picture.pixels.begin(), picture.pixels.end(), 0xffffffffu);
    ThinStroke stroke;
    stroke.reset(1.2, 0.1);
    stroke.move_to({5.5, 5.5});
    stroke.line_to({100.2, 60.7});
    stroke.line_to({5.5, 60.7});
    stroke.paint(picture.rows(), 0x80400000u); // half-opaque red, premultiplied
    bool painted = false;
    for (std::uint32_t p : picture.pixels) {
        EXPECT_EQ(p >> 24, 0xffu);
        painted = painted || p != 0xffffffffu;
        // Red was added, never more than half of the other channels taken away.
        EXPECT_GE(p & 0xff, 0x7fu);
    }
    EXPECT_TRUE(painted);
}

// Where no multiply and add are fused into one rounding (x86-64 as built), the painter's sums
// round alike on every build: the pixels of many small parts are those it has always painted,
// so a faster way to the same sums shows here if it is not the same to the last bit.
#if (defined(__x86_64__) || defined(_M_X64)) && !defined(__FMA__)
// Small parts all over a picture, some with the picture's rows painted apart, their pixels
// folded into one number (FNV-1a).
std::uint64_t small_parts_print(ThinStroke& stroke, std::vector<std::uint32_t>& pixels, int width,
                                int height) {
    std::uint64_t state = 0x9e3779b97f4a7c15u;
    const auto next = [&state](double range) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return range * static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    for (int i = 0; i < 3000; ++i) {
        const double x = next(width + 20.0) - 10, y = next(height + 20.0) - 10;
        const double width_px = 0.05 + next(1.45), span = i % 5 == 0 ? 40.0 : 14.0;
        const auto near = [&] {
            const double along = next(span);
            return geom::Point(x + along, y + next(span));
        };
        stroke.reset(width_px, 0.1);
        stroke.move_to({x, y});
        stroke.line_to(near());
        const geom::Point c1 = near(), c2 = near(), end = near();
        stroke.curve_to(c1, c2, end);
        if (i % 7 == 0)
            stroke.close();
        const bool opaque = i % 3 == 0;
        const std::uint32_t colour = i % 2 == 0 ? 0xff000000u : 0x80402010u;
        const int band = i % 4 == 0 ? height / 3 : height;
        for (int top = 0; top < height; top += band)
            stroke.paint(
                {pixels.data(), width, width, height, top, std::min(top + band, height), opaque},
                colour);
    }
    std::uint64_t print = 0xcbf29ce484222325u;
    for (const std::uint32_t p : pixels)
        print = (print ^ p) * 0x100000001b3u;
    return print;
}

TEST(ThinStroke, SmallPartsPaintThePixelsTheyAlwaysPainted) {
    Picture picture;
    ThinStroke stroke;
    EXPECT_EQ(small_parts_print(stroke, picture.pixels, Picture::width, Picture::height),
              0x46f9663eaba43728u);
}
#endif

} // namespace
} // namespace vantrel::gui
