// Matrix commands on the selection: listings of rotation, scale, translation and matrix, and
// flip, rotate, scale, translate, their _to forms, resize, matrix, reset and reify. A
// transform acts after each element's own matrix; locked elements only ever move.
#include "console/console.h"
#include "console/element_support.h"
#include "console/listing.h"
#include "console/parsers.h"
#include "kernel/elements/element_lock.h"

#include <cmath>
#include <fmt/format.h>
#include <functional>
#include <numbers>

namespace vantrel::console {
namespace {

using elements::Element;
using elements::Elemental;
using elements::ElementPtr;
using geom::Matrix;

bool finite(const Matrix& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

// The element's rotation in turns, in (-0.5, 0.5].
double rotation_turns(const Matrix& m) {
    const double turns = m.rotation_angle() / (2.0 * std::numbers::pi);
    return turns <= -0.5 ? turns + 1.0 : turns;
}

// The selection bounds' centre, or the origin when the selection has no box.
geom::Point bounds_centre(const Elemental& store) {
    if (auto b = store.bounds())
        return {((*b)[0] + (*b)[2]) / 2.0, ((*b)[1] + (*b)[3]) / 2.0};
    return {0.0, 0.0};
}

// Optional centre words after the transform's own: each missing one is the bounds' centre.
geom::Point centre_from(CommandContext& ctx, const Elemental& store, Arguments args,
                        std::size_t first) {
    geom::Point centre = bounds_centre(store);
    if (args.size() > first)
        centre.x = ctx.length_x(args[first]);
    if (args.size() > first + 1)
        centre.y = ctx.length_y(args[first + 1]);
    return centre;
}

// Applies a transform to each chosen element (skipping locked ones unless `moves_locked`),
// `transform_for` giving it per element; an element whose transform cannot be made, or
// whose matrix would stop being finite, is left as it was and the line answers "Invalid value"
// once. The scene is refreshed either way.
void apply_each(CommandContext& ctx, Elemental& store, const std::vector<ElementPtr>& chosen,
                bool moves_locked,
                const std::function<std::optional<Matrix>(const Element&)>& transform_for) {
    bool invalid = false;
    {
        const Elemental::BoundsDeferral once(store);
        for (const auto& e : chosen) {
            if (!moves_locked && elements::is_locked(*e))
                continue;
            const auto transform = transform_for(*e);
            Matrix result = e->matrix;
            if (transform)
                result.post(*transform);
            if (!transform || !finite(*transform) || !finite(result)) {
                invalid = true;
                continue;
            }
            e->matrix = result;
            store.modified(e);
        }
    }
    if (invalid)
        ctx.out("Invalid value");
    refresh_scene(ctx);
}

// The listing form each of the four commands shares with its _to form.
Handler listing_or(std::string heading, std::function<std::string(const Matrix&)> value,
                   Handler change) {
    return [heading, value, change](CommandContext& ctx, Arguments args) {
        Elemental* store = store_or_answer(ctx);
        if (!store)
            return;
        if (args.empty()) {
            return stream_element_listing(
                ctx, *store, heading, [&](std::size_t i, const Element& e) {
                    return fmt::format("{}: {} - {}", i, value(e.matrix), listed_name(e));
                });
        }
        const auto chosen = emphasized_elements(*store);
        if (chosen.empty())
            return ctx.out("No selected elements.");
        change(ctx, args);
    };
}

std::string rotate_text(const Matrix& m) {
    return fmt::format("rotate({:f}turn)", rotation_turns(m));
}
std::string scale_text(const Matrix& m) {
    return fmt::format("scale({:f}, {:f})", m.a, m.d);
}
std::string translate_text(const Matrix& m) {
    return fmt::format("translate({:f}, {:f})", m.e, m.f);
}

void rotate_change(CommandContext& ctx, Arguments args) {
    Elemental& store = *ctx.elements;
    const auto angle = parse_angle(args[0]);
    if (!angle)
        return ctx.out("Invalid value"), refresh_scene(ctx);
    const geom::Point c = centre_from(ctx, store, args, 1);
    const Matrix turn = Matrix::rotation(*angle, c.x, c.y);
    apply_each(ctx, store, emphasized_elements(store), false, [&](const Element&) { return turn; });
}

void rotate_to_change(CommandContext& ctx, Arguments args) {
    Elemental& store = *ctx.elements;
    const auto angle = parse_angle(args[0]);
    if (!angle)
        return ctx.out("Invalid Value.");
    const geom::Point c = centre_from(ctx, store, args, 1);
    apply_each(ctx, store, emphasized_elements(store), false, [&](const Element& e) {
        const double current = rotation_turns(e.matrix) * 2.0 * std::numbers::pi;
        return std::optional(Matrix::rotation(*angle - current, c.x, c.y));
    });
}

// sx [sy [cx [cy]]]: the factors, or nothing after answering.
std::optional<std::pair<double, double>> scale_factors(CommandContext& ctx, Arguments args) {
    const auto sx = ctx.scale(args[0]);
    const auto sy = args.size() > 1 ? ctx.scale(args[1]) : sx;
    if (!sx || !sy || !std::isfinite(*sx) || !std::isfinite(*sy)) {
        ctx.out("Invalid value");
        refresh_scene(ctx);
        return std::nullopt;
    }
    if (*sx == 0.0 || *sy == 0.0) {
        ctx.out("Scaling by Zero Error");
        return std::nullopt;
    }
    return std::pair{*sx, *sy};
}

void scale_change(CommandContext& ctx, Arguments args) {
    Elemental& store = *ctx.elements;
    const auto factors = scale_factors(ctx, args);
    if (!factors)
        return;
    const geom::Point c = centre_from(ctx, store, args, 2);
    const Matrix scaling = Matrix::scaling(factors->first, factors->second, c.x, c.y);
    apply_each(ctx, store, emphasized_elements(store), false,
               [&](const Element&) { return scaling; });
}

void scale_to_change(CommandContext& ctx, Arguments args) {
    Elemental& store = *ctx.elements;
    const auto factors = scale_factors(ctx, args);
    if (!factors)
        return;
    const geom::Point c = centre_from(ctx, store, args, 2);
    // An element turned a quarter has a = d = 0: no factor brings it to the asked scale.
    apply_each(ctx, store, emphasized_elements(store), false,
               [&](const Element& e) -> std::optional<Matrix> {
                   if (e.matrix.a == 0.0 || e.matrix.d == 0.0)
                       return std::nullopt;
                   return Matrix::scaling(factors->first / e.matrix.a, factors->second / e.matrix.d,
                                          c.x, c.y);
               });
}

void translate_change(CommandContext& ctx, Arguments args) {
    Elemental& store = *ctx.elements;
    const double tx = ctx.length_x(args[0]);
    const double ty = args.size() > 1 ? ctx.length_y(args[1]) : 0.0;
    const Matrix move = Matrix::translation(tx, ty);
    apply_each(ctx, store, emphasized_elements(store), true, [&](const Element&) { return move; });
}

void translate_to_change(CommandContext& ctx, Arguments args) {
    Elemental& store = *ctx.elements;
    const double tx = ctx.length_x(args[0]);
    const double ty = args.size() > 1 ? ctx.length_y(args[1]) : 0.0;
    apply_each(ctx, store, emphasized_elements(store), true, [&](const Element& e) {
        return std::optional(Matrix::translation(tx - e.matrix.e, ty - e.matrix.f));
    });
}

void flip_command(CommandContext& ctx, Arguments args) {
    Elemental* store = store_or_answer(ctx);
    if (!store)
        return;
    if (args.empty())
        return ctx.out("flip <x|y>");
    const auto chosen = emphasized_elements(*store);
    if (chosen.empty())
        return;
    const geom::Point c = bounds_centre(*store);
    const bool across_x = ascii_lower(args[0]) == "y";
    const Matrix mirror =
        across_x ? Matrix::scaling(-1.0, 1.0, c.x, c.y) : Matrix::scaling(1.0, -1.0, c.x, c.y);
    apply_each(ctx, *store, chosen, false, [&](const Element&) { return mirror; });
}

void resize_command(CommandContext& ctx, Arguments args) {
    Elemental* store = store_or_answer(ctx);
    if (!store)
        return;
    if (args.size() < 4)
        return ctx.out("Too few arguments (needs x, y, width, height)");
    const CommandContext& c = ctx;
    const double x = c.length_x(args[0]), y = c.length_y(args[1]);
    const double w = c.length_x(args[2]), h = c.length_y(args[3]);
    const auto bounds = store->bounds();
    if (!bounds || emphasized_elements(*store).empty())
        return;
    const double bw = (*bounds)[2] - (*bounds)[0], bh = (*bounds)[3] - (*bounds)[1];
    if (bw == 0.0 || bh == 0.0)
        return;
    if (!(w > 0.0 && h > 0.0 && std::isfinite(x) && std::isfinite(y)))
        return ctx.out("Invalid value");
    Matrix fit = Matrix::translation(-(*bounds)[0], -(*bounds)[1]);
    fit.post_scale(w / bw, h / bh).post_translate(x, y);
    apply_each(ctx, *store, emphasized_elements(*store), false,
               [&](const Element&) { return fit; });
}

void matrix_command(CommandContext& ctx, Arguments args) {
    Elemental* store = store_or_answer(ctx);
    if (!store)
        return;
    if (args.empty()) {
        return stream_element_listing(
            ctx, *store, "Matrix Values:", [](std::size_t i, const Element& e) {
                return fmt::format("{}: {} - {}", i, e.matrix.to_text(), listed_name(e));
            });
    }
    const auto chosen = emphasized_elements(*store);
    if (chosen.empty())
        return ctx.out("No selected elements.");
    if (args.size() != 6)
        return ctx.out("Requires six matrix parameters");
    const auto a = parse_real(args[0]), b = parse_real(args[1]);
    const auto c = parse_real(args[2]), d = parse_real(args[3]);
    const Matrix m(a.value_or(NAN), b.value_or(NAN), c.value_or(NAN), d.value_or(NAN),
                   ctx.length_x(args[4]), ctx.length_y(args[5]));
    if (!finite(m)) {
        ctx.out("Invalid value");
        return refresh_scene(ctx);
    }
    // A matrix without an inverse flattens every shape onto a line or a point, and nothing
    // brings it back: refused like a scale by zero.
    if (m.a * m.d - m.b * m.c == 0.0)
        return ctx.out("Scaling by Zero Error");
    {
        const Elemental::BoundsDeferral once(*store);
        for (const auto& e : chosen) {
            if (elements::is_locked(*e))
                continue;
            e->matrix = m;
            store->modified(e);
        }
    }
    refresh_scene(ctx);
}

// reset and reify: per unlocked selected element `act`, then the answer it gives.
Handler each_unlocked(std::function<std::string(Elemental&, const ElementPtr&)> act) {
    return [act](CommandContext& ctx, Arguments) {
        Elemental* store = store_or_answer(ctx);
        if (!store)
            return;
        {
            const Elemental::BoundsDeferral once(*store);
            for (const auto& e : emphasized_elements(*store)) {
                if (!elements::is_locked(*e))
                    ctx.out(act(*store, e));
            }
        }
        refresh_scene(ctx);
    };
}

// A path takes its matrix into its segments; a text whose matrix only moves and scales evenly
// takes it into its anchor and font size. A picture keeps its matrix: its pixels cannot hold it.
bool reify(Element& e);

// The answer says whether the matrix went into the element or what kept it.
std::string reify_one(Elemental& store, const ElementPtr& e) {
    const std::string name = listed_name(*e);
    if (reify(*e)) {
        store.altered(e);
        return fmt::format("reified - {}", name);
    }
    if (e->is_image())
        return fmt::format("left as it was - {}: a picture keeps its matrix", name);
    if (e->text())
        return fmt::format(
            "left as it was - {}: a rotated or unevenly scaled text keeps its matrix", name);
    return fmt::format("left as it was - {}", name);
}

bool reify(Element& e) {
    if (auto p = e.path()) {
        p->transform(e.matrix);
        e.matrix = Matrix::identity();
        return true;
    }
    if (auto t = e.text()) {
        const Matrix& m = e.matrix;
        if (m.b != 0.0 || m.c != 0.0 || m.a != m.d || m.a <= 0.0)
            return false;
        const geom::Point anchor = m.apply({t->x, t->y});
        t->x = anchor.x;
        t->y = anchor.y;
        t->font_size *= m.a;
        e.matrix = Matrix::identity();
        return true;
    }
    return false;
}

} // namespace

void register_transform_commands(CommandTable& table) {
    table.add("rotate", listing_or("Rotate Values:", rotate_text, rotate_change));
    table.add("rotate_to", listing_or("Rotate Values:", rotate_text, rotate_to_change));
    table.add("scale", listing_or("Scale Values:", scale_text, scale_change));
    table.add("scale_to", listing_or("Scale Values:", scale_text, scale_to_change));
    table.add("translate", listing_or("Translate Values:", translate_text, translate_change));
    table.add("translate_to", listing_or("Translate Values:", translate_text, translate_to_change));
    table.add("flip", flip_command);
    table.add("resize", resize_command);
    table.add("matrix", matrix_command);
    table.add("reset", each_unlocked([](Elemental& store, const ElementPtr& e) {
                  const std::string line = fmt::format("reset - {}", listed_name(*e));
                  e->matrix = Matrix::identity();
                  store.modified(e);
                  return line;
              }));
    table.add("reify", each_unlocked(reify_one));
}

} // namespace vantrel::console
