// DxfLoader: the drawing model converted entity by entity, joined, fitted and reified.
#include "io/dxf_loader.h"

#include "io/dxf_geometry.h"
#include "io/loader_support.h"
#include "io/path_joiner.h"
#include "kernel/base/repeated_lines.h"
#include "kernel/channels.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"
#include "kernel/elements/load_budget.h"
#include "platform/geom/scene_units.h"
#include "platform/geom/shapes.h"
#include "platform/geom/viewbox.h"

#include <cmath>
#include <fmt/format.h>
#include <numbers>

namespace vantrel::io {
namespace {

using namespace dxf;
using elements::Element;
using elements::ElementPtr;

// Limits nesting: when chain_ already holds 16 block names, a further insert is skipped with a
// warning rather than expanded.
constexpr int deepest_insert = 16;
// Inserts of inserts multiply; past this many entities the drawing is refused, not expanded.
constexpr std::size_t most_entities = 2'000'000;

// Used for colour 7, for any colour number the palette lookup rejects, and as the fill of solids.
const geom::Color black = geom::Color::from_rgb(0, 0, 0);

// Unpacks 0xRRGGBB; for example 0x336699 gives 51, 102, 153.
geom::Color color_of(unsigned rgb) {
    return geom::Color::from_rgb(int(rgb >> 16) & 0xff, int(rgb >> 8) & 0xff, int(rgb) & 0xff);
}

// Walks the entities once, recursing into block inserts, and turns each drawable one into an
// element for the joiner. Shared state: the memory budget, the chain of blocks being expanded and
// the count of converted entities. convert_all must run before take.
class Converter {
public:
    // drawing, options and file are kept by reference, so they must outlive the converter. The
    // warning sink drops lines when the options give no channel.
    Converter(const Drawing& drawing, const geom::Matrix& placement,
              const elements::LoadOptions& options, const std::string& file)
        : drawing_(drawing)
        , placement_(placement)
        , options_(options)
        , file_(file)
        , budget_(options.budget())
        , warnings_([channel = options.channel](std::string_view line) {
            if (channel)
                (*channel)(line);
        }) {}

    void convert_all() {
        const auto& list = drawing_.entities;
        joiner_.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            convert(list[i], placement_, std::nullopt);
            if (i % 2048 == 0)
                report_progress(options_, 0.3 + 0.6 * double(i) / double(list.size()));
        }
        // Progress runs from 0.3 to 0.9 over the entities, sent only when i is a multiple of 2048
        // (0, 2048, 4096, ...). Reading the file takes 0 to 0.3 and load sends the final 1.0.
        warnings_.finish();
    }

    // The joiner's result is taken as it stands; calling this before convert_all gives only what
    // was added so far.
    std::vector<ElementPtr> take() {
        auto list = joiner_.take();
        // Set once on what is left rather than on every piece that was joined away.
        for (auto& e : list)
            if (e->is_path())
                e->values["vector-effect"] = "non-scaling-stroke";
        return list;
    }

private:
    // The entity's stroke: its true colour, else its colour number, 256 taking the layer's
    // and 0 the inserting entity's.
    geom::Color stroke_of(const Entity& e, std::optional<geom::Color> by_block) const {
        if (e.rgb)
            return color_of(*e.rgb);
        // Colour number 256 means the layer's colour. If the layer is unknown, 256 goes on to the
        // palette lookup. abs lets a negative layer colour still pick its palette entry.
        int aci = e.color;
        if (aci == 256)
            if (auto it = drawing_.layers.find(e.layer); it != drawing_.layers.end())
                aci = std::abs(it->second.color);
        // Colour 0 with no inserting entity (a top-level entity) falls through; aci_rgb rejects 0,
        // so the stroke becomes black.
        if (aci == 0 && by_block)
            return *by_block;
        if (aci == 7)
            return black;
        const auto rgb = aci_rgb(aci);
        return rgb ? color_of(*rgb) : black;
    }

