#include "kernel/base/errors.h"
#include "kernel/device.h"
#include "planning/raster_scripts.h"
#include "platform/image/convert.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vantrel::planning {
namespace {

using image::Image;
using image::Mode;

// A 64 x 64 grey gradient with detail, as rgba with a fully transparent 16 x 16 top-left corner.
Image gradient_with_transparent_corner() {
    cv::Mat m(64, 64, CV_8UC4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const auto v = static_cast<std::uint8_t>(
                std::clamp(40 + 2.5 * x + 20 * std::sin(y * 0.4), 0.0, 255.0));
            m.at<cv::Vec4b>(y, x) = {v, v, v,
                                     static_cast<std::uint8_t>(x < 16 && y < 16 ? 0 : 255)};
        }
    return Image::from_pixels(m, Mode::rgba);
}

double mean_of(const Image& picture) {
    return cv::mean(image::to_grey(picture).pixels())[0];
}

std::vector<std::string> kinds(const RasterScript& s) {
    std::vector<std::string> out;
    for (const ScriptStep& step : s)
        out.push_back(step.enable ? step.name : step.name + " (off)");
    return out;
}

struct ScriptCase {
    std::string name;
    std::int64_t step;
    std::vector<std::string> after_grey;
    friend void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }
};

class BuiltInScripts : public testing::TestWithParam<ScriptCase> {};

TEST_P(BuiltInScripts, HaveTheirStepsAndMakeOneBitPictures) {
    Device root;
    RasterScripts::sub_register(root);
    const auto script = RasterScripts::find(root, GetParam().name);
    ASSERT_TRUE(script);
    std::vector<std::string> expected = {"resample", "grayscale"};
    expected.insert(expected.end(), GetParam().after_grey.begin(), GetParam().after_grey.end());
    EXPECT_EQ(kinds(*script), expected);
    EXPECT_EQ((*script)[0].field("step")->as_int(), GetParam().step);

    const WizardResult r =
        RasterScripts::wizard_image(gradient_with_transparent_corner(), geom::Matrix(), *script);
    ASSERT_EQ(r.picture.mode(), Mode::one_bit);
    EXPECT_EQ(r.step, GetParam().step);
    // The transparent corner comes out white; the dark side still engraves.
    const int corner = 14 / static_cast<int>(GetParam().step);
    for (int y = 0; y < corner; ++y)
        for (int x = 0; x < corner; ++x)
            ASSERT_EQ(r.picture.row(y)[x], 255) << x << "," << y;
    EXPECT_LT(cv::mean(r.picture.pixels()(cv::Rect(0, r.picture.height() / 2, 4, 8)))[0], 255);

    // Dithering keeps the darkness of what it was given within 5 %.
    RasterScript without_dither = *script;
    without_dither.back().enable = false;
    const WizardResult grey = RasterScripts::wizard_image(gradient_with_transparent_corner(),
                                                          geom::Matrix(), without_dither);
    EXPECT_NEAR(mean_of(r.picture), mean_of(grey.picture), 0.05 * 255);
}

INSTANTIATE_TEST_SUITE_P(
    Registry, BuiltInScripts,
    testing::Values(
        ScriptCase{"Gold", 3, {"contrast", "unsharp_mask", "unsharp_mask (off)", "dither"}},
        ScriptCase{"Stipo", 2, {"tone", "gamma", "unsharp_mask", "dither"}},
        ScriptCase{
            "Gravy", 3, {"edge_enhance (off)", "auto_contrast", "unsharp_mask", "tone", "dither"}},
        ScriptCase{"Xin", 2, {"tone", "unsharp_mask", "dither"}},
        ScriptCase{"Newsy", 2, {"contrast", "halftone", "dither"}},
        ScriptCase{"Simple", 3, {"dither"}}),
    [](const auto& info) { return info.param.name; });

TEST(RasterScripts, RegisteredInMenuOrder) {
    Device root;
    RasterScripts::sub_register(root);
    EXPECT_EQ(root.registry().names("raster_script"),
              (std::vector<std::string>{"Gold", "Stipo", "Gravy", "Xin", "Newsy", "Simple"}));
    EXPECT_FALSE(RasterScripts::find(root, "Platinum"));
}

const RasterScript& simple() {
    return RasterScripts::built_in().back().second;
}

