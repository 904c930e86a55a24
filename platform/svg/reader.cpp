// The document walk: cascade, inheritance, groups, switch and use; and the entry points.
#include "platform/geom/ascii_case.h"
#include "platform/geom/length.h"
#include "platform/geom/parse_error.h"
#include "platform/geom/transform_parser.h"
#include "platform/geom/viewbox.h"
#include "platform/svg/attribute_text.h"
#include "platform/svg/document.h"
#include "platform/svg/entities.h"
#include "platform/svg/picture_source.h"
#include "platform/svg/walker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <limits>
#include <unordered_set>
#if defined(__unix__)
#include <sys/mman.h>
#endif

namespace vantrel::svg {
namespace detail {
namespace {

// Every tag falls into one of these roles, and walk's switch decides on it: descend into the
// children, place a viewport first, expand a reference, hand the element to one of the add_
// builders, or skip it.
enum class Role {
    group,     // g, a
    svg,       // svg
    switch_,   // switch
    use,       // use
    symbol,    // drawn only through use
    not_drawn, // defs, metadata, ...
    path,      // path and basic shapes
    text,
    image,
    generic,
};

// Lookup is on the tag after resolve_tag, and it is case-sensitive. So "Rect", and a prefixed tag
// whose prefix is not bound to the SVG namespace, fall through to generic. Anything in neither
// table is generic too.
Role role_of(std::string_view tag) {
    static const std::unordered_map<std::string_view, Role> roles = {
        {"g", Role::group},        {"a", Role::group},   {"svg", Role::svg},
        {"switch", Role::switch_}, {"use", Role::use},   {"symbol", Role::symbol},
        {"path", Role::path},      {"rect", Role::path}, {"circle", Role::path},
        {"ellipse", Role::path},   {"line", Role::path}, {"polyline", Role::path},
        {"polygon", Role::path},   {"text", Role::text}, {"image", Role::image},
    };
    // The names keep their SVG spelling ("clipPath", "linearGradient"), so only exact matches are
    // skipped. tspan and textPath are here, so walk never treats them as standalone elements.
    static const std::unordered_set<std::string_view> not_drawn = {
        "defs",           "clipPath",     "mask",     "pattern", "marker",    "linearGradient",
        "radialGradient", "meshgradient", "metadata", "title",   "desc",      "foreignObject",
        "style",          "script",       "filter",   "font",    "font-face", "cursor",
        "view",           "tspan",        "textPath", "stop"};
    // The drawn roles are checked first. A tag in neither table is still kept as a generic node
    // rather than dropped.
    if (auto it = roles.find(tag); it != roles.end())
        return it->second;
    if (not_drawn.contains(tag))
        return Role::not_drawn;
    return Role::generic;
}

// Gives the reference a percentage resolves against. x takes the viewport width and y takes its
// height. Any other axis gets geom::diagonal_reference of both sides.
double reference_of(const Context& ctx, Axis axis) {
    switch (axis) {
    case Axis::x:
        return ctx.viewport_width;
    case Axis::y:
        return ctx.viewport_height;
    case Axis::other:
        break;
    }
    return geom::diagonal_reference(ctx.viewport_width, ctx.viewport_height);
}

} // namespace

// Returns nullopt when the text does not parse as a length. Otherwise it resolves with the
// document's ppi, the axis reference from reference_of, and the given font size for font-relative
// units.
std::optional<double> length_in(std::string_view text, const Context& ctx, Axis axis,
                                double font_size, double ppi) {
    auto length = geom::Length::parse(text);
    if (!length)
        return std::nullopt;
    return length->resolve(geom::LengthContext{ppi, reference_of(ctx, axis), font_size});
}

// Style sheets are collected before the walk starts. A <style> placed after the elements it
// targets therefore still applies to them, as the hidden-element test relies on.
void Walker::read(pugi::xml_node root) {
    root_ = root;
    collect_style_sheets(root);
    Context ctx;
    ctx.matrix = options_.outer_transform;
    Values seed;
    // An empty seed leaves color unset. Any other text, "none" included, becomes the root's
    // inherited color.
    if (!options_.current_color.empty())
        seed.set("color", options_.current_color);
    ctx.inherited = seed.inheritable();
    // The option sizes are resolved with 0 as the percentage reference and 16 as the font size,
    // since nothing encloses the root.
    const geom::LengthContext lc{options_.ppi, 0.0, 16.0};
    ctx.viewport_width = options_.viewport_width.resolve(lc);
    ctx.viewport_height = options_.viewport_height.resolve(lc);
    // The root call has no use size, and is_root makes viewport_context ignore the root's own x
    // and y.
    walk(root, ctx, nullptr, true);
}

// The node's offset in the parsed text goes through positions_, which maps it back to a line and
// column of the text as given. This function always throws.
void Walker::fail_at(pugi::xml_node node, const std::string& message) const {
    const auto [line, column] = positions_.line_column(node.offset_debug());
    throw ReadError(std::string(name_), message, line, column);
}

// Reads only the element's own value, never an inherited one. It returns nullopt when the value is
// absent or is not a length.
std::optional<double> Walker::own_length(const Values& values, std::string_view name,
                                         const Context& ctx, Axis axis, double font_size) const {
    const auto text = values.find_own(name);
    return text ? length_in(*text, ctx, axis, font_size, options_.ppi) : std::nullopt;
}

// This is an iterative depth-first walk. Children are pushed last to first, so they pop in
// document order, and sheets are added in the order they appear. It ignores display, roles and
// defs, so a <style> anywhere counts. A <style> element's own children are never searched.
void Walker::collect_style_sheets(pugi::xml_node root) {
    std::vector<pugi::xml_node> stack{root};
    while (!stack.empty()) {
        pugi::xml_node el = stack.back();
        stack.pop_back();
        const std::string_view name = el.name();
        // A prefixed style element is matched by its suffix, whatever namespace the prefix is
        // bound to.
        if (name == "style" || name.ends_with(":style")) {
            const std::string_view type = el.attribute("type").value();
            // A missing type, or exactly "text/css", is read as CSS. Any other type is skipped,
            // along with the subtree under it.
            if (type.empty() || type == "text/css") {
                std::string css;
                for (pugi::xml_node child : el.children()) {
                    // Text and CDATA pieces are concatenated. Comments and elements inside the
                    // style element are left out of the CSS.
                    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                        css += child.value();
                    }
                }
                sheet_.add(css);
            }
            continue;
        }
        for (pugi::xml_node child = el.last_child(); child; child = child.previous_sibling()) {
            if (child.type() == pugi::node_element)
                stack.push_back(child);
        }
    }
}

// The whole id table is built on the first call and reused afterwards. For duplicate ids,
// try_emplace keeps the first element in document order. The returned pointer points into the map,
// which gets no insertions after it is built.
const pugi::xml_node* Walker::find_by_id(std::string_view id) {
    if (!ids_) {
        ids_.emplace();
        std::vector<pugi::xml_node> stack{root_};
        while (!stack.empty()) {
            pugi::xml_node el = stack.back();
            stack.pop_back();
            if (auto a = el.attribute("id"))
                ids_->try_emplace(a.value(), el);
            for (pugi::xml_node c = el.last_child(); c; c = c.previous_sibling()) {
                if (c.type() == pugi::node_element)
                    stack.push_back(c);
            }
        }
    }
    auto it = ids_->find(id);
    return it == ids_->end() ? nullptr : &it->second;
}

// Strips the prefix only when it is bound to the SVG namespace. The element's own xmlns:prefix
// attributes are checked first, then the inherited values, where cascade stores each declaration
// under its bare prefix. Example: with xmlns:s bound to SVG on the root, "s:path" becomes "path",
// while "o:path" stays as it is.
std::string Walker::resolve_tag(pugi::xml_node el, const Context& ctx) const {
    const std::string_view qualified = el.name();
    const auto colon = qualified.find(':');
    if (colon == std::string_view::npos)
        return std::string(qualified);
    const std::string_view prefix = qualified.substr(0, colon);
    std::optional<std::string_view> uri;
    // If the same prefix is declared more than once, the last declaration wins.
    for (pugi::xml_attribute a : el.attributes()) {
        const std::string_view name = a.name();
        if (name.starts_with("xmlns:") && name.substr(6) == prefix)
            uri = a.value();
    }
    if (!uri && ctx.inherited)
        uri = ctx.inherited->find(prefix);
    if (uri == svg_namespace)
        return std::string(qualified.substr(colon + 1));
    return std::string(qualified);
}

// assignments_ and style_declarations_ are member buffers reused for every element. The returned
// Values chains the element's own packed values onto ctx.inherited, which supplies everything the
// element does not set.
Values Walker::cascade(pugi::xml_node el, const Context& ctx, std::string_view tag) {
    // Presentation attributes, then style sheet rules, then the style attribute, then the
    // sheet's important declarations and last the style attribute's important ones:
    // assignments in that order, the last one of a name winning ("inherit" removes the own
    // value, so the inherited one shows through).
    assignments_.clear();
    std::string_view id, classes, style;
    const auto assign = [&](std::string_view name, std::string_view value) {
        if (trim(value) == "inherit") {
            // A nullopt assignment removes any own value of that name, so a lookup falls through
            // to the parent, as in the inherit_takes_the_use_value test.
            assignments_.emplace_back(name, std::nullopt);
        } else {
            assignments_.emplace_back(name, value);
        }
    };
    for (pugi::xml_attribute a : el.attributes()) {
        const std::string_view name = a.name();
        const std::string_view value = a.value();
        // Namespace declarations bypass assign, so "inherit" is never taken as a keyword there. A
        // prefixed declaration is stored under the bare prefix, which is what resolve_tag and the
        // tests look up.
        if (name == "xmlns") {
            assignments_.emplace_back(name, value);
        } else if (name.starts_with("xmlns:")) {
            assignments_.emplace_back(name.substr(6), value);
        } else if (name == "d" || name == "points") {
            continue; // held as the node's geometry, not a second time as text
        } else {
            // id, class and style are captured for rule matching and for the style parse, and are
            // still assigned as ordinary values.
            if (name == "id")
                id = value;
            if (name == "class")
                classes = value;
            if (name == "style")
                style = value;
            assign(name, value);
        }
    }
    // This points either into the match cache or to uncached_match_. It stays valid only until the
    // next matching_rules call, and it is fully used before cascade returns.
    const std::vector<const Declaration*>* rules =
        sheet_.empty() ? nullptr : &matching_rules(tag, id, classes);
    style_declarations_.clear();
    if (!style.empty())
        style_declarations_ = parse_declarations(style);
    // Two passes, normal declarations first and then important ones, with rules before the style
    // attribute in each. Example: a rule ".c{stroke:green !important}" against style="stroke:red"
    // assigns red in the first pass and green in the second, so green wins.
    for (const bool important : {false, true}) {
        if (rules) {
            for (const Declaration* d : *rules) {
                if (d->important == important)
                    assign(d->name, d->value);
            }
        }
        for (const auto& d : style_declarations_) {
            if (d.important == important)
                assign(d.name, d.value);
        }
    }
    return Values(ctx.inherited, PackedValues::from_assignments(assignments_));
}

// The returned reference stays valid until the next call, because uncached_match_ is overwritten
// each time. When the sheet has no id rules, an element's id cannot match anything, so the cached
// tag-and-class result is enough.
const std::vector<const Declaration*>&
Walker::matching_rules(std::string_view tag, std::string_view id, std::string_view classes) {
    // Elements of a drawing share a few tag and class combinations; ids are unique, so an
    // element with an id is matched afresh when the sheet has id rules.
    if (!id.empty() && sheet_.has_id_rules()) {
        uncached_match_ = sheet_.matching(tag, id, classes);
        return uncached_match_;
    }
    // The NUL keeps tag "a" with classes "bc" apart from tag "ab" with classes "c". The class text
    // is the raw attribute, so "x y" and "y x" get separate entries.
    match_key_.assign(tag).push_back('\0');
    match_key_.append(classes);
    auto it = match_cache_.find(match_key_);
    if (it == match_cache_.end()) {
        it = match_cache_.emplace(match_key_, sheet_.matching(tag, {}, classes)).first;
    }
    return it->second;
}

// Returns the identity when there is no transform attribute. Percentages and font-relative units
// inside it resolve against the ctx passed in, which callers give as the parent context.
Matrix Walker::own_transform(pugi::xml_node el, const Values& values, const Context& ctx) const {
    const auto text = values.find_own("transform");
    if (!text)
        return {};
    try {
        return geom::parse_transform(*text,
                                     geom::TransformContext{options_.ppi, ctx.viewport_width,
                                                            ctx.viewport_height, ctx.font_size});
    } catch (const geom::ParseError& e) {
        // A malformed transform stops the whole read with the element's position, instead of
        // drawing the element untransformed.
        fail_at(el, fmt::format("<{}> has a bad transform: {}", el.name(), e.what()));
    }
}

// Percent, em and ex are relative to the parent's computed size, with ex taken as half an em.
// Other units are resolved to an absolute size. Example: under a parent of 20, "150%" gives 30,
// "2em" gives 40, and "1ex" gives 10. Text that does not parse keeps the parent's size.
double Walker::font_size_of(const Values& values, const Context& ctx) const {
    const auto own = values.find_own("font-size");
    if (!own)
        return ctx.font_size; // inherited sizes arrive computed
    auto length = geom::Length::parse(*own);
    if (!length)
        return ctx.font_size;
    using geom::LengthUnit;
    switch (length->unit) {
    case LengthUnit::Percent:
        return ctx.font_size * length->value / 100.0;
    case LengthUnit::Em:
        return ctx.font_size * length->value;
    case LengthUnit::Ex:
        return ctx.font_size * length->value / 2.0;
    default:
        return length->resolve(options_.ppi);
    }
}

// Uses get, so an inherited visibility counts. A hidden group therefore hides descendants unless
// one of them sets visible. walk only consults this for drawn leaves, never for groups.
bool Walker::hidden(const Values& values) const {
    const auto v = trim(values.get("visibility"));
    return v == "hidden" || v == "collapse";
}

// These conditions are tested only for the children of a switch. Elsewhere in the walk,
// conditional attributes have no effect.
bool Walker::conditions_pass(pugi::xml_node el) const {
    // No extension is implemented, so any requiredExtensions fails (this is what skips a
    // drawing program's private foreignObject branch).
    if (el.attribute("requiredExtensions"))
        return false;
    // A present but blank requiredFeatures fails. Any non-empty value passes without being
    // examined.
    if (auto f = el.attribute("requiredFeatures"); f && trim(f.value()).empty())
        return false;
    // Compares only the primary subtags, case-insensitively. Example: "de,en-GB" passes when the
    // language is "en", because "en-GB" reduces to "en". An entry with nothing before its comma
    // reduces to "".
    if (auto langs = el.attribute("systemLanguage")) {
        const auto primary = [](std::string_view tag) {
            return geom::ascii_lower(trim(tag.substr(0, tag.find('-'))));
        };
        const std::string wanted = primary(options_.language);
        std::string_view list = langs.value();
        bool any = false;
        while (!list.empty()) {
            const auto comma = list.find(',');
            if (primary(list.substr(0, comma)) == wanted)
                any = true;
            list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        }
        if (!any)
            return false;
    }
    return true;
}

// Non-element nodes are ignored. The limits on depth and on use expansion are checked before any
// work on the element, and each of them warns at most once per read.
void Walker::walk(pugi::xml_node el, const Context& ctx, const UseSize* use_size, bool is_root) {
    if (el.type() != pugi::node_element)
        return;
    // Often enough for a dialog's bar and a cancel to feel immediate, rare enough to cost
    // nothing; the element's place in the text stands for the work done.
    if (options_.on_progress && ++walked_ % 4096 == 0 && size_ > 0) {
        // A use walks an element met before: the bar never goes back.
        furthest_ = std::max(
            furthest_, static_cast<std::size_t>(std::max<std::ptrdiff_t>(el.offset_debug(), 0)));
        options_.on_progress(std::min(1.0, double(furthest_) / double(size_)));
    }
    // Once the depth limit is passed, the element and its whole subtree are dropped.
    if (ctx.depth > options_.max_nesting_depth) {
        if (!depth_warned_) {
            warn(fmt::format("elements nested more than {} deep are left out",
                             options_.max_nesting_depth));
            depth_warned_ = true;
        }
        return;
    }
    // Past the memory budget nothing more is drawn through use: the warning is given already.
    if (ctx.use_depth > 0 && use_bytes_ > options_.max_use_bytes)
        return;
    // The counter runs before the role check, so skipped kinds met inside a use count against the
    // budget too.
    if (ctx.use_depth > 0 && ++use_elements_ > options_.max_use_elements) {
        if (!use_budget_warned_) {
            warn(fmt::format("'use' references draw more than {} elements; the rest are left out",
                             options_.max_use_elements));
            use_budget_warned_ = true;
        }
        return;
    }
    const std::string tag = resolve_tag(el, ctx);
    const Role role = role_of(tag);
    // A symbol is drawn only when walk_use passes a size, so a symbol met in place draws nothing.
    if (role == Role::not_drawn || (role == Role::symbol && !use_size))
        return;
    Values values = cascade(el, ctx, tag);
    // Only the element's own display is consulted. Returning here also skips all descendants, even
    // those set to display visible.
    if (const auto display = values.find_own("display"); display && trim(*display) == "none") {
        return;
    }

    switch (role) {
    case Role::group:
    case Role::svg:
    case Role::symbol:
    case Role::switch_: {
        // The font size, transform and depth are computed against the parent context, then the
        // element's inheritable values become the children's parent values.
        Context inner = ctx;
        inner.inherited = values.inheritable();
        inner.font_size = font_size_of(values, ctx);
        inner.matrix = ctx.matrix * own_transform(el, values, ctx);
        inner.depth = ctx.depth + 1;
        // After this, inner carries the viewport's mapping and its size, so children's percentages
        // refer to this viewport.
        if (role == Role::svg || role == Role::symbol) {
            auto placed = viewport_context(el, values, inner, use_size, is_root);
            if (!placed)
                return; // a zero-sized viewBox draws nothing
            inner = *placed;
        }
        // active_ holds the groups and uses being walked, so walk_use can refuse a reference to
        // one of its own ancestors. It must be popped on every path after this push.
        active_.push_back(el.internal_object());
        // Only the first element child that passes conditions_pass is walked. If that child then
        // turns out hidden or display none, no later child is tried.
        if (role == Role::switch_) {
            for (pugi::xml_node child : el.children()) {
                if (child.type() != pugi::node_element)
                    continue;
                // Uses the raw local name, not resolve_tag, so these descriptive elements are
                // skipped whatever their prefix is bound to.
                const auto name = local_name(child.name());
                if (name == "desc" || name == "title" || name == "metadata" || name == "style" ||
                    name == "script") {
                    continue;
                }
                if (conditions_pass(child)) {
                    walk(child, inner, nullptr, false);
                    break;
                }
            }
        } else {
            walk_children(el, inner);
        }
        active_.pop_back();
        break;
    }
    case Role::use:
        // walk_use receives the outer context. It builds its own inner context from the use's
        // values.
        walk_use(el, values, ctx);
        break;
    case Role::path:
        if (!hidden(values))
            add_path(el, tag, std::move(values), ctx);
        break;
    case Role::text:
        if (!hidden(values))
            add_text(el, std::move(values), ctx);
        break;
    case Role::image:
        if (!hidden(values))
            add_image(el, std::move(values), ctx);
        break;
    case Role::generic:
        // Generic tags are lowercased, so "NOTE" is stored as "note". This case does not walk the
        // element's children, so content under an unknown element never reaches the document.
        if (!hidden(values))
            add_generic(el, geom::ascii_lower(tag), std::move(values), ctx);
        break;
    case Role::not_drawn:
        break;
    }
}

// Children are walked with no use size, so a symbol among them draws nothing.
void Walker::walk_children(pugi::xml_node el, const Context& ctx) {
    for (pugi::xml_node child : el.children()) {
        if (child.type() == pugi::node_element)
            walk(child, ctx, nullptr, false);
    }
}

// Returns nullopt when the element should draw nothing. Otherwise the result maps the element's
// viewport and sets the size that children's percentages use.
std::optional<Context> Walker::viewport_context(pugi::xml_node el, const Values& values,
                                                const Context& ctx, const UseSize* use_size,
                                                bool is_root) {
    // ctx here is already the element's inner context, so em lengths use the element's own font
    // size.
    const auto own_length = [&](const char* name, Axis axis) -> std::optional<double> {
        const auto text = values.find_own(name);
        return text ? length_in(*text, ctx, axis, ctx.font_size, options_.ppi) : std::nullopt;
    };
    const bool is_symbol = local_name(el.name()) == "symbol";
    // The outermost svg has no position of its own; a symbol is placed by its use.
    const double x = is_root || is_symbol ? 0.0 : own_length("x", Axis::x).value_or(0.0);
    const double y = is_root || is_symbol ? 0.0 : own_length("y", Axis::y).value_or(0.0);
    // 100% of the enclosing viewport unless the use or the element itself gives a size (a
    // symbol takes its size from the use only).
    double w = ctx.viewport_width, h = ctx.viewport_height;
    // A use's width or height overrides the element's own value. A symbol ignores its own width
    // and height.
    if (use_size && use_size->width) {
        w = *use_size->width;
    } else if (!is_symbol) {
        w = own_length("width", Axis::x).value_or(w);
    }
    if (use_size && use_size->height) {
        h = *use_size->height;
    } else if (!is_symbol) {
        h = own_length("height", Axis::y).value_or(h);
    }

    Context inner = ctx;
    std::optional<geom::ViewBox> box;
    if (const auto text = values.find_own("viewBox"))
        box = geom::ViewBox::parse(*text);
    // Without a viewBox, the element only moves by x and y. A zero or negative size leaves the
    // enclosing viewport size in place.
    if (!box) {
        inner.matrix = ctx.matrix * Matrix::translation(x, y);
        if (w > 0)
            inner.viewport_width = w;
        if (h > 0)
            inner.viewport_height = h;
        return inner;
    }
    // An empty or negative viewBox drops the whole subtree.
    if (box->width <= 0 || box->height <= 0)
        return std::nullopt;
    // Without a size of its own or from the caller the viewBox sets the scale 1:1.
    if (w <= 0)
        w = box->width;
    if (h <= 0)
        h = box->height;
    geom::PreserveAspectRatio aspect;
    if (const auto text = values.find_own("preserveAspectRatio")) {
        aspect = geom::PreserveAspectRatio::parse(*text).value_or(aspect);
    }
    // Example: a root 1in wide at 96 ppi with viewBox "0 0 100 50" maps 100 units onto 96, a scale
    // of 0.96. A nested svg at (10,10) sized 20 by 20 with viewBox "0 0 2 2" then scales by 10 and
    // is offset by 10.
    const auto map = geom::viewbox_transform(*box, geom::Viewport{x, y, w, h}, aspect);
    if (!map)
        return std::nullopt;
    inner.matrix = ctx.matrix * *map;
    // Percentages inside refer to the viewBox size, not to the viewport's width and height.
    inner.viewport_width = box->width;
    inner.viewport_height = box->height;
    return inner;
}

// Only same-document "#id" references are followed. The checks run in order: reference present,
// target found, depth within the limit, no cycle. Each failure after the first warns and draws
// nothing.
void Walker::walk_use(pugi::xml_node el, const Values& values, const Context& ctx) {
    const auto href = href_of(values);
    if (!href || href->empty())
        return;
    const std::string_view ref = trim(*href);
    if (!ref.starts_with('#')) {
        warn(fmt::format("'use' of '{}' refers outside the document; it is left out", ref));
        return;
    }
    const pugi::xml_node* target = find_by_id(ref.substr(1));
    if (!target) {
        warn(fmt::format("'use' refers to '{}', which the document does not have", ref));
        return;
    }
    if (ctx.use_depth >= options_.max_use_depth) {
        warn(fmt::format("'use' of '{}' is nested more than {} deep; it is left out", ref,
                         options_.max_use_depth));
        return;
    }
    // Refuses a reference to the use itself or to any group or use still in progress above it.
    // Either would otherwise expand without end until the limits stopped it.
    if (target->internal_object() == el.internal_object() ||
        std::find(active_.begin(), active_.end(), target->internal_object()) != active_.end()) {
        warn(fmt::format("'use' of '{}' refers to itself; it is left out", ref));
        return;
    }
    Context inner = ctx;
    // The target inherits from the use's side, so the use's style fills whatever the target leaves
    // unset, while the target's own values still win.
    inner.inherited = values.inheritable();
    inner.font_size = font_size_of(values, ctx);
    const auto own_length = [&](const char* name, Axis axis) -> std::optional<double> {
        const auto text = values.find_own(name);
        return text ? length_in(*text, ctx, axis, inner.font_size, options_.ppi) : std::nullopt;
    };
    // x and y move the content inside the use's own transform. Example: use x=100 y=50 on a
    // segment from (0,0) to (10,0) draws it from (100,50) to (110,50).
    inner.matrix = ctx.matrix * own_transform(el, values, ctx) *
                   Matrix::translation(own_length("x", Axis::x).value_or(0.0),
                                       own_length("y", Axis::y).value_or(0.0));
    inner.use_depth = ctx.use_depth + 1;
    inner.depth = ctx.depth + 1;
    // width and height go to the target as a use size. Only an svg or a symbol target makes use of
    // them.
    const UseSize size{own_length("width", Axis::x), own_length("height", Axis::y)};
    active_.push_back(el.internal_object());
    walk(*target, inner, &size, false);
    active_.pop_back();
}

} // namespace detail