    void add_path(geom::Path path, const geom::Matrix& m, const Entity& e, geom::Color stroke,
                  std::optional<geom::Color> fill = std::nullopt) {
        // Also catches an empty path, for example a degenerate ellipse, so path[0] below is never
        // read out of range.
        if (std::none_of(path.begin(), path.end(),
                         [](const geom::Segment& s) { return geom::is_drawn(s); }))
            return;
        path.transform(m);
        // The joiner needs every path to begin with a Move. One is prepended at the first
        // segment's start if the builder did not supply it.
        if (!std::holds_alternative<geom::Move>(path[0]))
            path.segments().insert(path.segments().begin(),
                                   geom::Move{std::nullopt, *geom::start_point(path[0])});
        // The budget is charged before the element is built, so an over-large drawing stops here.
        budget_.charge(elements::estimated_path_bytes(path.size()));
        auto element = Element::make(std::move(path));
        element->stroke = stroke;
        element->stroke_width = 5.0;
        element->fill = fill;
        joiner_.add_path(std::move(element));
    }

    void convert(const Entity& e, const geom::Matrix& m, std::optional<geom::Color> by_block) {
        // The count covers nested entities as well as top-level ones, so a drawing whose inserts
        // multiply fails with the line of the entity that crossed the limit.
        if (++converted_ > most_entities)
            throw ReadError(fmt::format("the drawing expands to more than {} entities",
                                        most_entities),
                            e.line);
        const geom::Color stroke = stroke_of(e, by_block);
        const geom::Matrix ocs = ocs_to_world(e.extrusion);
        std::visit(
            [&](const auto& shape) {
                using T = std::decay_t<decltype(shape)>;
                // Lines, ellipses, splines and texts get m alone. Circles, arcs, polylines and
                // hatches also get their object coordinate system at the shape's own elevation,
                // and solids get it at elevation zero.
                if constexpr (std::is_same_v<T, Line>) {
                    add_path(geom::line_path(shape.start.x, shape.start.y, shape.end.x,
                                             shape.end.y),
                             m, e, stroke);
                } else if constexpr (std::is_same_v<T, Circle>) {
                    add_path(geom::circle_path(shape.centre.x, shape.centre.y, shape.radius),
                             m * ocs_to_world(e.extrusion, shape.centre.z), e, stroke);
                } else if constexpr (std::is_same_v<T, Arc>) {
                    add_path(arc_path({shape.centre.x, shape.centre.y}, shape.radius,
                                      shape.start_angle, shape.end_angle),
                             m * ocs_to_world(e.extrusion, shape.centre.z), e, stroke);
                } else if constexpr (std::is_same_v<T, Boxed<Ellipse>>) {
                    add_path(ellipse(*shape, e.extrusion), m, e, stroke);
                } else if constexpr (std::is_same_v<T, Polyline>) {
                    // Only 2-D polylines are drawn; 3-D polylines produce nothing.
                    if (!shape.three_d)
                        add_path(bulge_path(shape.vertices, shape.closed),
                                 m * ocs_to_world(e.extrusion, shape.elevation), e, stroke);
                } else if constexpr (std::is_same_v<T, Hatch>) {
                    // All loops go into one path, so holes and islands share one element. A fill
                    // is set only when the hatch carries a background colour.
                    geom::Path path;
                    for (const auto& loop : shape.loops)
                        path.append(bulge_path(loop.vertices, loop.closed));
                    std::optional<geom::Color> fill;
                    if (shape.background_rgb)
                        fill = color_of(*shape.background_rgb);
                    add_path(std::move(path), m * ocs_to_world(e.extrusion, shape.elevation), e,
                             stroke, fill);
                } else if constexpr (std::is_same_v<T, Boxed<MText>>) {
                    add_text(*shape, m, stroke);
                } else if constexpr (std::is_same_v<T, Boxed<Solid>>) {
                    add_path(solid(*shape), m * ocs, e, stroke, black);
                } else if constexpr (std::is_same_v<T, Boxed<Spline>>) {
                    add_path(spline_path(*shape), m, e, stroke);
                } else if constexpr (std::is_same_v<T, Boxed<Insert>>) {
                    insert(e, *shape, m, stroke);
                }
            },
            e.shape);
    }

