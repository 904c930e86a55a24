#include "gui/raster/preview_script.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

const planning::RasterScript& script(const std::string& name) {
    for (const auto& [n, s] : planning::RasterScripts::built_in())
        if (n == name)
            return s;
    throw std::logic_error(name);
}

// Scene units are 1/1000 inch: 3000 pixels placed 250 mm wide are 9843 units, 4921 pixels at
// raster step 2.
const geom::Matrix print_250mm =
    geom::Matrix::scaling(250 / 25.4 * 1000 / 3000, 250 / 25.4 * 1000 / 3000);

struct ReductionCase {
    const char* name;
    const char* script;
    int width, height;
    geom::Matrix matrix;
    int preview_width, preview_height;
    int expected;
};

class PreviewReduction : public ::testing::TestWithParam<ReductionCase> {};

TEST_P(PreviewReduction, LeavesTheQuickPictureAtLeastAsLargeAsThePreview) {
    const ReductionCase& c = GetParam();
    EXPECT_EQ(preview_reduction(script(c.script), c.width, c.height, c.matrix, c.preview_width,
                                c.preview_height),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewReduction,
    ::testing::Values(
        // 4921 x 3281 full pixels into 605 x 424: 8.1 and 7.7 times, the smaller counts.
        ReductionCase{"photo_at_250mm", "Stipo", 3000, 2000, print_250mm, 605, 424, 7},
        // Raster step 3 makes 3281 x 2187 full pixels.
        ReductionCase{"step_3", "Gold", 3000, 2000, print_250mm, 605, 424, 5},
        // Less than twice the preview: the full picture is quick enough.
        ReductionCase{"small_picture", "Stipo", 2000, 1400, geom::Matrix(), 605, 424, 1},
        ReductionCase{"no_preview_size", "Stipo", 3000, 2000, print_250mm, 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewScript, WithoutAResampleStepThePixelsAreThePicturesOwn) {
    planning::RasterScript steps = script("Stipo");
    steps[0].enable = false;
    EXPECT_EQ(preview_reduction(steps, 3000, 2000, print_250mm, 605, 424), 1);
}

TEST(PreviewScript, LengthsInPixelsShrinkWithTheRasterStep) {
    planning::RasterScript newsy = script("Newsy");
    newsy[3].fields.set("oversample", Value(4));
    const planning::RasterScript quick = reduced_script(newsy, 4);
    EXPECT_EQ(quick[0].field("step")->as_int(), 8);
    EXPECT_EQ(quick[3].field("sample")->as_int(), 3) << "10 / 4, to the nearest";
    EXPECT_EQ(quick[3].field("oversample")->as_int(), 1);
    EXPECT_EQ(*quick[3].field("angle"), *newsy[3].field("angle"));

    const planning::RasterScript stipo = reduced_script(script("Stipo"), 8);
    EXPECT_DOUBLE_EQ(*stipo[4].field("radius")->to_real(), 2.5);
    EXPECT_EQ(stipo[4].field("threshold")->as_int(), 6) << "grey levels, not pixels";

    EXPECT_EQ(reduced_script(newsy, 8)[3].field("sample")->as_int(), 2) << "at least 2";
    // A sample of 0 stays 0, so the quick pass fails as the full one would; 1 stays 1.
    for (int sample : {0, 1}) {
        newsy[3].fields.set("sample", Value(sample));
        EXPECT_EQ(reduced_script(newsy, 8)[3].field("sample")->as_int(), sample);
    }
    EXPECT_EQ(reduced_script(newsy, 1)[0].field("step")->as_int(), 2) << "1: unchanged";
}

} // namespace
} // namespace vantrel::gui