namespace {

#if defined(__unix__)
// The parser's pages (16 KB and more) come straight from the system and go back to it when the
// document goes. From the heap, a large design's pages lay among its elements, read on the same
// thread; freed, they left holes in that thread's heap that nothing the window makes later
// fills, some 70 MB for 500,000 paths. Small blocks still come from the heap.
constexpr std::size_t direct_from = 16 * 1024;
// Before the block: its length, or 0 for one from the heap; 16 bytes keep the block aligned.
constexpr std::size_t block_header = 16;

// The size is stored in the header only for mapped blocks, and as 0 for heap blocks, so
// parser_deallocate knows which way to release. Example: a 20000-byte request maps 20016 bytes and
// records 20016, while a 100-byte request takes 116 bytes from malloc and records 0.
void* parser_allocate(std::size_t size) {
    // Keeps size plus the header from wrapping around. Returning nullptr reports the failure to
    // pugixml.
    if (size > std::numeric_limits<std::size_t>::max() - block_header)
        return nullptr;
    const std::size_t total = size + block_header;
    void* block = nullptr;
    if (size >= direct_from) {
        block = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return nullptr;
    } else if (!(block = std::malloc(total))) {
        return nullptr;
    }
    *static_cast<std::size_t*>(block) = size >= direct_from ? total : 0;
    return static_cast<char*>(block) + block_header;
}

// Reads the header just before the user pointer, so it must only receive pointers returned by
// parser_allocate.
void parser_deallocate(void* pointer) {
    if (!pointer)
        return;
    void* block = static_cast<char*>(pointer) - block_header;
    if (const std::size_t total = *static_cast<std::size_t*>(block))
        munmap(block, total);
    else
        std::free(block);
}

// Set once, before any document of this program exists.
[[maybe_unused]] const bool parser_memory_set = [] {
    // Runs during static initialisation of this file and installs the functions for every pugixml
    // document in the program.
    pugi::set_memory_management_functions(parser_allocate, parser_deallocate);
    return true;
}();
#endif

// True when a <text> (or <prefix:text>) start tag may occur.
bool mentions_text_element(std::string_view document) {
    // Stepping four past a match cannot skip a qualifying occurrence. "text" overlaps itself only
    // at its final 't', so a skipped start there is preceded by 'x', never by '<' or ':'. A false
    // positive only keeps white space nodes.
    for (auto at = document.find("text"); at != std::string_view::npos;
         at = document.find("text", at + 4)) {
        if (at > 0 && (document[at - 1] == '<' || document[at - 1] == ':'))
            return true;
    }
    return false;
}

} // namespace

