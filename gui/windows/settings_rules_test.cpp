/*
 * Checks the rules that need no toolkit: the SVG entry for a typed value, the home shift computed
 * from the head's position, and an image's position texts and raster step.
 */
#include "gui/windows/image_rules.h"
#include "gui/windows/preferences_rules.h"
#include "gui/windows/settings_rules.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

TEST(SettingsRules, SvgEntryFollowsTheTypedValue) {
    EXPECT_EQ(svg_ppi_entry(96.0), 0);
    EXPECT_EQ(svg_ppi_entry(72.0), 1);
    EXPECT_EQ(svg_ppi_entry(90.0), 2);
    EXPECT_EQ(svg_ppi_entry(150.0), SVG_PPI_CUSTOM);
}

TEST(PreferencesRules, SetCurrentIsTheHeadMinusTheHomeCorner) {
    // 310 mm is 12204.73 scene units, cut to 12204.
    const HomeAdjust right = home_adjust_at(5000, 700, 310, 210, true, false);
    EXPECT_EQ(right.x, -7204);
    EXPECT_EQ(right.y, 700);
    // Homing at the bottom shifts y by the bed height: 210 mm cut to 8267 scene units, giving 700
    // - 8267. x stays at the head's x.
    const HomeAdjust bottom = home_adjust_at(5000, 700, 310, 210, false, true);
    EXPECT_EQ(bottom.x, 5000);
    EXPECT_EQ(bottom.y, 700 - 8267);
}

TEST(ImageRules, PositionFieldsShowTheBoxWithSixDecimals) {
    auto picture = std::make_shared<image::Image>(4, 3, image::Mode::grey);
    elements::Element image{elements::ImagePayload{picture, std::nullopt}};
    // Scale 2 and offset (10, 20) on a 4 by 3 image give a box at 10, 20 sized 8 by 6.
    image.matrix = geom::Matrix(2, 0, 0, 2, 10, 20);
    const auto texts = image_position_texts(image);
    EXPECT_EQ(texts[0], "10.000000");
    EXPECT_EQ(texts[1], "20.000000");
    EXPECT_EQ(texts[2], "8.000000");
    EXPECT_EQ(texts[3], "6.000000");
    // The step shows 1 until the element's values set raster_step.
    EXPECT_EQ(shown_image_step(image), 1);
    image.values.set("raster_step", "3");
    EXPECT_EQ(shown_image_step(image), 3);
}

} // namespace
} // namespace vantrel::gui