TEST(RasterScripts, SimpleAtStepThreeIsAThirdOfThePlacedSize) {
    const Image grey = Image::from_pixels(cv::Mat(30, 60, CV_8UC1, cv::Scalar(128)), Mode::grey);
    const WizardResult r = RasterScripts::wizard_image(
        grey, geom::Matrix::scaling(2, 2).post_translate(5, 7), simple());
    EXPECT_EQ(r.picture.width(), 40);
    EXPECT_EQ(r.picture.height(), 20);
    EXPECT_EQ(r.matrix, geom::Matrix::scaling(3, 3).post_translate(5, 7));
}

// One row of greys, 0 to 255.
Image grey_ramp() {
    cv::Mat m(1, 256, CV_8UC1);
    for (int x = 0; x < 256; ++x)
        m.at<std::uint8_t>(0, x) = static_cast<std::uint8_t>(x);
    return Image::from_pixels(m, Mode::grey);
}

// A script of one tone step: its kind ("line" or "spline") and its points as the script files
// write them, each point a pair.
RasterScript tone_script(const char* type, std::initializer_list<std::pair<int, int>> points) {
    std::vector<Value> values;
    for (const auto& [x, y] : points)
        values.push_back(Value::tuple({Value(x), Value(y)}));
    ScriptStep tone{"tone", true, {}};
    tone.fields.set("type", Value(type));
    tone.fields.set("values", Value::list(std::move(values)));
    return {tone};
}

TEST(RasterScripts, ToneStepMapsEveryGreyThroughItsCurve) {
    const Image ramp = grey_ramp();
    const Image straight =
        RasterScripts::wizard_image(ramp, {}, tone_script("line", {{0, 0}, {100, 200}, {255, 255}}))
            .picture;
    ASSERT_EQ(straight.mode(), Mode::grey);
    ASSERT_EQ(straight.width(), 256);
    const std::uint8_t* px = straight.row(0);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[50], 100); // twice as light below the bend
    EXPECT_EQ(px[100], 200);
    EXPECT_EQ(px[255], 255);
    // The smooth curve through (100, 150) passes 50 at 81, where a line would give 75.
    const Image smooth = RasterScripts::wizard_image(
                             ramp, {}, tone_script("spline", {{0, 0}, {100, 150}, {255, 255}}))
                             .picture;
    EXPECT_EQ(smooth.row(0)[50], 81);
    EXPECT_EQ(smooth.row(0)[100], 150);
    // A colour picture has no greys to map: the step passes over it.
    const Image colour = image::to_rgb(ramp);
    EXPECT_TRUE(RasterScripts::wizard_image(colour, {}, tone_script("line", {{0, 255}, {255, 0}}))
                    .picture.same_pixels(colour));
}

// The engraving script's curve lifts the greys a laser would burn too dark and keeps their
// order, so a picture keeps its shading on wood.
TEST(RasterScripts, EngravingCurveLightensTheMiddleGreysInOrder) {
    const auto gravy =
        std::find_if(RasterScripts::built_in().begin(), RasterScripts::built_in().end(),
                     [](const auto& entry) { return entry.first == "Gravy"; });
    ASSERT_NE(gravy, RasterScripts::built_in().end());
    const auto tone = std::find_if(gravy->second.begin(), gravy->second.end(),
                                   [](const ScriptStep& s) { return s.name == "tone"; });
    ASSERT_NE(tone, gravy->second.end());
    const Image toned = RasterScripts::wizard_image(grey_ramp(), {}, {*tone}).picture;
    const std::uint8_t* px = toned.row(0);
    EXPECT_EQ(px[0], 0) << "black stays black";
    for (int v = 1; v < 256; ++v)
        ASSERT_GE(px[v], px[v - 1])
            << "a lighter grey never turns darker than a darker one, at " << v;
    for (int v = 16; v <= 224; v += 16)
        EXPECT_GT(px[v], v + 10) << "grey " << v;
    EXPECT_GE(px[255], 250) << "white stays about white";
}

TEST(RasterScripts, DitherTypeSelectsNothingFurther) {
    RasterScript five = simple();
    five.back().fields.set("type", 5);
    const Image picture = gradient_with_transparent_corner();
    EXPECT_TRUE(
        RasterScripts::wizard_image(picture, {}, five)
            .picture.same_pixels(RasterScripts::wizard_image(picture, {}, simple()).picture));
}

TEST(RasterScripts, WithoutResampleNoStepAndMissingFieldsPassOver) {
    RasterScript script = simple();
    script.erase(script.begin());
    script.insert(script.begin(), ScriptStep{"gamma", true, {}}); // no factor: passed over
    const WizardResult r =
        RasterScripts::wizard_image(gradient_with_transparent_corner(), {}, script);
    EXPECT_FALSE(r.step);
    EXPECT_EQ(r.picture.width(), 64);
    EXPECT_EQ(r.picture.mode(), Mode::one_bit);
}

