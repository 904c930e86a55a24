#pragma once
// Small readers of attribute and property text, shared by the document walk.
#include "platform/geom/color.h"
#include "platform/svg/values.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::svg::detail {

std::string_view trim(std::string_view s);
// "svg:path" gives "path"; a name without prefix is returned as it is.
std::string_view local_name(std::string_view qualified);
// The first value of a coordinate list ("10 20 30" gives "10").
std::string_view first_of_list(std::string_view text);
// Fill or stroke text to a colour: a url() paint server gives its fallback colour, else none;
// nothing when the text is no paint.
std::optional<geom::Color> parse_paint(std::string_view text, geom::Color current);
// An opacity: a number or a percentage, clamped to [0, 1].
std::optional<double> parse_opacity(std::string_view text);
// White space of text content: xml:space="preserve" turns each newline and tab into a space;
// the default drops newlines, turns tabs into spaces, trims and collapses runs of spaces.
std::string handle_white_space(std::string_view raw, bool preserve);
// A single quoted font family loses its quotes ("'ArialMT'" gives "ArialMT").
std::string unquoted(std::string_view s);
// The segments path data will give, close enough to reserve them at once: one per command
// letter (implicit repeats add more, the vector then grows as usual).
std::size_t command_count(std::string_view d);
// A reference attribute: href, xlink:href, or href under any prefix bound to XLink.
std::optional<std::string_view> href_of(const Values& values);

} // namespace vantrel::svg::detail
