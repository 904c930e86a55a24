/*
 * Tests LaserRender against a RecordingCanvas, which lists each drawing call as a string, and
 * tests make_raster and make_thumbnail against real pictures. Helpers build a filled rectangle
 * path, a text anchored at 10,20 and a blank RGB picture. The tests check which kinds each draw
 * mode hides, the matrix chain, pen widths and small-font scaling. They also check colour
 * swizzling, raster sizes and refusals, thumbnail caching, and that text extents are written back
 * only outside make_raster.
 */
#include "gui/render/draw_mode.h"
#include "gui/render/laser_render.h"
#include "gui/render/testing/recording_canvas.h"
#include "kernel/base/errors.h"
#include "platform/geom/path_data.h"
#include "platform/geom/shapes.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

using elements::Element;
using elements::ElementPtr;

// Takes the rectangle by its corners; by default it is filled black with no stroke.
ElementPtr rect_path(double x0, double y0, double x1, double y1,
                     std::optional<geom::Color> fill = geom::Color::from_rgb(0, 0, 0),
                     std::optional<geom::Color> stroke = std::nullopt) {
    auto e = Element::make(geom::rect_path(x0, y0, x1 - x0, y1 - y0));
    e->fill = fill;
    e->stroke = stroke;
    return e;
}

// Every text stands at 10,20, so the anchor shifts in the expected strings can be read off
// directly.
ElementPtr text(const char* words, double size, const char* anchor = "start") {
    elements::TextPayload t;
    t.text = words;
    t.x = 10;
    t.y = 20;
    t.font_size = size;
    t.anchor = anchor;
    return Element::make(std::move(t));
}

// A blank RGB picture with no other payload data.
ElementPtr picture(int w, int h) {
    return Element::make(
        elements::ImagePayload{std::make_shared<const image::Image>(w, h, image::Mode::rgb), {}});
}

TEST(LaserRender, DrawModesHideTheirKind) {
    const std::vector<ElementPtr> all = {rect_path(0, 0, 10, 10), text("hi", 16), picture(4, 3)};
    struct Case {
        std::int64_t flags;
        std::vector<std::string> kinds;
    };
    // Each case lists, in order, the kinds recorded; DRAW_MODE_FILLS removes the rectangle, whose
    // only paint is its fill.
    for (const Case& c :
         {Case{0, {"fill", "text", "image"}}, Case{DRAW_MODE_PATH, {"text", "image"}},
          Case{DRAW_MODE_TEXT, {"fill", "image"}}, Case{DRAW_MODE_IMAGE, {"fill", "text"}},
          Case{DRAW_MODE_FILLS, {"text", "image"}}}) {
        testing::RecordingCanvas canvas;
        LaserRender().render(all, canvas, c.flags);
        ASSERT_EQ(canvas.operations.size(), c.kinds.size()) << c.flags;
        for (std::size_t i = 0; i < c.kinds.size(); ++i)
            EXPECT_EQ(canvas.operations[i].substr(0, c.kinds[i].size()), c.kinds[i]) << c.flags;
    }
}

TEST(LaserRender, PathWithoutStrokeOrFillDrawsNothing) {
    testing::RecordingCanvas canvas;
    // The fill is absent and the stroke is a Color with no value, so neither branch of draw_path
    // draws.
    LaserRender().render(std::vector{rect_path(0, 0, 1, 1, std::nullopt, geom::Color::none())},
                         canvas);
    EXPECT_TRUE(canvas.operations.empty());
}

TEST(LaserRender, PointsGoThroughTheElementMatrix) {
    auto e = rect_path(0, 0, 10, 10, std::nullopt, geom::Color::from_rgb(255, 0, 0));
    e->matrix = geom::Matrix::translation(5, 7);
    testing::RecordingCanvas canvas;
    canvas.concat(geom::Matrix::scaling(2, 2));
    LaserRender().render(std::vector{e}, canvas);
    ASSERT_EQ(canvas.operations.size(), 1u);
    // The 0..10 square moved by 5,7 spans 5..15 and 7..17, and the canvas's doubling gives 10,14
    // to 30,34.
    EXPECT_EQ(canvas.operations[0], "stroke #ff0000 10,14,30,34");
}

TEST(LaserRender, PenWidthNeverUnderOnePixelNorSqrtZoom) {
    // Zoom 9 gives sqrt 3, above the 0.2 width; zoom 0 counts as 1.
    EXPECT_EQ(pen_width(0.2, 9), 3);
    EXPECT_EQ(pen_width(0.2, 1), 1);
    EXPECT_EQ(pen_width(5, 4), 5);
    EXPECT_EQ(pen_width(std::nullopt, 0), 1);
}

