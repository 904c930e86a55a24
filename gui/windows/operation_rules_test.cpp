/*
 * Checks kind_effects for each kind, kind_index for a listed and an unlisted name, and the
 * preview's line count and segment geometry.
 */
#include "gui/windows/operation_rules.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

TEST(OperationRules, KindSwitchShowsWhatEachKindUses) {
    struct Case {
        int kind;
        bool dratio_custom;
        KindEffects want;
    };
    // The expected flags are in field order: raster box shown, step enabled, pass through, d-ratio
    // check enabled, d-ratio enabled.
    const Case cases[] = {
        {0, false, {false, false, false, true, false}},
        {1, true, {false, false, false, true, true}},
        {KIND_RASTER, true, {true, true, false, false, false}},
        {KIND_IMAGE, true, {true, false, true, false, false}},
    };
    for (const auto& c : cases) {
        const KindEffects got = kind_effects(c.kind, c.dratio_custom);
        EXPECT_EQ(got.raster_box_shown, c.want.raster_box_shown) << c.kind;
        EXPECT_EQ(got.raster_step_enabled, c.want.raster_step_enabled) << c.kind;
        EXPECT_EQ(got.raster_step_pass_through, c.want.raster_step_pass_through) << c.kind;
        EXPECT_EQ(got.dratio_custom_enabled, c.want.dratio_custom_enabled) << c.kind;
        EXPECT_EQ(got.dratio_enabled, c.want.dratio_enabled) << c.kind;
    }
    EXPECT_EQ(kind_index("Raster"), 2);
    EXPECT_FALSE(kind_index("Unknown"));
}

TEST(OperationRules, PreviewDrawsTwentyOverStepLines) {
    EXPECT_EQ(preview_line_count(0), 20);
    EXPECT_EQ(preview_line_count(5), 4);
    // 20 / 25 truncates to 0, so there are no segments at all.
    EXPECT_EQ(preview_line_count(25), 0);
    EXPECT_TRUE(preview_lines(25, 200, 200).empty());

    // Step 5 on 200 x 240: four lines 50 apart from y = 20, ticks right then left.
    const auto segments = preview_lines(5, 200, 240);
    ASSERT_EQ(segments.size(), 8u);
    // The right end is 200 - 40 = 160 and the first tick runs back to 158. The second line sits at
    // 20 + 50 = 70, and its tick is at the left end, rising 2 to 68.
    EXPECT_DOUBLE_EQ(segments[0].y0, 20.0);
    EXPECT_DOUBLE_EQ(segments[0].x0, 20.0);
    EXPECT_DOUBLE_EQ(segments[0].x1, 160.0);
    EXPECT_DOUBLE_EQ(segments[1].x0, 160.0);
    EXPECT_DOUBLE_EQ(segments[1].x1, 158.0);
    EXPECT_DOUBLE_EQ(segments[2].y0, 70.0);
    EXPECT_DOUBLE_EQ(segments[3].x0, 20.0);
    EXPECT_DOUBLE_EQ(segments[3].y1, 68.0);
}

} // namespace
} // namespace vantrel::gui
