/*
 * Checks that paths drawn through WxCanvas on the toolkit's cairo context land within two levels
 * of the toolkit's own fills and strokes, and that a second frame drawn from the slot's kept path
 * matches the first exactly. Also checks that stroke_thin, on random small paths, puts about the
 * same ink in about the same places as cairo's stroke. Finally checks that wide pens, stretched
 * views, clipped pictures and other operators are refused.
 */
#include "gui/wx/cairo_drawing.h"
#include "gui/wx/wx_canvas.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <wx/image.h>

namespace vantrel::gui {
namespace {

using geom::Point;

struct PathCase {
    const char* label;
    std::function<geom::Path()> make;
};

class NativePaths : public ::testing::TestWithParam<PathCase> {};

// Draws on a white picture under a scaled, turned view, on a context of the toolkit's own.
wxImage drawn(const std::function<void(wxGraphicsContext&)>& draw) {
    wxImage picture(80, 60, false);
    picture.SetRGB(wxRect(0, 0, 80, 60), 255, 255, 255);
    {
        // The inner block ends the context before the picture is returned, so what it drew is in
        // the picture.
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(picture));
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        gc->Translate(5, 3);
        gc->Scale(2.5, 2.5);
        gc->Rotate(0.1);
        draw(*gc);
    }
    return picture;
}

// The largest difference of one channel between two pictures of the same size.
int largest_difference(const wxImage& a, const wxImage& b) {
    int largest = 0;
    // Three bytes per pixel: the pictures are made without alpha, at drawn's size of 80 by 60.
    for (int i = 0; i < 80 * 60 * 3; ++i)
        largest = std::max(largest, std::abs(int(a.GetData()[i]) - int(b.GetData()[i])));
    return largest;
}

TEST_P(NativePaths, DrawTheToolkitsPixels) {
    const geom::Path path = GetParam().make();
    const auto fill = geom::Color::from_rgb(40, 160, 220);
    const auto pen = geom::Color::from_argb(0xc0c02010);
    const wxImage toolkit = drawn([&](wxGraphicsContext& gc) {
        gc.SetBrush(gc.CreateBrush(wxBrush(to_wx_colour(fill))));
        gc.FillPath(make_path(gc, path), wxWINDING_RULE);
        gc.SetPen(gc.CreatePen(
            wxGraphicsPenInfo(to_wx_colour(pen)).Width(1.3).Cap(wxCAP_BUTT).Join(wxJOIN_MITER)));
        gc.StrokePath(make_path(gc, path));
    });
    // One slot serves both frames: the first fills it, and the second draws from what it kept.
    CacheSlot slot;
    const auto through_canvas = [&](wxGraphicsContext& gc) {
        // A failing ASSERT returns only from this lambda, so the comparisons below still run on
        // whatever was drawn.
        ASSERT_NE(native_cairo(gc), nullptr);
        WxCanvas canvas(&gc);
        canvas.set_brush(fill);
        canvas.fill_path(path, slot);
        canvas.set_pen(pen, 1.3);
        canvas.stroke_path(path, slot);
    };
    // The toolkit rounds its path to 1/256 of a unit before the view's transform, cairo here
    // after it: the smoothed edges may differ by a level or two, nothing more.
    const wxImage first = drawn(through_canvas);
    EXPECT_LE(largest_difference(toolkit, first), 2);
    ASSERT_TRUE(slot);
    // The second frame draws the path the slot kept, to the same pixels.
    EXPECT_EQ(largest_difference(first, drawn(through_canvas)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, NativePaths,
    ::testing::Values(
        PathCase{"LineAndCubic",
                 [] {
                     geom::Path p;
                     p.move_to({2, 2}).line_to({20, 4}).cubic_to({28, 10}, {4, 18}, {24, 20});
                     return p;
                 }},
        PathCase{"Quadratic",
                 [] {
                     geom::Path p;
                     p.move_to({3, 18}).quad_to({14, -6}, {26, 18}).close();
                     return p;
                 }},
        PathCase{"ArcsAndTwoSubpaths",
                 [] {
                     geom::Path p;
                     p.move_to({4, 10}).arc_to(6, 4, 30, true, false, {16, 10}).close();
                     p.move_to({18, 4}).line_to({27, 4}).line_to({27, 14}).close();
                     return p;
                 }}),
    [](const auto& info) { return std::string(info.param.label); });

// Small paths of lines and curves, some closed, stroked on white: by cairo, or painted straight.
cairo_surface_t* stroked(double width, const geom::Color& pen, const cairo_matrix_t& view,
                         bool thin) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 150);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_matrix(cr, &view);
    // Both calls use the same seed and draw the same numbers in the same order, so the painted and
    // cairo-stroked pictures hold the same paths.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> start(0, 140), offset(0, 12);
    // Rows are taken after the view is set and before any drawing; thin_stroke_rows allows a white
    // identity-offset image surface.
    const std::optional<PixelRows> rows = thin_stroke_rows(cr);
    for (int i = 0; i < 400; ++i) {
        const double x = start(rng), y = start(rng);
        geom::Path p;
        p.move_to({x, y}).line_to({x + offset(rng), y + offset(rng)});
        p.cubic_to({x + offset(rng), y}, {x, y + offset(rng)}, {x + offset(rng), y + offset(rng)});
        if (i % 3 == 0)
            p.close();
        if (thin) {
            // The path is copied in the view's user space and mapped back to pixels by stroke_thin
            // with the same view, at cr's own tolerance.
            EXPECT_TRUE(rows && stroke_thin(*rows, cairo_path_of(cr, p, nullptr)->path, view, pen,
                                            width, cairo_get_tolerance(cr)));
        } else {
            set_cairo_path(cr, p);
            cairo_stroke_with(cr, pen, width);
        }
    }
    // Destroying the context and flushing the surface finishes the drawing before the pixels are
    // read.
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

// The ink of a picture on white: how far each pixel's channels are from white, summed.
double ink(cairo_surface_t* surface) {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    double sum = 0;
    // Every fourth byte (x % 4 == 3) is skipped as the alpha channel.
    for (int y = 0; y < cairo_image_surface_get_height(surface); ++y)
        for (int x = 0; x < cairo_image_surface_get_width(surface) * 4; ++x)
            if (x % 4 != 3)
                sum += (255 - data[y * stride + x]) / 255.0;
    return sum;
}

struct ThinCase {
    const char* label;
    double width;
    geom::Color pen;
    cairo_matrix_t view;
};

class ThinStrokes : public ::testing::TestWithParam<ThinCase> {};

// The same ink in the same places as cairo's strokes: only the tips of sharp corners, which
// cairo mitres, differ by a pixel or so.
TEST_P(ThinStrokes, PaintWhatCairoStrokes) {
    const ThinCase& c = GetParam();
    cairo_surface_t* by_cairo = stroked(c.width, c.pen, c.view, false);
    cairo_surface_t* painted = stroked(c.width, c.pen, c.view, true);
    EXPECT_NEAR(ink(painted) / ink(by_cairo), 1.0, 0.05);
    // Blocks of 10 x 10 pixels hold about the same ink.
    const unsigned char* a = cairo_image_surface_get_data(by_cairo);
    const unsigned char* b = cairo_image_surface_get_data(painted);
    const int stride = cairo_image_surface_get_stride(painted);
    int unlike = 0, blocks = 0;
    for (int by = 0; by < 150; by += 10)
        for (int bx = 0; bx < 200; bx += 10) {
            double ink_a = 0, ink_b = 0;
            for (int y = by; y < by + 10; ++y)
                for (int x = bx * 4; x < (bx + 10) * 4; ++x) {
                    ink_a += 255 - a[y * stride + x];
                    ink_b += 255 - b[y * stride + x];
                }
            ++blocks;
            // The added 255 keeps near-empty blocks from failing on tiny differences. For example,
            // inks of 2000 and 2400 differ by 400, under the bound 0.15*2400+255=615.
            unlike += std::abs(ink_a - ink_b) > 0.15 * std::max(ink_a, ink_b) + 255;
        }
    // 20 by 15 blocks make 300, so at most 15 may differ.
    EXPECT_LE(unlike, blocks / 20);
    cairo_surface_destroy(by_cairo);
    cairo_surface_destroy(painted);
}

// Matrices are given in cairo's order xx, yx, xy, yy, x0, y0. The turned one has determinant -1, a
// mirror at scale 1, and is shifted so the paths stay on the picture.
INSTANTIATE_TEST_SUITE_P(
    Pens, ThinStrokes,
    ::testing::Values(
        ThinCase{"HairlineOpaque", 0.4, geom::Color::from_rgb(0, 0, 0), {1, 0, 0, 1, 0, 0}},
        ThinCase{"OnePixelTurnedAndMirrored",
                 0.9,
                 geom::Color::from_rgb(200, 0, 0),
                 {0.8, -0.6, -0.6, -0.8, 40, 150}},
        ThinCase{"WidestTranslucent", 1.4, geom::Color::from_argb(0x900000ff), {1, 0, 0, 1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ThinStrokes, WidePensSkewedViewsAndClippedPicturesAreLeftToCairo) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
    cairo_t* cr = cairo_create(surface);
    geom::Path p;
    p.move_to({5, 5}).line_to({30, 20});
    // The path is made under cr's identity matrix; the matrices passed to stroke_thin alone decide
    // where it lands.
    const auto path = cairo_path_of(cr, p, nullptr);
    const std::optional<PixelRows> rows = thin_stroke_rows(cr);
    ASSERT_TRUE(rows);
    const geom::Color black = geom::Color::from_rgb(0, 0, 0);
    // even has factor 2, so width 0.7 gives 1.4 pixels and 0.8 gives 1.6 pixels. stretched scales
    // 2 along and 1 across, so it is refused at any width.
    const cairo_matrix_t even{2, 0, 0, 2, 0, 0}, stretched{2, 0, 0, 1, 0, 0};
    EXPECT_TRUE(stroke_thin(*rows, path->path, even, black, 0.7, 0.1));
    EXPECT_FALSE(stroke_thin(*rows, path->path, even, black, 0.8, 0.1)); // 1.6 pixels
    EXPECT_FALSE(stroke_thin(*rows, path->path, stretched, black, 0.5, 0.1));
    // A 10 by 10 clip inside the 40 by 40 picture has smaller extents, so no rows are offered.
    cairo_rectangle(cr, 10, 10, 10, 10);
    cairo_clip(cr);
    EXPECT_FALSE(thin_stroke_rows(cr));
    // The clip is reset so that the operator alone accounts for the refusal that follows.
    cairo_reset_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    EXPECT_FALSE(thin_stroke_rows(cr));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

} // namespace
} // namespace vantrel::gui
