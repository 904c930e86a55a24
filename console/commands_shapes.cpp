// Shapes and text, each added as one element with a black stroke that becomes the selection.
#include "console/console.h"
#include "console/element_support.h"
#include "console/parsers.h"
#include "platform/geom/path_data.h"
#include "platform/geom/shapes.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace vantrel::console {
namespace {

using elements::Element;

// Every path shape is wrapped in a fresh element and handed to the console's add_element.
void add_path(CommandContext& ctx, geom::Path path) {
    ctx.console.add_element(Element::make(std::move(path)));
}

// A size must give a real shape; the answer names the word so the user sees which one.
bool positive_size(CommandContext& ctx, double value, std::string_view word) {
    // Rejects NaN, infinities, zero and negatives, and names the offending word in the answer.
    if (std::isfinite(value) && value > 0.0)
        return true;
    ctx.out(fmt::format("Invalid size: {} (it must be a positive length)", word));
    return false;
}

bool finite_coordinates(CommandContext& ctx, std::initializer_list<double> values) {
    // An empty list passes, since all_of holds vacuously.
    if (std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); }))
        return true;
    ctx.out("Invalid value: a coordinate is not a finite length");
    return false;
}

void path_command(CommandContext& ctx, Arguments args) {
    // The words are joined back into one string because path data may be split across words.
    const std::string data = join_words(args);
    geom::Path path;
    const auto result = geom::parse_path_data(data, path);
    // A parse that succeeds but yields no segments is also refused. The reason shows "no segments"
    // only in that case, and otherwise the parser's message.
    if (!result || path.empty())
        return ctx.out(fmt::format("Syntax Error: path data '{}' does not parse ({})", data,
                                   path.empty() && result ? "no segments" : result.message));
    add_path(ctx, std::move(path));
}

void circle_command(CommandContext& ctx, Arguments args) {
    // Only the one-word and three-word forms are accepted; two or four words are refused.
    if (args.size() != 1 && args.size() != 3)
        return ctx.out("Circle <x> <y> <r> or circle <r>");
    const Console& console = ctx.console;
    // The radius is always the last word, in both forms.
    const auto radius_word = args.back();
    // A percentage radius is of the smaller side, so the circle fits the bed either way.
    const double r =
        ctx.length(radius_word, std::min(console.bed_width_units(), console.bed_height_units()));
    // In the one-word form the centre is the origin.
    const double cx = args.size() == 3 ? ctx.length_x(args[0]) : 0.0;
    const double cy = args.size() == 3 ? ctx.length_y(args[1]) : 0.0;
    // The radius is checked before the centre, and only the first failure is reported.
    if (!positive_size(ctx, r, radius_word) || !finite_coordinates(ctx, {cx, cy}))
        return;
    add_path(ctx, geom::circle_path(cx, cy, r));
}

void ellipse_command(CommandContext& ctx, Arguments args) {
    if (args.size() < 4)
        return ctx.out("Too few arguments (needs center_x, center_y, radius_x, radius_y)");
    const CommandContext& c = ctx;
    // Each radius is read along its own axis, rx with length_x and ry with length_y. Words after
    // the fourth are ignored.
    const double cx = c.length_x(args[0]), cy = c.length_y(args[1]);
    const double rx = c.length_x(args[2]), ry = c.length_y(args[3]);
    // The centre is checked before the radii, so at most one problem is reported.
    if (!finite_coordinates(ctx, {cx, cy}) || !positive_size(ctx, rx, args[2]) ||
        !positive_size(ctx, ry, args[3]))
        return;
    add_path(ctx, geom::ellipse_path(cx, cy, rx, ry));
}

void rect_command(CommandContext& ctx, Arguments args) {
    if (args.size() < 4)
        return ctx.out("Too few arguments (needs x, y, width, height)");
    const CommandContext& c = ctx;
    const double x = c.length_x(args[0]), y = c.length_y(args[1]);
    const double w = c.length_x(args[2]), h = c.length_y(args[3]);
    // Width and height must be positive, so a rectangle cannot be given by a negative size from
    // its far corner.
    if (!finite_coordinates(ctx, {x, y}) || !positive_size(ctx, w, args[2]) ||
        !positive_size(ctx, h, args[3]))
        return;
    add_path(ctx, geom::rect_path(x, y, w, h));
}

void line_command(CommandContext& ctx, Arguments args) {
    if (args.size() < 4)
        return ctx.out("Too few arguments (needs x0, y0, x1, y1)");
    const CommandContext& c = ctx;
    const double x0 = c.length_x(args[0]), y0 = c.length_y(args[1]);
    const double x1 = c.length_x(args[2]), y1 = c.length_y(args[3]);
    // Only finiteness is checked, so a zero-length line with equal end points is accepted.
    if (!finite_coordinates(ctx, {x0, y0, x1, y1}))
        return;
    add_path(ctx, geom::line_path(x0, y0, x1, y1));
}

void text_command(CommandContext& ctx, Arguments args) {
    if (args.empty())
        return ctx.out("Syntax Error: text <text>");
    elements::TextPayload text;
    // All words are joined into one text element; no coordinates or size are read.
    text.text = join_words(args);
    ctx.console.add_element(Element::make(std::move(text)));
}

// Plain numbers in scene units, in pairs; both words make a closed polygon.
void polygon_command(CommandContext& ctx, Arguments args) {
    std::vector<geom::Point> points;
    // An empty or odd word count is refused before any parsing.
    bool readable = !args.empty() && args.size() % 2 == 0;
    for (std::size_t i = 0; readable && i + 1 < args.size(); i += 2) {
        // Unlike the other shapes, coordinates are plain numbers in scene units with no unit
        // words. For example, "0 0 10 0 10 10" gives three points.
        const auto x = parse_real(args[i]), y = parse_real(args[i + 1]);
        // The loop stops at the first pair that fails to parse or is not finite.
        readable = x && y && std::isfinite(*x) && std::isfinite(*y);
        if (readable)
            points.push_back({*x, *y});
    }
    if (!readable)
        return ctx.out(
            fmt::format("Syntax Error: {} <x> <y> [<x> <y>]... (pairs of numbers)", ctx.command));
    add_path(ctx, geom::polygon_path(points));
}

} // namespace

void register_shape_commands(CommandTable& table) {
    table.add("path", path_command);
    table.add("circle", circle_command);
    table.add("ellipse", ellipse_command);
    table.add("rect", rect_command);
    table.add("line", line_command);
    table.add("text", text_command);
    table.add("polygon", polygon_command);
    // polyline reuses the polygon handler unchanged.
    table.add("polyline", polygon_command);
}

} // namespace vantrel::console