// Scales the width by the square root of the absolute determinant. For a uniform scale s this is
// s, and for scales 2 and 8 it is 4. It returns nullopt when no stroke width is set.
std::optional<double> Node::transformed_stroke_width() const {
    if (!stroke_width)
        return std::nullopt;
    return *stroke_width * std::sqrt(std::abs(transform.determinant()));
}

// A line of 0 means there is no position, and then the message names only the file.
ReadError::ReadError(std::string file, std::string message, std::size_t line, std::size_t column)
    : std::runtime_error(
          line > 0 ? fmt::format("{}: line {}, column {}: {}", file, line, column, message)
                   : fmt::format("{}: {}", file, message))
    , file_(std::move(file))
    , message_(std::move(message))
    , line_(line)
    , column_(column) {}

Document read_svg(std::string text, std::string_view name, const std::filesystem::path& folder,
                  const ReadOptions& options) {
    // positions is built on the original text, so an expansion error offset maps into the text as
    // given.
    SourcePositions positions(text);
    EntityExpansion expanded = expand_entities(std::move(text), options.max_entity_expansion);
    if (!expanded.ok) {
        const auto [line, column] =
            positions.line_column(static_cast<std::ptrdiff_t>(expanded.offset));
        throw ReadError(std::string(name), expanded.message, line, column);
    }
    // Only after substitutions do later offsets into the expanded text need mapping back.
    // positions keeps a pointer to expanded, which outlives every use here.
    if (!expanded.substitutions.empty())
        positions.set_expansion(&expanded);

    // White space between elements matters only inside text ("<tspan>a</tspan> <tspan>b"); a
    // document without text is parsed without those nodes, which saves a node per element.
    const bool has_text = mentions_text_element(expanded.text);
    pugi::xml_document xml;
    // Parsing in place makes the nodes point into expanded.text. expanded is declared before xml,
    // so it is destroyed after it.
    const auto parsed = xml.load_buffer_inplace(
        expanded.text.data(), expanded.text.size(),
        pugi::parse_default | (has_text ? pugi::parse_ws_pcdata : 0u), pugi::encoding_auto);
    if (!parsed) {
        const auto [line, column] = positions.line_column(parsed.offset);
        throw ReadError(std::string(name),
                        fmt::format("not well-formed XML: {}", parsed.description()), line, column);
    }
    const pugi::xml_node root = xml.document_element();
    // Only the local name is checked, so a prefixed root like "s:svg" is accepted.
    if (detail::local_name(root.name()) != "svg") {
        throw ReadError(std::string(name),
                        fmt::format("not an SVG document: its root element is <{}>", root.name()));
    }
    Document document;
    for (const auto& entity : expanded.unfetched_external) {
        document.warnings.push_back(fmt::format(
            "external entity '&{};' is never fetched; its references stay as text", entity));
    }
    // The walker is given the expanded size, the same text that the element offsets used for
    // progress refer to.
    detail::Walker walker(options, name, folder, positions, document, expanded.text.size());
    walker.read(root);
    return document;
}

Document read_svg_file(const std::filesystem::path& file, const ReadOptions& options) {
    std::string text;
    // read_text_file returns the reason on failure and nullopt on success.
    if (const auto error = read_text_file(file, text)) {
        throw ReadError(file.string(), fmt::format("cannot be read: {}", *error));
    }
    // Relative picture references resolve against the file's folder, or "." for a bare file name.
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    return read_svg(std::move(text), file.string(), folder, options);
}

} // namespace vantrel::svg
