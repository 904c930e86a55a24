/*
 * Checks the palette's tooltips, their translation with the colour kept in place, and how a press
 * changes an element's paint and values.
 */
#include "gui/windows/colour_palette.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

TEST(ColourPalette, ButtonsCarryTheirColourAsTooltip) {
    const auto& entries = palette_entries();
    EXPECT_EQ(entries[0].tooltip(), "\"none\" defined value");
    // The tip uses upper-case hex, unlike the lower-case values text checked below.
    EXPECT_EQ(entries[1].tooltip(), "#FF0000 defined values.");
    EXPECT_EQ(entries[5].tooltip(), "#00FFFF defined values.");
    EXPECT_EQ(entries[7].tooltip(), "#000000 defined values.");
}

// The colour's place stays in the translated sentence: the catalogue gets one entry, not eight.
TEST(ColourPalette, TheTooltipIsTranslatedWithItsColourInPlace) {
    const auto& entries = palette_entries();
    // Translates the colour sentence and maps every other text, here the none tip, to "none".
    auto translate = [](std::string_view english) {
        return english == "{} defined values." ? std::string("colour {}") : std::string("none");
    };
    EXPECT_EQ(entries[1].tooltip(translate), "colour #FF0000");
    EXPECT_EQ(entries[0].tooltip(translate), "none");
    // {:d} cannot format the hex text, so the tip falls back to the English sentence.
    auto broken = [](std::string_view) { return std::string("colour {:d}"); };
    EXPECT_EQ(entries[1].tooltip(broken), "#FF0000 defined values.");
}

TEST(ColourPalette, PaintSetsTheColourAndItsSvgText) {
    elements::Element path;
    path.stroke = geom::Color::from_rgb(0, 0, 255);
    apply_paint(path, PaintBox::stroke, palette_entries()[1].colour);
    EXPECT_EQ(path.stroke, geom::Color::from_rgb(255, 0, 0));
    EXPECT_EQ(*path.values.find("stroke"), "#ff0000");
    // A coloured stroke gives the id field that colour as its background.
    EXPECT_EQ(id_background(path), geom::Color::from_rgb(255, 0, 0));

    apply_paint(path, PaintBox::stroke, std::nullopt);
    EXPECT_EQ(path.stroke, geom::Color::none());
    EXPECT_EQ(*path.values.find("stroke"), "none");
    // With the stroke at none, the id field has no background colour.
    EXPECT_FALSE(id_background(path));

    // A chosen colour is stored opaque; the fill leaves the stroke alone.
    apply_paint(path, PaintBox::fill, geom::Color::from_rgb(0, 255, 0, 10));
    EXPECT_EQ(path.fill, geom::Color::from_rgb(0, 255, 0));
    EXPECT_EQ(*path.values.find("fill"), "#00ff00");
    EXPECT_EQ(path.stroke, geom::Color::none());
}

} // namespace
} // namespace vantrel::gui