    // Angles are in radians. rx is the major axis length and the minor radius is rx times the
    // ratio. A sweep of zero or less is raised by whole turns, so start equal to end gives a full
    // ellipse. For example, start 0 and end -pi/2 gives 3pi/2, drawn as two pieces of 3pi/4.
    static geom::Path ellipse(const Ellipse& s, const Vec3& extrusion) {
        const double rx = std::hypot(s.major_axis.x, s.major_axis.y);
        if (!(rx > 0.0) || !(s.ratio > 0.0))
            return {};
        double sweep = s.end - s.start;
        constexpr double turn = 2 * std::numbers::pi;
        while (sweep <= 0.0 && std::isfinite(sweep))
            sweep += turn;
        sweep = std::min(sweep, turn);
        // Seen from below, the minor axis points the other way round.
        const double sign = extrusion.z < 0 ? -1.0 : 1.0;
        const double rotation = std::atan2(s.major_axis.y, s.major_axis.x);
        const int pieces = sweep > std::numbers::pi ? 2 : 1;
        geom::Path path;
        for (int k = 0; k < pieces; ++k) {
            const auto arc = geom::Arc::from_centre(
                {s.centre.x, s.centre.y}, rx, rx * s.ratio, rotation,
                sign * (s.start + k * sweep / pieces), sign * sweep / pieces);
            if (k == 0)
                path.move_to(arc.start());
            path.push_back(arc);
        }
        return path;
    }

    // Corners 1, 2, 4, 3: the third and fourth are stored crosswise, so taken in file order a
    // rectangle would be a bow-tie. A fourth equal to the third makes a triangle.
    static geom::Path solid(const Solid& s) {
        const auto& c = s.corners;
        geom::Path path;
        path.move_to({c[0].x, c[0].y}).line_to({c[1].x, c[1].y});
        if (!(c[3] == c[2]))
            path.line_to({c[3].x, c[3].y});
        path.line_to({c[2].x, c[2].y}).close();
        return path;
    }

    // Text that is empty once formatting codes are stripped adds nothing. A non-positive height
    // keeps the payload's default font size.
    void add_text(const MText& t, const geom::Matrix& m, geom::Color stroke) {
        elements::TextPayload payload;
        payload.text = plain_mtext(t.text);
        if (payload.text.empty())
            return;
        payload.x = t.insertion.x;
        payload.y = t.insertion.y;
        if (t.height > 0)
            payload.font_size = t.height;
        auto element = Element::make(std::move(payload));
        budget_.charge(elements::estimated_bytes(*element));
        // The matrix stays on the element instead of being applied now; fit_to_bed and reify_texts
        // fold it in later.
        element->matrix = m;
        element->stroke = stroke;
        element->stroke_width = 5.0;
        // Texts bypass joining.
        joiner_.add_unjoined(std::move(element));
    }

