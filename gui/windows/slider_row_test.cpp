/*
 * Checks a ReadOutSlider row's mapping in both directions. Values become positions that are cut
 * towards zero and kept within the bounds, and positions become values again: a real or a whole
 * number, following the type of the row's default.
 */
#include "gui/windows/slider_row.h"

#include <gtest/gtest.h>
#include <limits>

namespace vantrel::gui {
namespace {

// A row of reals with bounds 0 to 5 and scale 100, so positions run from 0 to 500 and the default
// 1.0 sits at position 100.
SettingRow hundredths_row() {
    return {.key = "factor",
            .fallback = Value(1.0),
            .kind = ControlKind::ReadOutSlider,
            .min = 0,
            .max = 5,
            .slider_scale = 100};
}

TEST(SliderRow, APositionIsTheValueTimesTheScaleCutAndKeptWithinTheBounds) {
    const SettingRow row = hundredths_row();
    struct Case {
        const char* name;
        Value value;
        int position;
    };
    // Each case is the value times 100, cut towards zero: 1.237 gives 123.7, cut to 123; 7.5 gives
    // 750, kept at 500; a text or infinity falls back to the default 1.0, which gives 100.
    const Case cases[] = {
        {"hundredths cut, not rounded", Value(1.237), 123},
        {"a whole number of a real row", Value(std::int64_t{3}), 300},
        {"above the bounds: the end", Value(7.5), 500},
        {"below the bounds: the start", Value(-1.0), 0},
        {"no number: the default's place", Value("strong"), 100},
        {"infinite: the default's place", Value(std::numeric_limits<double>::infinity()), 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slider_position(row, c.value), c.position) << c.name;
    EXPECT_EQ(slider_low(row), 0);
    EXPECT_EQ(slider_high(row), 500);
}

TEST(SliderRow, APositionStandsForARealOrAWholeNumberAsTheRowHolds) {
    const Value real = slider_value(hundredths_row(), 250);
    ASSERT_TRUE(real.is_real());
    EXPECT_EQ(real.as_real(), 2.5);
    // This row has an integer default and no scale set, so position 12 comes back as the whole
    // number 12.
    const SettingRow whole{.key = "sample",
                           .fallback = Value(std::int64_t{10}),
                           .kind = ControlKind::ReadOutSlider,
                           .min = 0,
                           .max = 50};
    const Value sample = slider_value(whole, 12);
    ASSERT_TRUE(sample.is_int());
    EXPECT_EQ(sample.as_int(), 12);
}

} // namespace
} // namespace vantrel::gui
