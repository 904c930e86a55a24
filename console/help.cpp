/*
 * Holds the console's help text as a fixed table of command synopses, with a row of dashes between
 * groups, and hands it out as a read-only span for the caller to print in order.
 */
#include "console/console.h"

#include <array>

namespace vantrel::console {
namespace {
constexpr std::string_view separator = "-------------------";

// The size must equal the number of rows, 57 now: more rows than the size fail to compile, while
// fewer would leave empty views at the end of the listing.
constexpr std::array<std::string_view, 57> lines{
    "(right|left|up|down) <length>",
    "laser [(on|off)]",
    "move <x> <y>",
    "move_relative <dx> <dy>",
    "home",
    "unlock",
    "speed [<value>]",
    "power [<value>]",
    separator,
    "loop <command>",
    "end <commmand>",
    separator,
    "device [<value>]",
    "set [<key> <value>]",
    "window [(open|close|toggle) <window_name>]",
    "control [<executive>]",
    "module [(open|close) <module_name>]",
    "schedule",
    "channel [(open|close|save) <channel_name>]",
    separator,
    "element [<element>]*",
    "grid <columns> <rows> <x-distance> <y-distance>",
    "path <svg_path>",
    "circle <cx> <cy> <r>",
    "ellipse <cx> <cy> <rx> <ry>",
    "rect <x> <y> <width> <height>",
    "text <text>",
    "polygon [<x> <y>]*",
    "polyline [<x> <y>]*",
    "stroke <color>",
    "fill <color>",
    "rotate <angle>",
    "scale <scale> [<scale_y>]",
    "translate <translate_x> <translate_y>",
    "rotate_to <angle>",
    "scale_to <scale> [<scale_y>]",
    "translate_to <translate_x> <translate_y>",
    "reset",
    "reify",
    separator,
    "operation [<op>]*",
    "classify",
    "cut",
    "engrave",
    "raster",
    separator,
    "bind [<key> <command>]",
    "alias [<alias> <command>]",
    separator,
    "trace_hull",
    "trace_quick",
    "pulse <time_ms>",
    separator,
    "ruidaserver",
    "grblserver",
    separator,
    "refresh",
};
} // namespace

std::span<const std::string_view> help_lines() {
    // The span views a namespace-scope array that lives for the whole program, so callers may keep
    // it beyond this call.
    return lines;
}

} // namespace vantrel::console