    // An unknown block name is ignored silently. The inserting entity's stroke becomes the colour
    // of children whose colour number is 0.
    void insert(const Entity& e, const Insert& ins, const geom::Matrix& m, geom::Color colour) {
        auto found = drawing_.blocks.find(ins.block);
        if (found == drawing_.blocks.end())
            return;
        const Block& block = found->second;
        // chain_ holds the names of the blocks being expanded, innermost last, so a block found in
        // it would recurse forever.
        if (std::find(chain_.begin(), chain_.end(), ins.block) != chain_.end()) {
            warnings_.say(fmt::format("{}: blocks that insert themselves", file_),
                          fmt::format("{}: line {}: block \"{}\" inserts itself; that insert is "
                                      "skipped",
                                      file_, e.line, ins.block));
            return;
        }
        if (chain_.size() >= deepest_insert) {
            warnings_.say(fmt::format("{}: inserts more than {} deep", file_, deepest_insert),
                          fmt::format("{}: line {}: block \"{}\" is inserted more than {} deep; "
                                      "skipped",
                                      file_, e.line, ins.block, deepest_insert));
            return;
        }
        chain_.push_back(ins.block);
        const double angle = ins.angle * std::numbers::pi / 180.0;
        // Zero or negative counts still give one copy. For example, 2 rows and 3 columns give 6
        // copies.
        const int columns = std::max(1, ins.columns), rows = std::max(1, ins.rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // Read right to left: the block base goes to the origin, then scaling, then the
                // array offset. The offset sits outside the scaling, so spacing is rotated by the
                // angle but not scaled by sx and sy. Then come the insertion point, the object
                // coordinate system and the parent's matrix.
                const geom::Matrix place =
                    m * ocs_to_world(e.extrusion) *
                    geom::Matrix::translation(ins.insertion.x, ins.insertion.y) *
                    geom::Matrix::rotation(angle) *
                    geom::Matrix::translation(c * ins.column_spacing, r * ins.row_spacing) *
                    geom::Matrix::scaling(ins.sx, ins.sy) *
                    geom::Matrix::translation(-block.base.x, -block.base.y);
                for (const Entity& child : block.entities)
                    convert(child, place, colour);
                // Each copy counts once as well, so a huge array of an empty block still reaches
                // the limit.
                if (++converted_ > most_entities)
                    throw ReadError(fmt::format("the drawing expands to more than {} entities",
                                                most_entities),
                                    e.line);
            }
        // Popping lets sibling inserts of the same block pass the cycle check.
        chain_.pop_back();
    }

    const Drawing& drawing_;
    geom::Matrix placement_;
    const elements::LoadOptions& options_;
    const std::string& file_;
    // A copy taken from the options, charged for every element this converter makes.
    elements::LoadBudget budget_;
    PathJoiner joiner_;
    std::vector<std::string> chain_;
    std::size_t converted_ = 0;
    // Inserts fan out: one bad block can warn once for each of thousands of copies.
    RepeatedLines warnings_;
};

// A drawing that does not fit the bed is scaled to fit and centred; one that fits but lies
// partly outside is moved so that its centre is the bed's.
void fit_to_bed(std::vector<ElementPtr>& list, const BedSize& bed) {
    // No bounding box means there are no elements to move. Example for the move-only case: bed 300
    // by 200, box 100 by 50 with centre (30, 35) and min x -20. It is moved by (150 - 30, 100 -
    // 35) = (120, 65).
    const auto box = elements::Elemental::bounding_box(list);
    if (!box)
        return;
    std::optional<geom::Matrix> move;
    if (box->width() > bed.width || box->height() > bed.height) {
        move = geom::viewbox_transform({box->min_x, box->min_y, box->width(), box->height()},
                                       {0.0, 0.0, bed.width, bed.height},
                                       {geom::Align::XMidYMid, geom::MeetOrSlice::Meet});
    } else if (box->min_x < 0 || box->min_y < 0 || box->max_x > bed.width ||
               box->max_y > bed.height) {
        const auto c = box->center();
        move = geom::Matrix::translation(bed.width / 2 - c.x, bed.height / 2 - c.y);
    }
    if (!move)
        return;
    for (auto& e : list) {
        // Paths are changed in place. Texts still carry their matrix, so the move is put in front
        // of it; this is why reify_texts runs after this function.
        if (auto* p = e->path())
            p->transform(*move);
        else
            e->matrix = *move * e->matrix;
    }
}

// Texts carry their matrix until now; it goes into the anchor and the font size.
void reify_texts(std::vector<ElementPtr>& list) {
    for (auto& e : list) {
        if (!e->is_text())
            continue;
        auto& t = *e->text();
        const geom::Point at = e->matrix.apply({t.x, t.y});
        t.x = at.x;
        t.y = at.y;
        // Font size follows the matrix's mean scale; the matrix is then reset to identity.
        t.font_size *= e->matrix.mean_scale();
        e->matrix = geom::Matrix();
    }
}

} // namespace

