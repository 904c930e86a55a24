// SVGLoader: any SVG document into elements in scene units, with the operations and the note
// of the program's own files.
#include "io/loader_support.h"
#include "io/svg_format.h"
#include "kernel/base/repeated_lines.h"
#include "kernel/channels.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"
#include "platform/geom/ascii_case.h"
#include "platform/svg/document.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fmt/format.h>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <variant>

namespace vantrel::io {
namespace {

using elements::Element;
using elements::ElementPtr;
using elements::LaserOperation;
using elements::OperationPtr;
using elements::ValueTable;

double ppi_of(const elements::LoadOptions& options) {
    const double p = options.svg_ppi.value_or(saved_ppi);
    return (std::isfinite(p) && p > 0.0) ? p : saved_ppi;
}

// A new operation with its defaults, every field the element names converted by the field's
// type; a value that does not read keeps the default. The store's flags are not read back.
OperationPtr operation_of(const svg::Node& node) {
    auto op = LaserOperation::make();
    for (const auto& name : op->attribute_names()) {
        if (name.starts_with('_') || name == "selected" || name == "emphasized" ||
            name == "highlighted")
            continue;
        const auto text = node.values.find(name);
        if (!text)
            continue;
        const auto current = op->get_attr(name);
        if (current && current->is_bool()) {
            const std::string t = geom::ascii_lower(*text);
            op->set_attr(name, Value(t == "true" || t == "1"));
        } else {
            op->set_keyword(name, Value(std::string(*text)));
        }
    }
    return op;
}

// Unit conversions (25.4 mm to the inch, 1000/96 scene units to the pixel) leave a coordinate
// that is whole in scene units a rounding error off, and the output's cut toward zero would
// then take a whole unit off it. Such coordinates are made whole here, once, as they arrive.
constexpr double whole_tolerance = 1e-9;

double snapped(double v) {
    const double whole = std::round(v);
    return std::abs(v - whole) <= whole_tolerance ? whole : v;
}

geom::Point snapped(geom::Point p) {
    return {snapped(p.x), snapped(p.y)};
}

void snap_to_whole(geom::Path& path) {
    for (geom::Segment& segment : path.segments()) {
        std::visit(
            [](auto& s) {
                using S = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<S, geom::Move>) {
                    if (s.start)
                        s.start = snapped(*s.start);
                    s.end = snapped(s.end);
                } else if constexpr (std::is_same_v<S, geom::Line> ||
                                     std::is_same_v<S, geom::Close>) {
                    s.start = snapped(s.start);
                    s.end = snapped(s.end);
                } else if constexpr (std::is_same_v<S, geom::QuadraticBezier>) {
                    s = {snapped(s.start), snapped(s.control), snapped(s.end)};
                } else if constexpr (std::is_same_v<S, geom::CubicBezier>) {
                    s = {snapped(s.start), snapped(s.control1), snapped(s.control2),
                         snapped(s.end)};
                } else if constexpr (std::is_same_v<S, geom::Arc>) {
                    const geom::Point start = snapped(s.start()), end = snapped(s.end());
                    if (start != s.start() || end != s.end()) {
                        s = geom::Arc(start, end, s.rx(), s.ry(), s.rotation_degrees(),
                                      s.large_arc(), s.sweep());
                    }
                }
            },
            segment);
    }
}

// Only the placement: a scale may be legitimately tiny.
geom::Matrix snapped(const geom::Matrix& m) {
    return {m.a, m.b, m.c, m.d, snapped(m.e), snapped(m.f)};
}

// Elements of one document share a table per distinct set of values (a drawing has few
// styles and many shapes); what is an element's own by nature, its id and geometry values,
// goes to the element's own layer so it does not make every table distinct.
class ValueInterner {
public:
    ValueTable values_of(const svg::Node& node) {
        key_.clear();
        own_.clear();
        node.values.for_each([&](std::string_view name, std::string_view value) {
            if (kept_apart(name)) {
                own_.emplace_back(name, value);
            } else {
                key_.append(name).push_back('\0');
                key_.append(value).push_back('\0');
            }
        });
        auto [it, added] = tables_.try_emplace(key_);
        if (added) {
            auto map = std::make_shared<ValueTable::Map>();
            node.values.for_each([&](std::string_view name, std::string_view value) {
                if (!kept_apart(name))
                    map->emplace(name, value);
            });
            it->second = std::move(map);
        }
        ValueTable table = ValueTable::over(it->second);
        for (const auto& [name, value] : own_)
            table.set(name, std::string(value));
        if (!node.id.empty())
            table.set("id", node.id);
        return table;
    }

private:
    static bool kept_apart(std::string_view name) {
        return !svg::is_inherited_name(name) && name != "class" && name != "style";
    }
    std::unordered_map<std::string, std::shared_ptr<const ValueTable::Map>> tables_;
    std::string key_;
    std::vector<std::pair<std::string_view, std::string_view>> own_;
};

void take_common(Element& e, const svg::Node& node, ValueInterner& interner) {
    e.values = interner.values_of(node);
    e.stroke = node.stroke;
    e.fill = node.fill;
}

ElementPtr element_of(svg::Node& node, ValueInterner& interner) {
    switch (node.kind) {
    case svg::NodeKind::path: {
        if (node.path.empty())
            return nullptr;
        geom::Path path = std::move(node.path);
        // SVG strokes nothing for a subpath that is a moveto alone; kept, its point would
        // move the design's box and the plot origin with it.
        path.drop_lone_moves();
        if (path.empty())
            return nullptr;
        path.transform(node.transform);
        snap_to_whole(path);
        auto e = Element::make(std::move(path));
        take_common(*e, node, interner);
        e->stroke_width = node.transformed_stroke_width();
        return e;
    }
    case svg::NodeKind::text: {
        if (!node.text || node.text->text.empty())
            return nullptr;
        const svg::TextContent& t = *node.text;
        auto e = Element::make(elements::TextPayload{t.text, t.x, t.y, t.font_size, t.font_family,
                                                     t.font_weight, t.font_style, t.anchor});
        e->matrix = snapped(node.transform);
        take_common(*e, node, interner);
        e->stroke_width = node.transformed_stroke_width();
        return e;
    }
    case svg::NodeKind::image: {
        if (!node.picture || node.picture->empty())
            return nullptr;
        auto e = Element::make(elements::ImagePayload{
            std::make_shared<const image::Image>(std::move(*node.picture)), std::nullopt});
        e->matrix = snapped(node.transform);
        take_common(*e, node, interner);
        e->stroke_width = node.transformed_stroke_width();
        return e;
    }
    case svg::NodeKind::generic:
        break;
    }
    return nullptr;
}

// Warnings of one kind differ only in the names they quote ("'use' of '#a' refers to itself"):
// the names are left out of the kind.
std::string warning_kind(std::string_view warning) {
    std::string kind;
    bool quoted = false;
    for (char c : warning) {
        if (c == '\'') {
            if (!quoted)
                kind += "'\u2026'";
            quoted = !quoted;
        } else if (!quoted) {
            kind += c;
        }
    }
    return kind;
}

} // namespace

