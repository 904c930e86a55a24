/*
 * Tests the laser operation's tree text, its keyword and by-name field conversions, its time
 * estimate and its deep copy. The text cases form a parameterized table built from keyword lists.
 * The estimate test builds paths and grey pictures with the local line and picture helpers.
 */
#include "kernel/elements/laser_operation.h"
#include "platform/geom/path_data.h"
#include "platform/geom/scene_units.h"

#include <gtest/gtest.h>

namespace vantrel::elements {
namespace {

// A keyword list and the tree text an operation built from it should show.
struct TextCase {
    const char* name;
    Keywords keywords;
    const char* text;
};

class OperationText : public ::testing::TestWithParam<TextCase> {};

TEST_P(OperationText, ReadsAsTheTreeShowsIt) {
    EXPECT_EQ(LaserOperation(GetParam().keywords).text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OperationText,
    ::testing::Values(
        TextCase{"default", {}, "Unknown 20mm/s 1000ppi"},
        TextCase{
            "cut", {{"operation", Value("Cut")}, {"speed", Value(600.0)}}, "Cut 600mm/s 1000ppi"},
        TextCase{"disabled",
                 {{"operation", Value("Cut")}, {"speed", Value(600)}, {"output", Value(false)}},
                 "(Disabled) Cut 600mm/s 1000ppi"},
        TextCase{"raster_carries_its_step",
                 {{"operation", Value("Raster")}, {"raster_step", Value(2)}},
                 "Raster2 20mm/s =T2B 1000ppi ±20"},
        TextCase{"image_swing_crosshatch",
                 {{"operation", Value("Image")},
                  {"raster_swing", Value(true)},
                  {"raster_direction", Value(4)}},
                 "Image 20mm/s -X 1000ppi ±20"},
        TextCase{"unknown_direction_as_number",
                 {{"operation", Value("Raster")}, {"raster_direction", Value(7)}},
                 "Raster1 20mm/s =7 1000ppi ±20"},
        TextCase{"custom_parts",
                 {{"operation", Value("Engrave")},
                  {"speed", Value(12.5)},
                  {"power", Value(333.3)},
                  {"dratio_custom", Value(true)},
                  {"acceleration_custom", Value(true)},
                  {"acceleration", Value(3)},
                  {"passes_custom", Value(true)},
                  {"passes", Value(2)},
                  {"dot_length_custom", Value(true)},
                  {"dot_length", Value(5)}},
                 "Engrave 12.5mm/s 333.3ppi d:0.261 a:3 passes: 2 dot: 5"}),
    [](const auto& info) { return std::string(info.param.name); });

// set_attr stores the text unparsed. text shows it as is, and overscan_whole falls back to 20
// because it is not a whole number.
TEST(LaserOperation, OverscanTextIsShownAsItIs) {
    LaserOperation op({{"operation", Value("Raster")}});
    EXPECT_EQ(op.set_attr("overscan", Value("10%")), SetResult::Ok);
    EXPECT_EQ(op.text(), "Raster1 20mm/s =T2B 1000ppi ±10%");
    EXPECT_EQ(overscan_whole(op.overscan), 20) << "the stream takes 20 for a text";
}

// Keyword texts are parsed through the field table; a value that does not convert keeps the
// default.
TEST(LaserOperation, KeywordConversions) {
    // Case by case: "600" parses, and "much" keeps 1000. "False" gives false. "2.5" is refused for
    // the integer passes, while " 4 " is read as 4. "x" keeps the overscan at 20. The integer 3
    // becomes the operation text "3". "_status_value" and the unknown name change nothing.
    LaserOperation op({{"speed", Value("600")},
                       {"power", Value("much")},
                       {"output", Value("False")},
                       {"show", Value("1")},
                       {"color", Value("blue")},
                       {"passes", Value("2.5")},
                       {"acceleration", Value(" 4 ")},
                       {"overscan", Value("x")},
                       {"operation", Value(3)},
                       {"_status_value", Value("Done")},
                       {"no_such_field", Value(1)}});
    EXPECT_EQ(op.speed, 600.0);
    EXPECT_EQ(op.power, 1000.0);
    EXPECT_FALSE(op.output) << "a saved False must not come back true";
    EXPECT_TRUE(op.show);
    EXPECT_EQ(op.color, geom::Color::from_rgb(0, 0, 255));
    EXPECT_EQ(op.passes, 1);
    EXPECT_EQ(op.acceleration, 4);
    EXPECT_EQ(std::get<std::int64_t>(op.overscan), 20);
    EXPECT_EQ(op.operation, "3");
    EXPECT_EQ(op.status_value, "Queued");

    // An integer colour converts too, as the expected green shows.
    LaserOperation by_int({{"color", Value(std::int64_t{0xff00ff00})}});
    EXPECT_EQ(by_int.color, geom::Color::from_rgb(0, 255, 0));
}

TEST(LaserOperation, FieldsByName) {
    LaserOperation op;
    auto names = op.attribute_names();
    // 29 names, from "operation" to "highlighted".
    EXPECT_EQ(names.size(), 29u);
    EXPECT_EQ(names.front(), "operation");
    EXPECT_EQ(names.back(), "highlighted");
    EXPECT_EQ(op.get_attr("color"), Value(Color{0xff000000}));
    EXPECT_EQ(op.get_attr("speed"), Value(20.0));
    EXPECT_EQ(op.set_attr("speed", Value(5)), SetResult::Ok);
    EXPECT_EQ(op.speed, 5.0);
    EXPECT_EQ(op.set_attr("speed", Value("fast")), SetResult::BadValue);
    // A real assigned to an integer field is truncated: 2.9 becomes 2.
    EXPECT_EQ(op.set_attr("passes", Value(2.9)), SetResult::Ok);
    EXPECT_EQ(op.passes, 2);
    // "selected" is reachable by name even though it lives in deco.
    EXPECT_EQ(op.set_attr("selected", Value(true)), SetResult::Ok);
    EXPECT_TRUE(op.deco.selected);
    EXPECT_EQ(op.set_attr("bogus", Value(1)), SetResult::NoSuchAttribute);
    EXPECT_FALSE(op.get_attr("bogus"));
}

// A horizontal line whose length is in scene units.
ElementPtr line(double length) {
    return Element::make(geom::parse_path("M0,0 L" + std::to_string(length) + ",0"));
}

ElementPtr picture(int w, int h, image::Mode mode = image::Mode::grey) {
    return Element::make(ImagePayload{std::make_shared<image::Image>(w, h, mode), {}});
}

TEST(LaserOperation, TimeEstimates) {
    LaserOperation cut({{"operation", Value("Cut")}, {"speed", Value(1.0)}});
    // 100 mm at 1 mm/s is 100 s. The text element is not a path and adds nothing.
    cut.children = {line(100 * geom::SCENE_UNITS_PER_MM), Element::make(TextPayload{"ignored"})};
    EXPECT_EQ(cut.estimate_text(), "0:01:40");
    // Adds three hours of line at 1 mm/s: 10800 + 100 s gives "3:01:40".
    cut.children.push_back(line(3 * 3600 * geom::SCENE_UNITS_PER_MM));
    EXPECT_EQ(cut.estimate_text(), "3:01:40");
    cut.speed = 0.0;
    EXPECT_EQ(cut.estimate_text(), "Unknown") << "no finite time at speed 0";

    LaserOperation raster(
        {{"operation", Value("Raster")}, {"speed", Value(1 / geom::SCENE_UNITS_PER_MM)}});
    // With no children the sum is zero, which still formats as a time.
    EXPECT_EQ(raster.estimate_text(), "0:00:00");
    auto img = picture(60, 10);
    img->values["raster_step"] = "2";
    // The line is not a picture, so it adds nothing to a raster estimate.
    raster.children = {img, line(1000)};
    EXPECT_EQ(raster.estimate_text(), "0:20:00") << "60 x 10 pixels x step 2, one per second";

    EXPECT_EQ(LaserOperation().estimate_text(), "Unknown");
}

TEST(LaserOperation, ACopyHoldsCopiesOfTheElements) {
    LaserOperation source({{"operation", Value("Cut")}, {"speed", Value(600.0)}});
    auto e = line(10);
    source.children = {e};
    source.status_value = "Running";
    source.color = geom::Color::from_rgb(1, 2, 3);

    auto copy = source.copy();
    ASSERT_EQ(copy->children.size(), 1u);
    // The copy holds a clone, not the same pointer, so moving it below leaves the source's element
    // alone.
    EXPECT_NE(copy->children[0], e);
    copy->children[0]->matrix.post_translate(50, 0);
    EXPECT_TRUE(e->matrix.is_identity());
    EXPECT_EQ(copy->text(), source.text());
    EXPECT_EQ(copy->color, source.color);
    // The status is not copied; the copy starts at "Queued".
    EXPECT_EQ(copy->status_value, "Queued");
}

} // namespace
} // namespace vantrel::elements