std::string plain_mtext(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Unescaped braces only group formatting and are dropped. A backslash that ends the string
        // is kept as is.
        if (c == '{' || c == '}')
            continue;
        if (c != '\\' || i + 1 == s.size()) {
            out.push_back(c);
            continue;
        }
        const char code = s[++i];
        switch (code) {
        case 'P':
        case 'n': out.push_back('\n'); break;
        case '~': out.push_back(' '); break;
        case '\\':
        case '{':
        case '}': out.push_back(code); break;
        // Example: "a\S1#4;b" becomes "a1/4b"; i lands on the ';' and the loop's ++i steps past
        // it.
        case 'S': { // stacked fraction: its parts with a slash between
            const std::size_t end = s.find(';', i);
            const std::string_view part = s.substr(i + 1, end == s.npos ? s.npos : end - i - 1);
            for (char p : part)
                out.push_back(p == '^' || p == '#' ? '/' : p);
            i = end == s.npos ? s.size() : end;
            break;
        }
        // Codes that toggle a style and take no value; the code letter is dropped and nothing
        // else.
        case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': case 'X':
            break;
        // For example, "{\fArial;Hi}" becomes "Hi". A code with no closing ';' swallows the rest
        // of the string.
        default: { // a code with a value up to ';'
            const std::size_t end = s.find(';', i);
            i = end == s.npos ? s.size() : end;
            break;
        }
        }
    }
    return out;
}

std::vector<elements::FileType> DxfLoader::load_types() const {
    return {{"Drawing Exchange Format", {"dxf"}, "image/vnd.dxf"}};
}

elements::LoadOutcome DxfLoader::load(Device& kernel, const std::filesystem::path& path,
                                      const elements::LoadOptions& options) const {
    std::error_code ec;
    // The error_code form stops a filesystem error from throwing; it reports the file as not
    // found.
    if (!std::filesystem::exists(path, ec))
        return elements::FileNotFound{};
    const std::string file = path.string();
    const BedSize bed = bed_size(kernel);
    const bool centre = loader_settings::dxf_center.on(kernel).get();
    elements::LoadResult result;
    report_progress(options, 0.0);
    try {
        const std::string text = read_file_bytes(path);
        const Drawing drawing = read_dxf(text, [&](double f) { report_progress(options, 0.3 * f); });
        // An absent, zero or unknown unit code falls back to millimetres; for example, code 1
        // (inches) gives 1000 scene units per unit.
        const double s =
            drawing.insunits && *drawing.insunits != 0
                ? scene_units_per_unit(*drawing.insunits).value_or(geom::SCENE_UNITS_PER_MM)
                : geom::SCENE_UNITS_PER_MM;
        // Flips y and moves the origin to the bed's bottom edge. A point (x, y) in drawing units
        // goes to (x·s, bed.height - y·s).
        const geom::Matrix placement =
            geom::Matrix::translation(0.0, bed.height) * geom::Matrix::scaling(s, -s);
        Converter converter(drawing, placement, options, file);
        converter.convert_all();
        result.elements = converter.take();
    } catch (const ReadError& error) {
        // Read and conversion errors are rethrown naming the file. fit_to_bed and later steps are
        // never reached.
        throw elements::FileError(file, error.what());
    }
    if (centre)
        fit_to_bed(result.elements, bed);
    reify_texts(result.elements);
    result.pathname = file;
    result.basename = path.filename().string();
    result.extent = y_extent(result.elements);
    // Only the upper y bound is rounded up to a whole number.
    if (result.extent)
        result.extent->min_y = std::ceil(result.extent->min_y);
    report_progress(options, 1.0);
    return result;
}

void register_dxf_loader(Device& kernel) {
    kernel.register_class("load", "DxfLoader",
                          elements::loader_entry("DxfLoader", std::make_shared<DxfLoader>()));
}

} // namespace vantrel::io
