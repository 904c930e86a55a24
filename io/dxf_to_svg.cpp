// dxf2svg: a DXF drawing's lines, circles, arcs, polylines and texts as a small square SVG.
#include "io/converters.h"

#include "io/dxf_geometry.h"
#include "io/dxf_model.h"
#include "io/loader_support.h"
#include "platform/svg/xml_writer.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <numbers>

namespace vantrel::io {
namespace {

using namespace dxf;

// Entities on this layer are never drawn: framed() looks on it for the Text that names a frame and
// the LWPOLYLINE beside it, and whole_drawing() skips it.
constexpr const char* frame_layer = "svgframe";
// The stroke width every line, circle and arc is written with, as it has always been written.
constexpr const char* stroke_width_text = "0.018447992500000003";

// Bounds start at zero, so a box grown from the default always holds the origin. For example, one
// line from (10,10) to (20,20) gives x and y from 0 to 20, not 10 to 20; framed() sets its box
// from the frame's first vertex first, so the origin is not forced in there.
struct Box {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    void grow(double x, double y) {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    double width() const { return xmax - xmin; }
    double height() const { return ymax - ymin; }
};

// Only lines, circles, arcs, texts and polylines without the three_d flag are written; ellipses,
// splines, hatches, MTEXT, SOLID and INSERT entities are passed over everywhere here.
bool drawn_kind(const Entity& e) {
    return std::holds_alternative<Line>(e.shape) || std::holds_alternative<Circle>(e.shape) ||
           std::holds_alternative<Arc>(e.shape) || std::holds_alternative<Text>(e.shape) ||
           (std::holds_alternative<Polyline>(e.shape) && !std::get<Polyline>(e.shape).three_d);
}

// Where an entity is taken to lie when a frame chooses what to draw.
std::optional<geom::Point> reference_point(const Entity& e) {
    if (const auto* l = std::get_if<Line>(&e.shape))
        return geom::Point{l->start.x, l->start.y};
    if (const auto* c = std::get_if<Circle>(&e.shape))
        return geom::Point{c->centre.x, c->centre.y};
    if (const auto* t = std::get_if<Text>(&e.shape))
        return geom::Point{t->insertion.x, t->insertion.y};
    // An arc lies at its start point: centre (0,0), radius 2 and start angle 90 give (0,2).
    if (const auto* a = std::get_if<Arc>(&e.shape)) {
        const double r = a->start_angle * std::numbers::pi / 180;
        return geom::Point{a->centre.x + a->radius * std::cos(r),
                           a->centre.y + a->radius * std::sin(r)};
    }
    if (const auto* p = std::get_if<Polyline>(&e.shape); p && !p->vertices.empty())
        return geom::Point{p->vertices[0].x, p->vertices[0].y};
    // A polyline without vertices has no point, so no frame ever selects it.
    return std::nullopt;
}

// The pointers refer into the Drawing's entity list and stay valid only while that drawing lives
// unchanged.
struct Selection {
    std::vector<const Entity*> entities;
    Box box;
};

// Arcs are selected but do not grow the box, and a text counts only by its insertion point, so
// either can fall outside the margin.
Selection whole_drawing(const Drawing& d) {
    Selection s;
    for (const auto& e : d.entities) {
        if (e.layer == frame_layer || !drawn_kind(e))
            continue;
        s.entities.push_back(&e);
        std::visit(
            [&](const auto& shape) {
                using T = std::decay_t<decltype(shape)>;
                if constexpr (std::is_same_v<T, Line>) {
                    s.box.grow(shape.start.x, shape.start.y);
                    s.box.grow(shape.end.x, shape.end.y);
                } else if constexpr (std::is_same_v<T, Circle>) {
                    s.box.grow(shape.centre.x - shape.radius, shape.centre.y - shape.radius);
                    s.box.grow(shape.centre.x + shape.radius, shape.centre.y + shape.radius);
                } else if constexpr (std::is_same_v<T, Text>) {
                    s.box.grow(shape.insertion.x, shape.insertion.y);
                } else if constexpr (std::is_same_v<T, Polyline>) {
                    for (const auto& v : shape.vertices)
                        s.box.grow(v.x, v.y);
                }
            },
            e.shape);
    }
    // A 5% margin on each side: a box 100 wide becomes 110 wide, from xmin-5 to xmax+5.
    const double mx = 0.05 * s.box.width(), my = 0.05 * s.box.height();
    s.box = {s.box.xmin - mx, s.box.xmax + mx, s.box.ymin - my, s.box.ymax + my};
    return s;
}

// The label is the last Text on the frame layer whose text equals the name. The frame is the last
// LWPOLYLINE on that layer with a vertex nearer the label than its height. Entities are chosen by
// their reference point inside the frame's axis-aligned bounds, edges included, with no margin
// added.
Selection framed(const Drawing& d, const std::string& name, const std::string& file) {
    const Text* label = nullptr;
    for (const auto& e : d.entities)
        if (const auto* t = std::get_if<Text>(&e.shape); t && e.layer == frame_layer && t->text == name)
            label = t;
    // The error carries the text of every label on the frame layer, so a caller can list the
    // frames that exist.
    if (!label) {
        std::vector<std::string> names;
        for (const auto& e : d.entities)
            if (const auto* t = std::get_if<Text>(&e.shape); t && e.layer == frame_layer)
                names.push_back(t->text);
        throw UnknownFrame(
            fmt::format("{}: no frame named \"{}\" on the layer \"{}\"", file, name, frame_layer),
            std::move(names));
    }
    const Polyline* frame = nullptr;
    for (const auto& e : d.entities) {
        const auto* p = std::get_if<Polyline>(&e.shape);
        if (!p || !p->lightweight || e.layer != frame_layer)
            continue;
        for (const auto& v : p->vertices)
            if (std::hypot(v.x - label->insertion.x, v.y - label->insertion.y) < label->height) {
                frame = p;
                break;
            }
    }
    Selection s;
    if (!frame || frame->vertices.empty())
        throw ConvertError(
            fmt::format("{}: the frame named \"{}\" has no LWPOLYLINE beside it", file, name));
    s.box = {frame->vertices[0].x, frame->vertices[0].x, frame->vertices[0].y,
             frame->vertices[0].y};
    for (const auto& v : frame->vertices)
        s.box.grow(v.x, v.y);
    for (const auto& e : d.entities) {
        if (e.layer == frame_layer || !drawn_kind(e))
            continue;
        if (auto p = reference_point(e); p && p->x >= s.box.xmin && p->x <= s.box.xmax &&
                                         p->y >= s.box.ymin && p->y <= s.box.ymax)
            s.entities.push_back(&e);
    }
    return s;
}

// The entity's ACI goes through aci_rgb as six upper-case hex digits, 0xFF0000 giving "#FF0000";
// where aci_rgb gives no colour the result is "#000000".
std::string colour_text(int aci) {
    const unsigned rgb = aci_rgb(aci).value_or(0);
    return fmt::format("#{:06X}", rgb);
}

// A size-by-size canvas holding only a message at (50,50), written when there is nothing to draw
// or no box to scale.
std::string empty_svg(int size) {
    svg::XmlWriter w;
    w.open("svg");
    w.attribute("xmlns", "http://www.w3.org/2000/svg");
    w.attribute("width", std::to_string(size));
    w.attribute("height", std::to_string(size));
    w.attribute("viewBox", fmt::format("0 0 {} {}", size, size));
    w.open("text");
    w.attribute("x", "50");
    w.attribute("y", "50");
    w.attribute("font-size", "20");
    w.text("! nothing to display !");
    w.close();
    w.close();
    return w.take();
}

// The scale maps the box's larger side to size pixels; the caller guarantees that side is above
// zero. Each shape keeps drawing coordinates and gets scale(s,-s). The viewBox is given in scaled,
// flipped units: a box with x from 0 to 200 and y from 0 to 100, at size 400, gives scale 2 and "0
// -200 400 200".
std::string drawing_svg(const Selection& s, int size, std::ostream& log) {
    const double scale = size / std::max(s.box.width(), s.box.height());
    const std::string flip = fmt::format("scale({}, {})", svg::real_text(scale),
                                         svg::real_text(-scale));
    svg::XmlWriter w;
    w.open("svg");
    w.attribute("xmlns", "http://www.w3.org/2000/svg");
    w.attribute("width", std::to_string(size));
    w.attribute("height", std::to_string(size));
    w.attribute("viewBox", fmt::format("{} {} {} {}", svg::real_text(s.box.xmin * scale),
                                       svg::real_text(-s.box.ymax * scale),
                                       svg::real_text(s.box.width() * scale),
                                       svg::real_text(s.box.height() * scale)));
    // Writes attributes into the element just opened, so it must run after open() and before
    // close().
    auto stroked = [&](const Entity& e) {
        w.attribute("stroke", colour_text(e.color));
        w.attribute("transform", flip);
    };
    for (const Entity* e : s.entities) {
        std::visit(
            [&](const auto& shape) {
                using T = std::decay_t<decltype(shape)>;
                if constexpr (std::is_same_v<T, Line>) {
                    w.open("line");
                    w.attribute("x1", svg::real_text(shape.start.x));
                    w.attribute("y1", svg::real_text(shape.start.y));
                    w.attribute("x2", svg::real_text(shape.end.x));
                    w.attribute("y2", svg::real_text(shape.end.y));
                    stroked(*e);
                    // This width is in drawing units and is multiplied by the transform's scale
                    // like the coordinates.
                    w.attribute("stroke-width", stroke_width_text);
                    w.close();
                } else if constexpr (std::is_same_v<T, Circle>) {
                    w.open("circle");
                    w.attribute("cx", svg::real_text(shape.centre.x));
                    w.attribute("cy", svg::real_text(shape.centre.y));
                    w.attribute("r", svg::real_text(shape.radius));
                    w.attribute("fill", "none");
                    stroked(*e);
                    w.attribute("stroke-width", stroke_width_text);
                    w.close();
                } else if constexpr (std::is_same_v<T, Arc>) {
                    // From the start angle counter-clockwise to the end, in the drawing's own
                    // y-up frame (the flip is in the transform): large when over a half turn.
                    double sweep = shape.end_angle - shape.start_angle;
                    // Start 350 and end 10 give -340, then 20 degrees after the wrap, so the
                    // large-arc flag is 0.
                    if (sweep < 0)
                        sweep += 360;
                    const double a = shape.start_angle * std::numbers::pi / 180;
                    const double b = shape.end_angle * std::numbers::pi / 180;
                    const double r = shape.radius;
                    const std::string d = fmt::format(
                        "M {} {} A {} {} 0 {} 1 {} {}",
                        svg::real_text(shape.centre.x + r * std::cos(a)),
                        svg::real_text(shape.centre.y + r * std::sin(a)), svg::real_text(r),
                        svg::real_text(r), sweep > 180 ? 1 : 0,
                        svg::real_text(shape.centre.x + r * std::cos(b)),
                        svg::real_text(shape.centre.y + r * std::sin(b)));
                    // Each arc's path data also goes to the log, one line per arc.
                    log << d << '\n';
                    w.open("path");
                    w.attribute("d", d);
                    w.attribute("fill", "none");
                    stroked(*e);
                    w.attribute("stroke-width", stroke_width_text);
                    w.close();
                } else if constexpr (std::is_same_v<T, Polyline>) {
                    // Points are "x,y" pairs joined by single spaces, in drawing units; the bulge
                    // of each vertex is not read.
                    std::string points;
                    for (const auto& v : shape.vertices)
                        points += fmt::format("{}{},{}", points.empty() ? "" : " ",
                                              svg::real_text(v.x), svg::real_text(v.y));
                    w.open(shape.closed ? "polygon" : "polyline");
                    w.attribute("points", points);
                    w.attribute("fill", "none");
                    stroked(*e);
                    // The reciprocal of the scale makes the line one unit wide once the transform
                    // scales it.
                    w.attribute("stroke-width", svg::real_text(1.0 / scale));
                    w.close();
                } else if constexpr (std::is_same_v<T, Text>) {
                    // The text is placed by translating to its scaled point with y negated,
                    // without the flip, so its glyphs stay upright; the font size is 1.4 times its
                    // height, scaled: height 2.5 at scale 2 gives 7.
                    w.open("text");
                    w.attribute("x", "0");
                    w.attribute("y", "0");
                    w.attribute("font-size", svg::real_text(1.4 * shape.height * scale));
                    w.attribute("fill", colour_text(e->color));
                    w.attribute("transform",
                                fmt::format("translate({}, {})",
                                            svg::real_text(shape.insertion.x * scale),
                                            svg::real_text(-shape.insertion.y * scale)));
                    w.text(shape.text);
                    w.close();
                }
            },
            e->shape);
    }
    w.close();
    return w.take();
}

} // namespace

std::filesystem::path svg_path_for(const std::filesystem::path& input) {
    // Only the file name's extension: a dot in a folder name never moves the output elsewhere.
    std::filesystem::path out = input;
    // "/work/a.b/plan.dxf" becomes "/work/a.b/plan.svg", and a name with no extension, such as
    // "plan", becomes "plan.svg".
    out.replace_filename(std::filesystem::path(input.filename()).replace_extension(".svg"));
    return out;
}

// The size is checked, the file is read into a Drawing, and the selection is made: the whole
// drawing, or one frame if a name is given. Then the SVG text is built, or the empty one, and
// written out; the returned path is where it went.
std::filesystem::path dxf2svg(const std::filesystem::path& path, const std::string& frame_name,
                              int size, std::ostream& log,
                              std::optional<std::filesystem::path> output) {
    if (size <= 0)
        throw ConvertError(fmt::format("the size must be a positive whole number, not {}", size));
    const std::string file = path.string();
    if (frame_name.empty())
        log << fmt::format("making svg for {} ...\n", file);
    else
        log << fmt::format(">>making {} svgframe for {} ...\n", frame_name, file);
    Drawing drawing;
    // A ReadError becomes a ConvertError prefixed with the file name. Any other std::exception
    // from reading passes on its message alone.
    try {
        drawing = read_dxf(read_file_bytes(path));
    } catch (const ReadError& error) {
        throw ConvertError(fmt::format("{}: {}", file, error.what()));
    } catch (const std::exception& error) {
        throw ConvertError(error.what());
    }
    const Selection selection =
        frame_name.empty() ? whole_drawing(drawing) : framed(drawing, frame_name, file);
    // A box without size (only arcs, or only points at the origin) would divide by zero.
    const bool nothing = selection.entities.empty() ||
                         !(std::max(selection.box.width(), selection.box.height()) > 0);
    const std::string text = nothing ? empty_svg(size) : drawing_svg(selection, size, log);
    // An explicit output path wins; otherwise the SVG goes beside the input with the same stem.
    const auto target = output.value_or(svg_path_for(path));
    // The file is written only once the whole SVG text exists, so a failure above leaves no
    // partial output from this call.
    write_file_atomically(target, text);
    log << fmt::format("      .. saved as {}\n", target.string());
    return target;
}

} // namespace vantrel::io
