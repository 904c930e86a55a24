#include "gui/wx/cairo_drawing.h"
#include "gui/wx/wx_canvas.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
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
    CacheSlot slot;
    const auto through_canvas = [&](wxGraphicsContext& gc) {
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

} // namespace
} // namespace vantrel::gui
