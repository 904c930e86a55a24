// Commands that build on the selection: grid copies, an outline around it, putting it into
// operations, and the raster step of its pictures.
#include "console/console.h"
#include "console/element_support.h"
#include "console/parsers.h"
#include "kernel/device.h"
#include "platform/geom/shapes.h"

#include <cmath>
#include <fmt/format.h>
#include <functional>

namespace vantrel::console {
namespace {

using elements::Elemental;
using elements::ElementPtr;

// Builds a columns × rows block of copies of the selection. Every cell except the first gets one
// clone of each chosen element, shifted by column·dx and row·dy. Zero rows or columns is accepted
// and adds nothing.
void grid_command(CommandContext& ctx, Arguments args) {
    Elemental* store = store_or_answer(ctx);
    if (!store)
        return;
    std::optional<long long> columns, rows;
    if (args.size() >= 4) {
        columns = parse_integer(args[0]);
        rows = parse_integer(args[1]);
    }
    // Distances are read only when all four words are present. With fewer, columns stays empty and
    // the check below answers the syntax error anyway.
    const double dx = args.size() >= 4 ? ctx.length_x(args[2]) : 0.0;
    const double dy = args.size() >= 4 ? ctx.length_y(args[3]) : 0.0;
    if (!columns || !rows || *columns < 0 || *rows < 0 || !std::isfinite(dx) || !std::isfinite(dy))
        return ctx.out("Syntax Error: grid <columns> <rows> <x_distance> <y_distance>");
    const auto chosen = emphasized_elements(*store);
    if (chosen.empty() || !store->bounds())
        return ctx.out("No item selected.");
    std::vector<ElementPtr> copies;
    // Cells are walked row by row. For "grid 3 2" the copies come in the order (1,0), (2,0),
    // (0,1), (1,1), (2,1): five cells times the number of chosen elements.
    for (long long row = 0; row < *rows; ++row) {
        for (long long column = 0; column < *columns; ++column) {
            // The chosen elements themselves fill the first cell.
            if (row == 0 && column == 0)
                continue;
            for (const auto& e : chosen) {
                auto copy = e->clone();
                // For column 2, row 1 and 10mm spacing, the clone is moved by (20mm, 10mm) in
                // scene units on top of its existing matrix.
                copy->matrix.post_translate(static_cast<double>(column) * dx,
                                            static_cast<double>(row) * dy);
                copies.push_back(std::move(copy));
            }
        }
    }
    // All copies are added in one call after both loops.
    store->add_elems(copies);
}

// "2", "2mm" and "-1mm" are whole millimetres; a word after the number is ignored.
std::optional<long long> outline_millimetres(std::string_view word) {
    // The size check keeps a bare "mm" from being cut to an empty word. The suffix is compared in
    // lower case, so "2MM" counts too.
    if (word.size() > 2 && ascii_lower(word.substr(word.size() - 2)) == "mm")
        word.remove_suffix(2);
    return parse_integer(word);
}

void outline_command(CommandContext& ctx, Arguments args) {
    Elemental* store = store_or_answer(ctx);
    if (!store)
        return;
    // The size is checked before the selection, so a bad size is reported even when nothing is
    // selected.
    const auto mm = args.empty() ? std::nullopt : outline_millimetres(args[0]);
    if (!mm)
        return ctx.out("Syntax Error: outline <mm>");
    const auto bounds = store->bounds();
    if (!bounds)
        return ctx.out("Nothing Selected");
    // The box grows by the same amount on every side, and a negative size shrinks it. At 2mm each
    // side moves out by 78.7402 scene units, as the tests expect.
    const double grow = static_cast<double>(*mm) * geom::SCENE_UNITS_PER_MM;
    const double x0 = (*bounds)[0] - grow, y0 = (*bounds)[1] - grow;
    const double x1 = (*bounds)[2] + grow, y1 = (*bounds)[3] + grow;
    // The test is written negated so that a NaN edge also refuses. A shrink of more than half the
    // width or height leaves x1 ≤ x0 or y1 ≤ y0.
    if (!(x1 > x0 && y1 > y0))
        return ctx.out("Nothing to outline: the selection is smaller than that.");
    auto outline = elements::Element::make(geom::rect_path(x0, y0, x1 - x0, y1 - y0));
    // The outline is added in red and then classified on its own. It lands in an operation without
    // pulling the selected elements in with it.
    ctx.console.add_element(outline, geom::Color::from_rgb(255, 0, 0));
    store->classify({outline});
}

// A command over the selection: `act` runs with the emphasized elements, or the line answers
// "No selected elements.".
Handler
on_selection(std::function<void(CommandContext&, Elemental&, std::vector<ElementPtr>)> act) {
    return [act](CommandContext& ctx, Arguments) {
        Elemental* store = store_or_answer(ctx);
        if (!store)
            return;
        auto chosen = emphasized_elements(*store);
        if (chosen.empty())
            return ctx.out("No selected elements.");
        act(ctx, *store, std::move(chosen));
    };
}

// cut, engrave and raster: a new operation of that kind holding the selection.
Handler new_operation_command(std::string kind) {
    return on_selection(
        [kind](CommandContext& ctx, Elemental& store, std::vector<ElementPtr> chosen) {
            auto op = elements::LaserOperation::make({{"operation", Value(kind)}});
            // The operation's children are the selected element pointers themselves, not clones.
            op->children = std::move(chosen);
            store.add_op(op);
            // Kept so that nothing the user made is lost, but no listing, save or plan shows it.
            if (!op->is_cut())
                ctx.out(fmt::format("{} operation added; it is not listed nor sent to this device: "
                                    "only Cut operations are live.",
                                    kind));
        });
}

// With no word, lists each selected picture's current step. With a word, sets the step on every
// selected picture. Selected elements that are not pictures are passed over either way.
void step_command(CommandContext& ctx, Arguments args) {
    Elemental* store = store_or_answer(ctx);
    if (!store)
        return;
    std::vector<ElementPtr> images;
    for (const auto& e : emphasized_elements(*store))
        if (e->is_image())
            images.push_back(e);
    if (args.empty()) {
        if (images.empty())
            return ctx.out("No raster operations selected.");
        for (const auto& e : images)
            ctx.out(fmt::format("Image step for {} is currently: {}", listed_name(*e),
                                e->raster_step()));
        return;
    }
    const auto step = parse_integer(args[0]);
    if (!step || *step < 1)
        return ctx.out("Not integer value for raster step.");
    for (const auto& e : images) {
        // The step is written both to the "raster_step" value and to the payload. The image
        // commands read the payload first and fall back to the value.
        e->values["raster_step"] = std::to_string(*step);
        std::get<elements::ImagePayload>(e->payload).raster_step = *step;
        const double s = static_cast<double>(*step);
        // The matrix becomes a pure scale by the step, so rotation and skew are dropped while the
        // translation stays. A picture rotated and moved to (500, 200) gets (3, 0, 0, 3, 500, 200)
        // for step 3.
        e->matrix = geom::Matrix(s, 0.0, 0.0, s, e->matrix.e, e->matrix.f);
        store->modified(e);
        if (Device* own = ctx.console.device())
            own->signal("element_property_update", {Value(e)});
    }
    // The scene is refreshed even when no picture was selected and nothing changed.
    refresh_scene(ctx);
}

} // namespace

// The three operation words differ only in the kind passed to new_operation_command.
void register_element_commands(CommandTable& table) {
    table.add("grid", grid_command);
    table.add("outline", outline_command);
    table.add("classify",
              on_selection([](CommandContext&, Elemental& store, std::vector<ElementPtr> chosen) {
                  store.classify(chosen);
              }));
    table.add("declassify",
              on_selection([](CommandContext&, Elemental& store, std::vector<ElementPtr> chosen) {
                  store.remove_elements_from_operations(chosen);
              }));
    table.add("cut", new_operation_command("Cut"));
    table.add("engrave", new_operation_command("Engrave"));
    table.add("raster", new_operation_command("Raster"));
    table.add("step", step_command);
}

} // namespace vantrel::console
