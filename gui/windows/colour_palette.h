#pragma once
// The stroke and fill palette of the path and text windows: two boxes of eight buttons, "none"
// and seven colours, and what a press does to the element. The wx side only draws the buttons.
#include "kernel/elements/element.h"
#include "platform/geom/color.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::gui {

enum class PaintBox { stroke, fill };

struct PaletteEntry {
    // Nothing for the "none" button.
    std::optional<geom::Color> colour;
    using Translate = std::function<std::string(std::string_view english)>;
    // "#FF0000 defined values." or "\"none\" defined value", in the language of translate.
    std::string tooltip(const Translate& translate = {}) const;
};

// Top to bottom: none, red, green, blue, magenta, cyan, yellow, black.
const std::array<PaletteEntry, 8>& palette_entries();

// The paint becomes the colour (opaque) or "none"; the element's values take its text as the
// SVG layer writes it ("#ff0000", "none") and the element counts as altered by the caller.
// The model lock is the caller's.
void apply_paint(elements::Element& element, PaintBox box,
                 const std::optional<geom::Color>& colour);

// The id field's background: the stroke's colour, or nothing for white (no stroke, or none).
std::optional<geom::Color> id_background(const elements::Element& element);

} // namespace vantrel::gui