TEST(LaserRender, SmallFontsAreScaledAboutTheAnchor) {
    struct Case {
        double size;
        const char* anchor;
        std::string expected;
    };
    // In the cases, size 16 stands its full height above y 20 at 4. Size 0.5 is drawn at 19 with
    // size 1, then halved about 10,20 to 19.5. Sizes 0 and -3 become size 1 unscaled, and the end
    // anchor moves "w", half a unit wide, to 9.5.
    for (const Case& c : {Case{16, "start", "text 'w' at 10,4 size 16 scale 1"},
                          Case{0.5, "start", "text 'w' at 10,19.5 size 1 scale 0.5"},
                          Case{0, "start", "text 'w' at 10,19 size 1 scale 1"},
                          Case{-3, "end", "text 'w' at 9.5,19 size 1 scale 1"}}) {
        testing::RecordingCanvas canvas;
        LaserRender().render(std::vector{text("w", c.size, c.anchor)}, canvas);
        ASSERT_EQ(canvas.operations.size(), 1u);
        EXPECT_EQ(canvas.operations[0], c.expected) << c.size;
    }
}

TEST(Swizzle, SwapsRedAndBlueAndDropsAlpha) {
    // Applying the swizzle twice brings 0x112233 back without its alpha byte.
    EXPECT_EQ(swizzlecolor(std::optional<std::uint32_t>(0xFF112233)), 0x332211u);
    EXPECT_EQ(swizzlecolor(swizzlecolor(std::optional<std::uint32_t>(0xFF112233))), 0x112233u);
    EXPECT_EQ(swizzlecolor(std::optional<std::uint32_t>()), std::nullopt);
    EXPECT_EQ(swizzlecolor(std::optional<geom::Color>(geom::Color::none())), std::nullopt);
}

// One make_raster size case: bounds and step in, expected pixel width and height out.
struct RasterSize {
    const char* label;
    geom::BBox bounds;
    double step;
    int width, height;
};

class MakeRasterSize : public ::testing::TestWithParam<RasterSize> {};

TEST_P(MakeRasterSize, WidensBoundsAndDividesByStep) {
    auto picture =
        LaserRender::make_raster(std::vector<ElementPtr>{}, GetParam().bounds, GetParam().step);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), GetParam().width);
    EXPECT_EQ(picture->height(), GetParam().height);
    EXPECT_EQ(picture->mode(), image::Mode::rgb);
    EXPECT_EQ(picture->color_at(0, 0), (image::PaletteEntry{255, 255, 255, 255}));
}

// A point at 0.2 widens to 0..1, giving one pixel; 10 units at step 0.5 give 20 pixels.
INSTANTIATE_TEST_SUITE_P(
    Sizes, MakeRasterSize,
    ::testing::Values(RasterSize{"PointIsOnePixel", {0.2, 0.2, 0.2, 0.2}, 1, 1, 1},
                      RasterSize{"StepTwo", {10.5, 20.2, 30.1, 25.0}, 2, 10, 2},
                      RasterSize{"FractionalStep", {0, 0, 10, 10}, 0.5, 20, 20}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(MakeRaster, WideElementSpansTheWidthAndLeavesLowerRowsWhite) {
    // The 20x5 rectangle fills rows 0 to 4 from edge to edge, and row 15 stays white.
    auto picture =
        LaserRender::make_raster(std::vector{rect_path(0, 0, 20, 5)}, geom::BBox(0, 0, 20, 20), 1);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->color_at(10, 2).r, 0);
    EXPECT_EQ(picture->color_at(0, 2).r, 0);
    EXPECT_EQ(picture->color_at(19, 2).r, 0);
    EXPECT_EQ(picture->color_at(10, 15).r, 255);
}

TEST(MakeRaster, NoBoundsIsNoPicture) {
    EXPECT_EQ(LaserRender::make_raster(std::vector<ElementPtr>{}, std::nullopt), nullptr);
}

TEST(MakeRaster, HugeOrStepLessRastersAreRefusedWithAnAnswer) {
    // A thousand paths over 10 x 10 inches at 1000 dpi in scene units of 1/1000 inch with
    // step 0.1: ten thousand million pixels.
    std::vector<ElementPtr> many;
    for (int i = 0; i < 1000; ++i)
        many.push_back(rect_path(i * 10.0, 0, i * 10.0 + 5, 10000));
    try {
        // 10000 / 0.1 gives 100000 pixels a side, 1e10 in all, past the 100e6 cap.
        LaserRender::make_raster(many, geom::BBox(0, 0, 10000, 10000), 0.1);
        FAIL() << "no refusal";
    } catch (const ValueError& e) {
        EXPECT_STREQ(e.what(), "the picture would be 100000 x 100000 pixels at raster step 0.1, "
                               "more than the 100 million allowed");
    }
    // A zero or negative step is refused even though the bounds are small.
    EXPECT_THROW(LaserRender::make_raster(many, geom::BBox(0, 0, 10, 10), 0), ValueError);
    EXPECT_THROW(LaserRender::make_raster(many, geom::BBox(0, 0, 10, 10), -1), ValueError);
}

TEST(MakeRaster, PictureIsDrawnWhereItIsPlaced) {
    auto e = picture(2, 2); // black
    // Scale 5 with offset 10 puts the 2x2 picture over 10..20 by 0..10: pixel 15,5 is inside, 5,5
    // outside.
    e->matrix = geom::Matrix(5, 0, 0, 5, 10, 0);
    auto raster = LaserRender::make_raster(std::vector{e}, geom::BBox(0, 0, 20, 10), 1);
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->color_at(15, 5).r, 0);
    EXPECT_EQ(raster->color_at(5, 5).r, 255);
}

