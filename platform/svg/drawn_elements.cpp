// The drawn elements: paths and basic shapes, text, images, and generic elements.
#include "platform/geom/ascii_case.h"
#include "platform/geom/length.h"
#include "platform/geom/path_data.h"
#include "platform/geom/shapes.h"
#include "platform/geom/viewbox.h"
#include "platform/image/codec.h"
#include "platform/svg/attribute_text.h"
#include "platform/svg/picture_source.h"
#include "platform/svg/walker.h"

#include <fmt/format.h>

namespace vantrel::svg::detail {
namespace {

// Next node in document order within the subtree of top, entering node's children only when
// enter is true; a null node at the end. Iterative, so deep nesting costs no stack.
pugi::xml_node next_within(pugi::xml_node node, pugi::xml_node top, bool enter) {
    // Returns the first child only when entering; otherwise climbs until a node has a next
    // sibling, never above top, so the walk stays inside the subtree.
    if (enter && node.first_child())
        return node.first_child();
    while (node != top && !node.next_sibling())
        node = node.parent();
    // Reaching top means the subtree is finished, and the null node ends the caller's loop.
    return node == top ? pugi::xml_node() : node.next_sibling();
}

bool carries_text(pugi::xml_node el) {
    const auto name = local_name(el.name());
    // Only these elements are entered for character data; text inside any other element nested in
    // a text is not gathered.
    return name == "tspan" || name == "a" || name == "textPath" || name == "tref";
}

void gather_text(pugi::xml_node text_element, std::string& out) {
    // Appends pcdata and CDATA in document order, so "<text>a<tspan>b</tspan>c</text>" gives "abc"
    // before white space is handled.
    for (pugi::xml_node node = text_element.first_child(); node;) {
        const bool is_text = node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
        if (is_text)
            out += node.value();
        const bool enter = node.type() == pugi::node_element && carries_text(node);
        node = next_within(node, text_element, enter);
    }
}

// The first own value of an attribute among the text's tspans (document order).
std::string_view first_tspan_attribute(pugi::xml_node text_element, const char* name) {
    for (pugi::xml_node node = text_element.first_child(); node;) {
        // Only tspans are entered, so a tspan nested inside another tspan is searched, but one
        // inside an a or textPath is not.
        const bool is_tspan =
            node.type() == pugi::node_element && local_name(node.name()) == "tspan";
        if (is_tspan) {
            if (auto a = node.attribute(name))
                return a.value();
        }
        node = next_within(node, text_element, is_tspan);
    }
    return {};
}

} // namespace

void Walker::set_paint(Node& node, const Values& values, const Context& ctx,
                       double font_size) const {
    // `color` starts black, as in every renderer: where it is unset, or names no colour (the
    // seed "none", which `color` does not take), currentColor paints black.
    const geom::Color black = geom::Color::from_rgb(0, 0, 0);
    // An unset or unreadable `color` falls back to black. A value that holds no colour, such as
    // the seed "none", is also replaced, so currentColor never paints none.
    geom::Color current = geom::Color::parse(values.get("color"), black).value_or(black);
    if (!current.has_value())
        current = black;
    const auto paint = [&](const char* name, const char* opacity_name, geom::Color fallback) {
        // The fallback stays when the property is unset or its text is no paint.
        geom::Color color = fallback;
        if (const auto text = values.find(name))
            color = parse_paint(*text, current).value_or(fallback);
        // Opacity folds into alpha after the paint is chosen; an opacity that does not parse
        // leaves the colour unchanged.
        if (const auto text = values.find(opacity_name)) {
            if (auto opacity = parse_opacity(*text))
                color = color.with_opacity_folded(*opacity);
        }
        return color;
    };
    node.fill = paint("fill", "fill-opacity", geom::Color::from_rgb(0, 0, 0));
    node.stroke = paint("stroke", "stroke-opacity", geom::Color::none());
    if (const auto text = values.find("stroke-width")) {
        // A negative or unreadable stroke-width leaves stroke_width unset rather than zero.
        if (auto w = length_in(*text, ctx, Axis::other, font_size, options_.ppi); w && *w >= 0) {
            node.stroke_width = *w;
        }
    }
}

void Walker::add_path(pugi::xml_node el, std::string_view tag, Values values, const Context& ctx) {
    Node node;
    node.kind = NodeKind::path;
    node.tag = geom::ascii_lower(tag);
    // The inherited matrix is applied after the element's own transform, so user coordinates go
    // through the own transform first.
    node.transform = ctx.matrix * own_transform(el, values, ctx);
    const double font_size = font_size_of(values, ctx);
    // Geometry is read only from the element's own values, never from inherited ones; a missing or
    // unreadable length gives nullopt, which the shapes below mostly turn into 0.
    const auto number = [&](const char* name, Axis axis) -> std::optional<double> {
        const auto text = values.find_own(name);
        return text ? length_in(*text, ctx, axis, font_size, options_.ppi) : std::nullopt;
    };
    if (tag == "path") {
        if (const auto d = el.attribute("d")) {
            // Reserving by command_count avoids most regrowth while the parser appends segments.
            node.path.reserve(command_count(d.value()));
            const auto result = geom::parse_path_data(d.value(), node.path);
            // Bad path data is reported through fail_at with the parser's message and the offset
            // into d.
            if (!result) {
                fail_at(el, fmt::format("bad path data: {} at offset {} of its d", result.message,
                                        result.offset));
            }
        }
    } else if (tag == "rect") {
        // rx and ry stay optional, so a missing corner radius reaches rect_path unset rather than
        // as 0.
        node.path = geom::rect_path(
            number("x", Axis::x).value_or(0), number("y", Axis::y).value_or(0),
            number("width", Axis::x).value_or(0), number("height", Axis::y).value_or(0),
            number("rx", Axis::x), number("ry", Axis::y));
    } else if (tag == "circle") {
        node.path =
            geom::circle_path(number("cx", Axis::x).value_or(0), number("cy", Axis::y).value_or(0),
                              number("r", Axis::other).value_or(0));
    } else if (tag == "ellipse") {
        node.path = geom::ellipse_path(
            number("cx", Axis::x).value_or(0), number("cy", Axis::y).value_or(0),
            number("rx", Axis::x).value_or(0), number("ry", Axis::y).value_or(0));
    } else if (tag == "line") {
        node.path =
            geom::line_path(number("x1", Axis::x).value_or(0), number("y1", Axis::y).value_or(0),
                            number("x2", Axis::x).value_or(0), number("y2", Axis::y).value_or(0));
    } else if (const auto points = el.attribute("points")) {
        const auto list = geom::parse_points(points.value());
        node.path = tag == "polygon" ? geom::polygon_path(list) : geom::polyline_path(list);
    }
    set_paint(node, values, ctx, font_size);
    // find_own means an id is never taken from an ancestor or from the use that draws the element.
    if (const auto id = values.find_own("id"))
        node.id = std::string(*id);
    // values is moved only after every read of it above.
    node.values = std::move(values);
    push(std::move(node), ctx);
}

namespace {

// What a node holds, about: its own size, its path's segments, its picture's pixels and its
// texts. Enough to bound memory, not an exact count of the allocator's bytes.
std::size_t node_bytes(const Node& node) {
    std::size_t bytes =
        sizeof(Node) + node.tag.size() + node.id.size() + node.path.size() * sizeof(geom::Segment);
    if (node.text)
        bytes += sizeof(TextContent) + node.text->text.size() + node.text->font_family.size();
    // Pixels are counted at one byte per band, so a 100 x 50 RGB picture adds 15000.
    if (node.picture)
        bytes += static_cast<std::size_t>(node.picture->width()) *
                 static_cast<std::size_t>(node.picture->height()) *
                 static_cast<std::size_t>(node.picture->bands());
    return bytes;
}

} // namespace

void Walker::push(Node node, const Context& ctx) {
    const std::size_t bytes = node_bytes(node);
    // Only nodes drawn through use count against max_use_bytes. Once the total is over, each
    // further such node is dropped, with a single warning, while directly drawn nodes are still
    // kept.
    if (ctx.use_depth > 0) {
        use_bytes_ += bytes;
        if (use_bytes_ > options_.max_use_bytes) {
            if (!use_budget_warned_) {
                warn(fmt::format("'use' references draw more than {} MB; the rest are left out",
                                 options_.max_use_bytes >> 20));
                use_budget_warned_ = true;
            }
            return;
        }
    }
    // The callback sees only nodes that are kept, and before they are stored, so if it throws, the
    // node is not added.
    if (options_.on_node_bytes)
        options_.on_node_bytes(bytes);
    document_.nodes.push_back(std::move(node));
}

void Walker::add_text(pugi::xml_node el, Values values, const Context& ctx) {
    Node node;
    node.kind = NodeKind::text;
    node.tag = "text";
    node.transform = ctx.matrix * own_transform(el, values, ctx);
    node.text = std::make_unique<TextContent>();
    TextContent& t = *node.text;
    std::string raw;
    gather_text(el, raw);
    // The xml:space value is trimmed, so " preserve " still keeps white space; any other value
    // collapses it.
    t.text = handle_white_space(raw, trim(values.get("xml:space")) == "preserve");
    t.font_size = font_size_of(values, ctx);
    const auto coordinate = [&](const char* name, Axis axis) {
        // x and y come from the text itself when it sets them, else from the first tspan that
        // does. Only the first item of the list is used, and a missing or unreadable value gives
        // 0.
        std::string_view text = values.get(name);
        if (!values.find_own(name))
            text = first_tspan_attribute(el, name);
        return length_in(first_of_list(text), ctx, axis, t.font_size, options_.ppi).value_or(0.0);
    };
    t.x = coordinate("x", Axis::x);
    t.y = coordinate("y", Axis::y);
    // unquoted strips one pair of quotes around the whole family text, not around each name in a
    // list.
    t.font_family = unquoted(values.get("font-family"));
    t.font_weight = std::string(trim(values.get("font-weight", "normal")));
    t.font_style = std::string(trim(values.get("font-style", "normal")));
    t.anchor = std::string(trim(values.get("text-anchor", "start")));
    set_paint(node, values, ctx, t.font_size);
    if (const auto id = values.find_own("id"))
        node.id = std::string(*id);
    node.values = std::move(values);
    push(std::move(node), ctx);
}

void Walker::add_image(pugi::xml_node el, Values values, const Context& ctx) {
    const auto href = href_of(values);
    // A missing or blank reference gives no node and no warning.
    if (!href || trim(*href).empty())
        return;
    // Messages name the reference, cut short: a data URI can be megabytes long.
    const std::string shown =
        href->size() > 60 ? std::string(href->substr(0, 57)) + "..." : std::string(*href);
    // A fetch failure or a decode exception becomes a warning that leaves the picture out, rather
    // than stopping the read.
    const PictureBytes bytes = fetch_picture(*href, folder_, options_.max_picture_bytes);
    if (!bytes.ok) {
        warn(fmt::format("picture '{}' is left out: {}", shown, bytes.error));
        return;
    }
    Node node;
    try {
        node.picture = std::make_unique<image::Image>(image::decode_image(bytes.bytes, shown));
    } catch (const std::exception& e) {
        warn(fmt::format("picture '{}' is left out: {}", shown, e.what()));
        return;
    }
    // A picture that decodes to nothing is dropped without a warning.
    if (node.picture->empty())
        return;
    const double font_size = font_size_of(values, ctx);
    const auto number = [&](const char* name, Axis axis) -> std::optional<double> {
        const auto text = values.find_own(name);
        return text ? length_in(*text, ctx, axis, font_size, options_.ppi) : std::nullopt;
    };
    const double pw = node.picture->width(), ph = node.picture->height();
    // A missing (or "auto") size is the picture's own.
    const geom::Viewport place{number("x", Axis::x).value_or(0), number("y", Axis::y).value_or(0),
                               number("width", Axis::x).value_or(pw),
                               number("height", Axis::y).value_or(ph)};
    geom::PreserveAspectRatio aspect;
    if (const auto text = values.find_own("preserveAspectRatio")) {
        aspect = geom::PreserveAspectRatio::parse(*text).value_or(aspect);
    }
    // Maps the picture's pixel rectangle into the placed viewport as preserveAspectRatio says; an
    // unreadable preserveAspectRatio keeps the default.
    const auto map = geom::viewbox_transform(geom::ViewBox{0, 0, pw, ph}, place, aspect);
    // No mapping, or a non-positive width or height, gives no node.
    if (!map || place.width <= 0 || place.height <= 0)
        return; // SVG draws nothing
    node.kind = NodeKind::image;
    node.tag = "image";
    // The pixel-to-place map is applied first, then the element's transform, then the inherited
    // matrix.
    node.transform = ctx.matrix * own_transform(el, values, ctx) * *map;
    set_paint(node, values, ctx, font_size);
    if (const auto id = values.find_own("id"))
        node.id = std::string(*id);
    node.values = std::move(values);
    push(std::move(node), ctx);
}

// Generic nodes get no paint, so stroke, fill and stroke_width stay unset; their tag is kept as
// the caller gives it.
void Walker::add_generic(pugi::xml_node el, std::string tag, Values values, const Context& ctx) {
    Node node;
    node.kind = NodeKind::generic;
    node.tag = std::move(tag);
    node.transform = ctx.matrix * own_transform(el, values, ctx);
    if (const auto id = values.find_own("id"))
        node.id = std::string(*id);
    node.values = std::move(values);
    push(std::move(node), ctx);
}

} // namespace vantrel::svg::detail