std::vector<elements::FileType> SvgLoader::load_types() const {
    return {{"Scalable Vector Graphics", {"svg"}, "image/svg+xml"}};
}

elements::LoadOutcome SvgLoader::load(Device& kernel, const std::filesystem::path& path,
                                      const elements::LoadOptions& options) const {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return elements::FileNotFound{};
    const double ppi = ppi_of(options);
    const double scale = 1000.0 / ppi;

    svg::ReadOptions read;
    read.ppi = ppi;
    read.outer_transform = geom::Matrix::scaling(scale, scale);
    read.viewport_width = {double(settings::bed_width.on(kernel).get()), geom::LengthUnit::Mm};
    read.viewport_height = {double(settings::bed_height.on(kernel).get()), geom::LengthUnit::Mm};
    read.current_color = "none";
    // The drawn nodes become the elements one for one, each freed as its element is made: the
    // nodes are what the load builds at its peak.
    elements::LoadBudget budget = options.budget();
    read.on_node_bytes = [&budget](std::size_t bytes) { budget.charge(bytes); };
    // Reading the document is the first half of the work, making the elements the second.
    read.on_progress = [&options](double fraction) { report_progress(options, 0.5 * fraction); };

    options.report(0.0);
    svg::Document doc;
    try {
        doc = svg::read_svg_file(path, read);
    } catch (const svg::ReadError& error) {
        // The store names the file once; the reason carries the position.
        const std::string where =
            error.line() > 0 ? fmt::format("line {}, column {}: ", error.line(), error.column())
                             : std::string();
        throw elements::FileError(path.string(), where + error.message());
    }
    // Each warning names the file: a batch may load several. A document can warn once per
    // element (a thousand uses of a missing reference): each kind is said a few times.
    if (options.channel) {
        RepeatedLines warnings([&options](std::string_view line) { (*options.channel)(line); });
        for (const auto& warning : doc.warnings)
            warnings.say(fmt::format("{}: {}", path.string(), warning_kind(warning)),
                         fmt::format("{}: {}", path.string(), warning));
    }

    elements::LoadResult result;
    result.pathname = path.string();
    result.basename = path.filename().string();
    ValueInterner interner;
    result.elements.reserve(doc.nodes.size());
    options.poll_cancel();
    options.report(0.5);
    const std::size_t count = doc.nodes.size();
    const std::size_t every = std::max<std::size_t>(1, count / 100);
    for (std::size_t index = 0; index < count; ++index) {
        // Taken off the front: each node's memory is freed as its element is made, so a large
        // drawing is not held twice at the peak.
        svg::Node node = std::move(doc.nodes.front());
        doc.nodes.pop_front();
        if (index % every == 0 && index > 0) {
            options.poll_cancel();
            options.report(0.5 + 0.5 * double(index) / double(count));
        }
        if (node.kind == svg::NodeKind::generic) {
            if (node.tag == "note")
                result.note = std::string(node.values.get("text"));
            else if (node.tag == "operation") {
                if (!result.ops)
                    result.ops.emplace();
                result.ops->push_back(operation_of(node));
            }
            continue;
        }
        auto e = element_of(node, interner);
        if (e)
            result.elements.push_back(std::move(e));
    }
    // A design with nothing drawable has no extent at all and moves no origin.
    result.extent = y_extent(result.elements);
    return result;
}

void register_svg_loader(Device& kernel) {
    kernel.register_class("load", "SVGLoader",
                          elements::loader_entry("SVGLoader", std::make_shared<SvgLoader>()));
}

} // namespace vantrel::io