TEST(RasterScripts, BlackBorderSurvivesResampling) {
    // A white picture with a black 6-pixel frame: black is engraved, never cropped as empty.
    cv::Mat m(60, 60, CV_8UC1, cv::Scalar(0));
    m(cv::Rect(6, 6, 48, 48)).setTo(255);
    const Actualized a = actualize(Image::from_pixels(m, Mode::grey), geom::Matrix(), 3);
    ASSERT_EQ(a.picture.width(), 20);
    ASSERT_EQ(a.picture.height(), 20);
    EXPECT_LT(a.picture.row(0)[0], 20);
    EXPECT_LT(a.picture.row(19)[19], 20);
    EXPECT_GT(a.picture.row(10)[10], 235);
}

TEST(RasterScripts, RotatedPlacementGivesTransparentCorners) {
    const Image grey = Image::from_pixels(cv::Mat(20, 20, CV_8UC1, cv::Scalar(0)), Mode::grey);
    const Actualized a = actualize(grey, geom::Matrix::rotation(M_PI / 4), 1);
    ASSERT_EQ(a.picture.mode(), Mode::rgba);
    EXPECT_EQ(a.picture.row(0)[3], 0); // corner: transparent
    EXPECT_EQ(a.picture.row(a.picture.height() / 2)[a.picture.width() / 2 * 4 + 3], 255);
}

TEST(RasterScripts, ParametersThatCannotWorkAreRefusedByName) {
    const Image picture = gradient_with_transparent_corner();
    RasterScript zero_step = simple();
    zero_step[0].fields.set("step", 0);
    EXPECT_THROW(RasterScripts::wizard_image(picture, {}, zero_step), ValueError);
    RasterScript zero_sample = RasterScripts::built_in()[4].second;
    zero_sample[3].fields.set("sample", 0);
    try {
        RasterScripts::wizard_image(picture, {}, zero_sample);
        ADD_FAILURE() << "a halftone sample of 0 ran";
    } catch (const ValueError& e) {
        EXPECT_NE(std::string(e.what()).find("sample"), std::string::npos);
    }
    const Image clear = Image::from_pixels(cv::Mat(8, 8, CV_8UC4, cv::Scalar(0)), Mode::rgba);
    EXPECT_THROW(actualize(clear, {}, 1), ValueError);
    EXPECT_THROW(actualize(picture, geom::Matrix::scaling(1e5, 1e5), 1), ValueError);
}

TEST(RasterScripts, HalftoneKeepsSizeAndRoughlyTheTone) {
    const Image grey = Image::from_pixels(cv::Mat(80, 80, CV_8UC1, cv::Scalar(128)), Mode::grey);
    const Image dots = halftone(grey, {10, 2.0, 22.0, 0, true});
    EXPECT_EQ(dots.width(), 80);
    EXPECT_EQ(dots.height(), 80);
    EXPECT_NEAR(mean_of(dots), 128, 40);
    // Black dots on white: a white picture gets no dots.
    const Image white = Image::from_pixels(cv::Mat(40, 40, CV_8UC1, cv::Scalar(255)), Mode::grey);
    EXPECT_GT(cv::mean(halftone(white, {10, 2.0, 0.0, 0, true}).pixels())[0], 250);
}

// Small cells (a few canvas pixels, as the wizard's quick pass makes them) are drawn by the
// share of each pixel the dot covers: their tone is the tone large cells give, for black and
// white dots alike (drawn whole or not at all, dots of cells of 1 pixel missed it by half the
// grey range).
TEST(RasterScripts, HalftoneOfSmallCellsKeepsTheToneOfLargeOnes) {
    for (const int level : {64, 128, 192}) {
        const Image grey =
            Image::from_pixels(cv::Mat(120, 120, CV_8UC1, cv::Scalar(level)), Mode::grey);
        for (const bool black : {true, false}) {
            const double large = mean_of(halftone(grey, {10, 2.0, 22.0, 0, black}));
            for (const int sample : {2, 3, 4})
                EXPECT_NEAR(mean_of(halftone(grey, {sample, 2.0, 22.0, 0, black})), large, 20)
                    << "level " << level << ", sample " << sample << ", black " << black;
        }
    }
}

} // namespace
} // namespace vantrel::planning
