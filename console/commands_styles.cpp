// Stroke, fill and stroke width: listings of every element, and colours set on the selection.
#include "console/console.h"
#include "console/element_support.h"
#include "console/parsers.h"

#include <fmt/format.h>

namespace vantrel::console {
namespace {

using elements::Element;

// Shows "none" both for an unset colour and for one set without a value.
std::string colour_text(const std::optional<geom::Color>& colour) {
    return colour && colour->has_value() ? colour->to_text() : "none";
}

// stroke and fill: one listing and one setter over the chosen member.
Handler colour_command(std::string word, std::string heading,
                       std::optional<geom::Color> Element::*member) {
    // The lambda keeps its own copies of word, heading and member because it outlives this call
    // inside the command table.
    return [word, heading, member](CommandContext& ctx, Arguments args) {
        auto* store = store_or_answer(ctx);
        if (!store)
            return;
        if (args.empty()) {
            return stream_element_listing(
                ctx, *store, heading, [&](std::size_t i, const Element& e) {
                    return fmt::format("{}: {} = {} - {}", i, word, colour_text(e.*member),
                                       listed_name(e));
                });
        }
        // The selection is checked before the colour word, so an empty selection is reported even
        // when the colour is also bad.
        const auto chosen = emphasized_elements(*store);
        if (chosen.empty())
            return ctx.out("No selected elements.");
        const auto colour = parse_color(args[0]);
        if (!colour)
            return ctx.out(fmt::format("Not a colour: {}", args[0]));
        // The deferral is held across the loop, so every altered call happens while it is in
        // place; the scene refresh comes only after all elements are changed.
        const elements::Elemental::BoundsDeferral once(*store);
        for (const auto& e : chosen) {
            e.get()->*member = *colour;
            store->altered(e);
        }
        refresh_scene(ctx);
    };
}

// Any arguments are ignored: this command only lists and never sets a width.
void stroke_width_command(CommandContext& ctx, Arguments) {
    auto* store = store_or_answer(ctx);
    if (!store)
        return;
    stream_element_listing(
        ctx, *store, "Stroke-Width Values:", [](std::size_t i, const Element& e) {
            // An element without a stroke value shows "none". A stroke with no width set shows the
            // default of 1.0.
            const std::string width = !e.has_stroke_value()
                                          ? std::string("none")
                                          : fmt::format("{}", e.stroke_width.value_or(1.0));
            return fmt::format("{}: stroke = {} - {}", i, width, listed_name(e));
        });
}

} // namespace

void register_style_commands(CommandTable& table) {
    // The member pointer picks which colour field one shared handler lists and sets.
    table.add("stroke", colour_command("stroke", "Stroke Values:", &Element::stroke));
    table.add("fill", colour_command("fill", "Fill Values:", &Element::fill));
    table.add("stroke-width", stroke_width_command);
}

} // namespace vantrel::console
