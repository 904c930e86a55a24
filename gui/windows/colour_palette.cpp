/*
 * Gives the palette buttons their tooltips and colours, and applies a pressed button's colour to
 * an element's stroke or fill along with its values text.
 */
#include "gui/windows/colour_palette.h"

#include <fmt/format.h>

namespace vantrel::gui {

std::string PaletteEntry::tooltip(const Translate& translate) const {
    auto in_language = [&](std::string_view english) {
        // An empty translate function leaves the English text.
        return translate ? translate(english) : std::string(english);
    };
    if (!colour)
        return in_language("\"none\" defined value");
    // The sentence is translated with its place for the colour, which reads the same in all;
    // a translation that lost its place falls back to the English, so the tip never goes.
    const std::string hex =
        fmt::format("#{:02X}{:02X}{:02X}", colour->red(), colour->green(), colour->blue());
    try {
        return fmt::format(fmt::runtime(in_language("{} defined values.")), hex);
    } catch (const fmt::format_error&) {
        return fmt::format("{} defined values.", hex);
    }
}

const std::array<PaletteEntry, 8>& palette_entries() {
    using geom::Color;
    // Built once, on first use. Index 0 is the none button, and the order is the one the window
    // shows.
    static const std::array<PaletteEntry, 8> entries{{
        {std::nullopt},
        {Color::from_rgb(255, 0, 0)},
        {Color::from_rgb(0, 255, 0)},
        {Color::from_rgb(0, 0, 255)},
        {Color::from_rgb(255, 0, 255)},
        {Color::from_rgb(0, 255, 255)},
        {Color::from_rgb(255, 255, 0)},
        {Color::from_rgb(0, 0, 0)},
    }};
    return entries;
}

void apply_paint(elements::Element& element, PaintBox box,
                 const std::optional<geom::Color>& colour) {
    // Rebuilt from red, green and blue only, so any alpha in the chosen colour is dropped.
    const geom::Color paint =
        colour ? geom::Color::from_rgb(colour->red(), colour->green(), colour->blue())
               : geom::Color::none();
    const char* key = box == PaintBox::stroke ? "stroke" : "fill";
    (box == PaintBox::stroke ? element.stroke : element.fill) = paint;
    element.values.set(key, paint.to_rgb_text());
}

std::optional<geom::Color> id_background(const elements::Element& element) {
    if (!element.has_stroke_value())
        return std::nullopt;
    return element.stroke;
}

} // namespace vantrel::gui
