#include "gui/wx/image_canvas.h"
#include "gui/wx/wx_canvas.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <wx/image.h>

namespace vantrel::gui {
namespace {

// Enough small paths, fills and strokes, opaque and translucent, for the picture canvas to
// draw them in bands, with a picture drawn over them halfway that later paths cover again;
// under an even view the thinner pens are painted straight on the picture, the others by cairo.
void draw_scatter(Canvas& canvas, const geom::Matrix& view) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> start(0.0, 300.0), offset(0.0, 12.0);
    image::Image patch(8, 8, image::Mode::rgb);
    patch.writable_pixels().setTo(cv::Scalar(0, 200, 0));
    canvas.concat(view);
    for (int i = 0; i < 6'000; ++i) {
        const double x = start(rng), y = start(rng);
        geom::Path p;
        p.move_to({x, y})
            .line_to({x + offset(rng), y + offset(rng)})
            .cubic_to({x + offset(rng), y}, {x, y + offset(rng)}, {x + offset(rng), y + offset(rng)})
            .close();
        canvas.set_brush(i % 3 == 0 ? std::optional(geom::Color::from_argb(0x8020a0f0))
                                    : std::nullopt);
        canvas.fill_path(p);
        canvas.set_pen(i % 2 ? geom::Color::from_rgb(200, 0, 0) : geom::Color::from_rgb(0, 0, 0),
                       0.5 + (i % 4) * 0.5);
        canvas.stroke_path(p);
        if (i == 3'000) {
            canvas.push();
            canvas.concat(geom::Matrix::translation(100, 100));
            canvas.draw_image(patch, 100, 100);
            canvas.pop();
        }
    }
}

class CairoBatchViews : public ::testing::TestWithParam<geom::Matrix> {};

TEST_P(CairoBatchViews, BandedPictureIsThePictureDrawnInTurn) {
    constexpr int width = 400, height = 340;
    ImageCanvas banded(width, height);
    draw_scatter(banded, GetParam());
    const image::Image in_bands = banded.picture();

    wxImage pixels(width, height, false);
    pixels.SetRGB(wxRect(0, 0, width, height), 255, 255, 255);
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(pixels));
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        gc->SetInterpolationQuality(wxINTERPOLATION_BEST);
        WxCanvas in_turn(gc.get()); // a borrowed context: each path is drawn as it comes
        draw_scatter(in_turn, GetParam());
    }
    const image::Image expected = from_wx_image(pixels);
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differing += in_bands.color_at(x, y) != expected.color_at(x, y);
    EXPECT_EQ(differing, 0);
    // The scatter reaches every band, and the picture halfway is partly covered again.
    EXPECT_NE(in_bands.color_at(150, 125), in_bands.color_at(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Views, CairoBatchViews,
                         ::testing::Values(geom::Matrix::scaling(1.3, 1.1),
                                           geom::Matrix::scaling(1.2, 1.2),
                                           // Turned: the pens still round on the picture, and
                                           // each band's paths found through the turn.
                                           geom::Matrix::rotation(0.5, 150, 150) *
                                               geom::Matrix::scaling(1.1, 1.1)));

} // namespace
} // namespace vantrel::gui
