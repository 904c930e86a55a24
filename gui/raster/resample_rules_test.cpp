/*
 * Tests ResampleRules on a hand-built resample step, counting how often its changed callback
 * fires. The tests also check the size helpers on a grey picture whose only content is one white
 * rectangle.
 */
#include "gui/raster/resample_rules.h"
#include "kernel/base/textform.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

// Builds the step with the aspect kept, units at 0 (pixels) and the given step.
planning::ScriptStep resample(int step) {
    planning::ScriptStep s{"resample", true, {}};
    s.fields.set("aspect", Value(true));
    s.fields.set("units", Value(0));
    s.fields.set("step", Value(step));
    return s;
}

TEST(ResampleRules, TheStepAndDpiDropDownsMoveTogetherAndSignalOnlyOnAChange) {
    auto step = resample(2);
    int signals = 0;
    ResampleRules rules(step, [&] { ++signals; });
    EXPECT_EQ(rules.entry(), 1);
    // Entry 3 stands for step 4.
    EXPECT_TRUE(rules.choose_step(3)) << "\"4\" on a step of 2";
    EXPECT_EQ(step.field("step")->as_int(), 4);
    EXPECT_EQ(rules.entry(), 3) << "the DPI drop-down goes to \"250\"";
    EXPECT_EQ(signals, 1);
    EXPECT_FALSE(rules.choose_step(3)) << "\"4\" again";
    EXPECT_EQ(signals, 1);
    EXPECT_TRUE(rules.choose_dpi(4, 3)) << "\"200\"";
    EXPECT_EQ(step.field("step")->as_int(), 5);
    // The DPI entry matches the step drop-down's entry, so nothing is written and no signal is
    // sent.
    EXPECT_FALSE(rules.choose_dpi(4, 4));
    EXPECT_EQ(signals, 2);
    rules.choose_units(3);
    EXPECT_EQ(rules.units(), 3);
    EXPECT_EQ(signals, 2) << "units ask for no new picture";
    rules.set_aspect(false);
    EXPECT_FALSE(step.field("aspect")->as_bool());
    EXPECT_EQ(signals, 3);
    // 12 lies outside steps 1..10.
    step.fields.set("step", Value(12));
    EXPECT_EQ(rules.entry(), 0) << "a step outside the drop-downs";
}

TEST(ResampleRules, TheSizeBoxesMeasureThePicturesContentThroughItsMatrix) {
    image::Image grey(100, 50, image::Mode::grey);
    // The white block at (10, 5), 40 x 20 in size, is the content box that resample_size measures.
    grey.writable_pixels()(cv::Rect(10, 5, 40, 20)).setTo(255);
    auto e = elements::Element::make(
        elements::ImagePayload{std::make_shared<const image::Image>(grey), std::nullopt});
    e->matrix = geom::Matrix::scaling(2.5, 2.5);
    e->values["raster_step"] = "2";
    // The content is 40 x 20 pixels, 100 x 50 units under the matrix, times the step 2.
    EXPECT_EQ(resample_size(*e, 0), (ResampleSize{"200", "100"}));
    // Percent is always "100" on both sides.
    EXPECT_EQ(resample_size(*e, 1), (ResampleSize{"100", "100"}));
    EXPECT_EQ(resample_size(*e, 2), (ResampleSize{"0.2", "0.1"}));
    // cm divides by SCENE_UNITS_PER_MM * 10, compared here through the same real_repr formatting.
    EXPECT_EQ(resample_size(*e, 4)->width, real_repr(200 / 393.701));
    EXPECT_EQ(resample_pixels_text(*e), "100 x 50 pixels");
    e->values["image_width"] = "7";
    // Only the width is overridden; the height still comes from the picture.
    EXPECT_EQ(resample_pixels_text(*e), "7 x 50 pixels");
    auto black = elements::Element::make(elements::ImagePayload{
        std::make_shared<const image::Image>(4, 4, image::Mode::grey), std::nullopt});
    // A blank 4 x 4 picture has no content box.
    EXPECT_EQ(resample_size(*black, 0), std::nullopt);
}

} // namespace
} // namespace vantrel::gui