TEST(MakeThumbnail, ShrinksTheLongerSideToTheMaximumAndGivesRgba) {
    struct Case {
        int w, h, maximum, tw, th;
    };
    for (const Case& c : {Case{100, 50, 40, 40, 20}, Case{5000, 1000, 2048, 2048, 410},
                          Case{30, 20, 2048, 30, 20}, Case{4000, 1, 100, 100, 1}}) {
        const image::Image thumb =
            make_thumbnail(image::Image(c.w, c.h, image::Mode::grey), c.maximum);
        EXPECT_EQ(thumb.width(), c.tw) << c.w;
        EXPECT_EQ(thumb.height(), c.th) << c.w;
        EXPECT_EQ(thumb.mode(), image::Mode::rgba);
    }
}

} // namespace
} // namespace vantrel::gui

namespace vantrel::gui {
namespace {

TEST(LaserRender, PicturesAreDrawnFromACappedThumbnailKeptOnTheElement) {
    struct Case {
        const char* label;
        std::int64_t flags;
        const char* max_allowed;
        const char* drawn;
        bool kept;
    };
    for (const Case& c :
         {Case{"default cap", 0, nullptr, "image 2048x410 from 0,0 to 5000,1000", true},
          Case{"own cap", 0, "500", "image 500x100 from 0,0 to 5000,1000", true},
          Case{"no cache", DRAW_MODE_CACHE, nullptr, "image 5000x1000 from 0,0 to 5000,1000",
               false}}) {
        const ElementPtr e = picture(5000, 1000);
        if (c.max_allowed)
            e->values.set("max_allowed", c.max_allowed);
        // Two frames each: the second must reuse the kept thumbnail and draw the same, while under
        // DRAW_MODE_CACHE nothing is kept.
        for (int frame = 0; frame < 2; ++frame) {
            testing::RecordingCanvas canvas;
            LaserRender().render(std::vector{e}, canvas, c.flags);
            ASSERT_EQ(canvas.operations.size(), 1u) << c.label;
            EXPECT_EQ(canvas.operations[0], c.drawn) << c.label;
            EXPECT_EQ(e->deco.cache != nullptr, c.kept) << c.label;
        }
    }
}

TEST(LaserRender, MeasuredTextExtentIsWrittenBackAndReportedWhenItChanges) {
    const ElementPtr words = text("abcd", 10, "middle");
    int reported = 0;
    // Counts hook calls for this element only.
    const LaserRender render([&](const ElementPtr& e) { reported += e == words; });
    testing::RecordingCanvas canvas;
    render.render(std::vector{words}, canvas);
    EXPECT_EQ(words->text()->width, 20); // four characters of half the size
    EXPECT_EQ(words->text()->height, 10);
    // The middle anchor puts x at 10 - 20 / 2 = 0 and y at 20 - 10 = 10.
    EXPECT_EQ(canvas.operations.back(), "text 'abcd' at 0,10 size 10 scale 1");
    render.render(std::vector{words}, canvas);
    // Only the first render changed both width and height; the second measured the same extent and
    // reported nothing.
    EXPECT_EQ(reported, 1);
    // A raster picture, made on the preparation's thread, leaves the shared element alone.
    LaserRender::make_raster(std::vector{words}, geom::BBox(0, 0, 10, 10), 1);
    EXPECT_EQ(words->text()->width, 20);
    EXPECT_EQ(words->text()->height, 10);
}

} // namespace
} // namespace vantrel::gui
