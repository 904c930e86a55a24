// SVGWriter: the element store as one line of US-ASCII SVG.
#include "io/svg_format.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"
#include "platform/geom/path_data.h"
#include "platform/geom/scene_units.h"
#include "platform/image/codec.h"
#include "platform/svg/base64.h"
#include "platform/svg/document.h"
#include "platform/svg/xml_writer.h"

#include <array>
#include <cmath>
#include <fmt/format.h>
#include <ostream>

namespace vantrel::io {
namespace {

using elements::Element;
using elements::LaserOperation;

constexpr double pixels_per_scene_unit = saved_ppi / 1000.0; // 0.096

// A field of an operation as the saved attribute text; nothing for a field without value.
std::optional<std::string> field_text(const Value& v) {
    if (v.is_none())
        return std::nullopt;
    if (v.is_bool())
        return std::string(svg::bool_text(v.as_bool()));
    if (v.is_int())
        return fmt::format("{}", v.as_int());
    if (v.is_real())
        return svg::real_text(v.as_real());
    if (v.is_text())
        return v.as_text();
    if (v.is_color())
        return geom::Color::from_argb(v.as_color().argb).to_css_text();
    return std::nullopt;
}

void write_operation(svg::XmlWriter& xml, const LaserOperation& op) {
    xml.open("operation");
    // The colour in CSS order (alpha last), the order every colour reader takes eight digits in.
    if (op.color.has_value())
        xml.attribute("color", op.color.to_css_text());
    for (const auto& name : op.attribute_names()) {
        if (name.starts_with('_') || name == "color")
            continue;
        if (auto v = op.get_attr(name))
            if (auto text = field_text(*v))
                xml.attribute(name, *text);
    }
    xml.close();
}

// "lock" too: what the raster wizard made stays locked when the design is opened again.
constexpr std::array<std::string_view, 8> shape_values{
    "speed", "overscan", "power", "passes", "raster_direction", "raster_step", "d_ratio", "lock"};
constexpr std::array<std::string_view, 7> text_values{
    "font-family", "font_face", "font-size", "font-weight", "anchor", "x", "y"};

void write_values(svg::XmlWriter& xml, const Element& e) {
    auto copy = [&](std::string_view name) {
        if (const std::string* value = e.values.find(name))
            xml.attribute(name, *value);
    };
    for (auto name : shape_values)
        copy(name);
    if (const auto* t = e.text()) {
        for (auto name : text_values)
            copy(name);
        // The text's own geometry wins over values it was read with: they may be stale, and a
        // text made here has none. text-anchor and font-style are what readers take.
        xml.attribute("x", svg::real_text(t->x));
        xml.attribute("y", svg::real_text(t->y));
        xml.attribute("font-size", svg::real_text(t->font_size));
        if (!t->font_family.empty())
            xml.attribute("font-family", t->font_family);
        xml.attribute("font-weight", t->font_weight);
        if (t->font_style != "normal")
            xml.attribute("font-style", t->font_style);
        xml.attribute("anchor", t->anchor);
        if (t->anchor != "start")
            xml.attribute("text-anchor", t->anchor);
    }
}

// stroke/fill with its opacity; "none" for a colour without value.
void write_paint(svg::XmlWriter& xml, std::string_view name, const geom::Color& c) {
    xml.attribute(name, c.to_rgb_text());
    if (c.has_value() && c.alpha() != 255)
        xml.attribute(fmt::format("{}-opacity", name), svg::real_text(c.opacity()));
}

// `own` maps the element's own user units to scene units.
void write_style(svg::XmlWriter& xml, const Element& e, const geom::Matrix& own) {
    if (e.stroke) {
        write_paint(xml, "stroke", *e.stroke);
        // The width is kept in scene units; the attribute is in the element's own user units.
        // Left out when unset: "none" is no width.
        if (e.stroke_width) {
            const double scale = own.mean_scale();
            const double w = (scale > 0.0 && std::isfinite(scale)) ? *e.stroke_width / scale
                                                                    : *e.stroke_width;
            xml.attribute("stroke-width", svg::real_text(w));
        }
    }
    // An element without a fill (a drawing's outline, a plot file's line, a drawing's text)
    // says so: SVG's default fill is black, and it would open again filled.
    write_paint(xml, "fill", e.fill.value_or(geom::Color::none()));
    // Written whatever the fill: a cut path has none and its id must survive the save.
    if (const std::string* id = e.values.find("id"); id && !id->empty())
        xml.attribute("id", *id);
}

void write_element(svg::XmlWriter& xml, const Element& e) {
    const geom::Matrix to_pixels = geom::Matrix::scaling(pixels_per_scene_unit, pixels_per_scene_unit);
    if (const auto* path = e.path()) {
        xml.open("path");
        xml.attribute("d", geom::write_path_data(path->transformed(e.matrix)));
        xml.attribute("transform", fmt::format("scale({})", svg::fixed_text(pixels_per_scene_unit)));
        write_values(xml, e);
        write_style(xml, e, geom::Matrix{});
        xml.close();
        return;
    }
    // Texts and pictures keep their matrix: the shortest round-trip numbers of it (six
    // decimals would move a reloaded element).
    const geom::Matrix placed = to_pixels * e.matrix;
    if (const auto* text = e.text()) {
        xml.open("text");
        xml.attribute("transform", placed.to_svg());
        write_values(xml, e);
        write_style(xml, e, e.matrix);
        xml.text(text->text);
        xml.close();
        return;
    }
    const auto* picture = e.image();
    if (!picture || !picture->image || picture->image->empty())
        return; // nothing to draw: an empty picture cannot be encoded
    const auto png = image::encode_png(*picture->image);
    xml.open("image");
    xml.attribute("xlink:href", "data:image/png;base64," + svg::base64_encode(png));
    xml.attribute("x", "0");
    xml.attribute("y", "0");
    xml.attribute("width", fmt::format("{}", picture->image->width()));
    xml.attribute("height", fmt::format("{}", picture->image->height()));
    xml.attribute("transform", placed.to_svg());
    write_values(xml, e);
    write_style(xml, e, e.matrix);
    xml.close();
}

} // namespace

std::vector<elements::FileType> SvgWriter::save_types() const {
    return {{"Scalable Vector Graphics", {"svg"}, "image/svg+xml"}};
}

std::string SvgWriter::document(Device& kernel) {
    const auto bed_w = settings::bed_width.on(kernel).get();
    const auto bed_h = settings::bed_height.on(kernel).get();
    const std::string ns = svg_namespace.on(kernel).get();
    const auto to_units = [](std::int64_t mm) {
        return static_cast<std::int64_t>(
            std::nearbyint(double(mm) * geom::SCENE_UNITS_PER_MM * pixels_per_scene_unit));
    };
    const auto w = to_units(bed_w), h = to_units(bed_h);

    svg::XmlWriter xml;
    xml.open("svg");
    xml.attribute("version", "1.1");
    xml.attribute("xmlns", svg::svg_namespace);
    xml.attribute("xmlns:xlink", svg::xlink_namespace);
    xml.attribute("xmlns:ev", "http://www.w3.org/2001/xml-events");
    xml.attribute("xmlns:vantrel", ns);
    // Width and height in pixels equal to the viewBox: one user unit is exactly one pixel,
    // so nothing is rescaled or centred when the file is read back. (The bed in millimetres
    // against a viewBox rounded to whole pixels would shrink every reload by ~0.04 %.)
    xml.attribute("width", fmt::format("{}", w));
    xml.attribute("height", fmt::format("{}", h));
    xml.attribute("viewBox", fmt::format("0 0 {} {}", w, h));

    auto store = elements::elements_of(kernel);
    if (store) {
        auto lock = elements::lock_model();
        for (const auto& op : store->ops())
            write_operation(xml, *op);
        if (auto note = store->note()) {
            xml.open("note");
            xml.attribute("text", *note);
            xml.close();
        }
        for (const auto& e : store->elems())
            write_element(xml, *e);
    }
    xml.close();
    return xml.take();
}

void SvgWriter::save(Device& kernel, std::ostream& out, std::string_view version) const {
    const std::string text = document(kernel);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void register_svg_writer(Device& kernel) {
    kernel.register_class("save", "SVGWriter",
                          elements::saver_entry("SVGWriter", std::make_shared<SvgWriter>()));
}

} // namespace vantrel::io
