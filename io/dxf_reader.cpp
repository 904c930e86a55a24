// Reading DXF text into the drawing model: a check of every group first, then dxflib's stream
// reader filling the model through its callbacks.
#include "io/dxf_geometry.h"
#include "io/dxf_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <fmt/format.h>
#include <istream>
#include <map>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

namespace vantrel::io::dxf {

ReadError::ReadError(std::string reason, std::size_t line)
    : reason_(std::move(reason))
    , message_(fmt::format("line {}: {}", line, reason_))
    , line_(line) {}

namespace {

// dxflib reads a line into a buffer of this many characters; a longer one would be split.
constexpr std::size_t longest_line = 1024;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::optional<std::int64_t> integer_of(std::string_view s) {
    s = trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

bool is_real(std::string_view s) {
    s = trim(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

enum class ValueKind { text, real, integer };

ValueKind kind_of(std::int64_t code) {
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) ||
        (code >= 210 && code <= 239) || (code >= 460 && code <= 469) ||
        (code >= 1010 && code <= 1059))
        return ValueKind::real;
    if ((code >= 60 && code <= 99) || (code >= 160 && code <= 179) ||
        (code >= 270 && code <= 299) || (code >= 370 && code <= 389) ||
        (code >= 400 && code <= 409) || (code >= 420 && code <= 429) ||
        (code >= 440 && code <= 459) || (code >= 1060 && code <= 1071))
        return ValueKind::integer;
    return ValueKind::text;
}

// What dxflib leaves out, taken from the groups of one entity: where it starts, its extrusion
// and elevation, and for HATCH its polyline boundaries and background colour (dxflib keeps
// neither the closed flag nor the background).
struct RawEntity {
    std::size_t line = 0;
    bool lightweight = false; // an LWPOLYLINE
    Vec3 extrusion{0.0, 0.0, 1.0};
    double elevation = 0.0; // LWPOLYLINE 38, POLYLINE and HATCH 30
    Hatch hatch;
    std::optional<Vec3> start_tangent, end_tangent; // SPLINE 12/22/32 and 13/23/33
    bool in_polyline_loop = false;
    bool background_app = false;
};

double real_of(std::string_view v) {
    v = trim(v);
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    double d = 0;
    std::from_chars(v.data(), v.data() + v.size(), d);
    return d;
}

int int_of(std::string_view v) {
    return static_cast<int>(integer_of(v).value_or(0));
}

// dxflib calls one add function per entity in file order, so the raw records of each kind
// are handed out in the same order.
class RawEntities {
public:
    static std::string kind(std::string_view type) {
        return type == "LWPOLYLINE" ? std::string("POLYLINE") : std::string(type);
    }
    void begin(std::string_view type, std::size_t line) {
        const std::string k = kind(type);
        if (k != "VERTEX" && k != "SEQEND" && k != "ENDBLK" && k != "BLOCK") {
            auto& list = by_kind_[k];
            list.emplace_back();
            list.back().line = line;
            list.back().lightweight = type == "LWPOLYLINE";
            current_ = &list.back();
            hatch_ = k == "HATCH";
            spline_ = k == "SPLINE";
            polyline_ = type == "POLYLINE";
        } else {
            current_ = nullptr;
        }
    }
    void end() { current_ = nullptr; }
    void group(std::int64_t code, std::string_view value) {
        if (!current_)
            return;
        RawEntity& r = *current_;
        switch (code) {
        case 210: r.extrusion.x = real_of(value); return;
        case 220: r.extrusion.y = real_of(value); return;
        case 230: r.extrusion.z = real_of(value); return;
        case 38: r.elevation = real_of(value); return;
        case 30:
            if (polyline_ || (hatch_ && !r.in_polyline_loop))
                r.elevation = real_of(value);
            break;
        default: break;
        }
        if (hatch_)
            hatch_group(r, code, value);
        if (spline_)
            tangent_group(r, code, value);
    }
    // The next record of that kind; an empty one when the file had no more.
    RawEntity take(std::string_view type) {
        auto it = by_kind_.find(kind(type));
        if (it == by_kind_.end() || it->second.empty())
            return {};
        RawEntity r = std::move(it->second.front());
        it->second.pop_front();
        return r;
    }

private:
    static void tangent_group(RawEntity& r, std::int64_t code, std::string_view value) {
        const std::int64_t axis = code / 10, end = code % 10;
        if ((end != 2 && end != 3) || axis < 1 || axis > 3)
            return;
        auto& tangent = end == 2 ? r.start_tangent : r.end_tangent;
        if (!tangent)
            tangent = Vec3{0.0, 0.0, 0.0};
        (axis == 1 ? tangent->x : axis == 2 ? tangent->y : tangent->z) = real_of(value);
    }
    static void hatch_group(RawEntity& r, std::int64_t code, std::string_view value) {
        switch (code) {
        case 92:
            r.in_polyline_loop = (int_of(value) & 2) != 0;
            if (r.in_polyline_loop)
                r.hatch.loops.emplace_back();
            return;
        case 97:
        case 75:
        case 98: r.in_polyline_loop = false; return;
        case 1001: r.background_app = trim(value) == "HATCHBACKGROUNDCOLOR"; return;
        case 1071:
            if (r.background_app) {
                // The top byte says how the rest is meant: 0xC2 a true colour, 0xC3 an ACI.
                const auto bits = static_cast<std::uint32_t>(integer_of(value).value_or(0));
                if ((bits >> 24) == 0xC2)
                    r.hatch.background_rgb = bits & 0xffffffu;
                else if ((bits >> 24) == 0xC3)
                    r.hatch.background_rgb = aci_rgb(static_cast<int>(bits & 0xff));
            }
            return;
        default: break;
        }
        if (!r.in_polyline_loop || r.hatch.loops.empty())
            return;
        auto& loop = r.hatch.loops.back();
        switch (code) {
        case 73: loop.closed = int_of(value) != 0; break;
        case 10: loop.vertices.push_back({real_of(value), 0.0, 0.0}); break;
        case 20:
            if (!loop.vertices.empty())
                loop.vertices.back().y = real_of(value);
            break;
        case 42:
            if (!loop.vertices.empty())
                loop.vertices.back().bulge = real_of(value);
            break;
        default: break;
        }
    }

    std::map<std::string, std::deque<RawEntity>, std::less<>> by_kind_;
    RawEntity* current_ = nullptr;
    bool hatch_ = false, polyline_ = false, spline_ = false;
};

// Counts that dxflib sizes its buffers from, before the items they count arrive: the entity,
// the count's group and the group of each item it counts (none: the count is only bounded).
struct CountedGroup {
    std::string_view entity;
    std::int64_t count_code;
    std::int64_t item_code;
};
constexpr std::int64_t no_item = -1;
constexpr CountedGroup counted_groups[] = {
    {"LWPOLYLINE", 90, 10}, {"SPLINE", 72, 40},     {"SPLINE", 73, 10},     {"SPLINE", 73, 41},
    {"SPLINE", 74, 11},     {"LEADER", 76, 10},     {"HATCH", 91, no_item}, {"HATCH", 93, no_item},
    {"HATCH", 97, no_item}, {"HATCH", 98, no_item},
};
// The shortest group an item can be ("10\n0\n"), and a bound that keeps the library's own
// size arithmetic (four numbers per vertex, in an int) from overflowing.
constexpr std::size_t shortest_group = 5;
constexpr std::int64_t most_counted = std::int64_t{1} << 28;

// Refuses, before dxflib sees it, a count that is negative or larger than the rest of the
// file can hold, and an entity with more items than its count: the library allocates from the
// count and writes the items into what it allocated.
class CountGuard {
public:
    void begin(std::string_view entity) {
        finish();
        entity_ = entity;
        counts_.clear();
    }
    void group(std::int64_t code, std::string_view value, std::size_t line,
               std::size_t bytes_left) {
        for (const CountedGroup& c : counted_groups) {
            if (c.entity != entity_)
                continue;
            if (c.count_code == code) {
                const std::int64_t n = integer_of(value).value_or(0);
                if (n < 0)
                    throw ReadError(
                        fmt::format("{} count {} (group {}) is negative", entity_, n, code), line);
                if (n > most_counted || static_cast<std::size_t>(n) > bytes_left / shortest_group)
                    throw ReadError(fmt::format("{} count {} (group {}) is more than the rest of "
                                                "the file can hold",
                                                entity_, n, code),
                                    line);
                if (c.item_code != no_item)
                    counts_.push_back({c.item_code, n, 0, line, code});
            } else if (c.item_code == code) {
                for (Count& k : counts_)
                    if (k.item_code == code && ++k.items > k.count)
                        throw ReadError(fmt::format("{} has more items (group {}) than its count "
                                                    "{} (group {}, line {})",
                                                    entity_, code, k.count, k.count_code, k.line),
                                        line);
            }
        }
    }
    void finish() { entity_ = {}; }

private:
    struct Count {
        std::int64_t item_code, count, items;
        std::size_t line;
        std::int64_t count_code;
    };
    std::string entity_;
    std::vector<Count> counts_;
};

// Every pair is a whole-number group code and a value of the code's type; the text has an
// ENTITIES section and ends with EOF. dxflib takes anything and reads bad numbers as 0, so
// this runs first, and gathers the raw records on the way.
RawEntities scan_groups(std::string_view text, const std::function<void(double)>& progress) {
    if (text.starts_with("AutoCAD Binary DXF"))
        throw ReadError("binary DXF is not supported; save the drawing as ASCII DXF", 1);
    RawEntities raw;
    CountGuard counts;
    std::size_t at = 0, line = 0;
    auto next_line = [&](std::string_view& out) {
        if (at >= text.size())
            return false;
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        out = text.substr(at, end - at);
        at = end + 1;
        ++line;
        if (out.size() > longest_line)
            throw ReadError(fmt::format("line longer than {} characters", longest_line), line);
        return true;
    };
    bool in_section_header = false, seen_entities = false, seen_eof = false;
    std::string section;
    std::string_view code_text, value;
    std::size_t pairs = 0;
    while (next_line(code_text)) {
        if (trim(code_text).empty() && at >= text.size())
            break; // a last line end
        const std::size_t code_line = line;
        const auto code = integer_of(code_text);
        if (!code || *code < 0)
            throw ReadError(fmt::format("\"{}\" is not a group code", trim(code_text)), line);
        if (!next_line(value))
            throw ReadError("the file ends after a group code (truncated?)", line);
        switch (kind_of(*code)) {
        case ValueKind::real:
            if (!is_real(value))
                throw ReadError(fmt::format("\"{}\" is not a number (group {})", trim(value),
                                            *code),
                                line);
            break;
        case ValueKind::integer:
            if (!integer_of(value))
                throw ReadError(fmt::format("\"{}\" is not a whole number (group {})",
                                            trim(value), *code),
                                line);
            break;
        case ValueKind::text:
            break;
        }
        const std::string_view v = trim(value);
        if (*code == 0) {
            in_section_header = v == "SECTION";
            if (v == "ENDSEC")
                section.clear();
            if (v == "EOF") {
                seen_eof = true;
                break; // what follows EOF is not read
            }
            if (section == "ENTITIES" || section == "BLOCKS") {
                raw.begin(v, code_line);
                counts.begin(v);
            } else {
                raw.end();
                counts.finish();
            }
        } else if (*code == 2 && in_section_header) {
            in_section_header = false;
            section = std::string(v);
            if (v == "ENTITIES")
                seen_entities = true;
        } else {
            counts.group(*code, value, code_line + 1, text.size() - std::min(at, text.size()));
            raw.group(*code, value);
        }
        if (progress && ++pairs % 65536 == 0)
            progress(double(at) / double(text.size()));
    }
    if (!seen_entities)
        throw ReadError("no ENTITIES section: not a DXF drawing", 1);
    if (!seen_eof)
        throw ReadError("the file ends before EOF (truncated?)", line);
    return raw;
}

// A read-only stream buffer over text held elsewhere.
class TextBuffer final : public std::streambuf {
public:
    explicit TextBuffer(std::string_view text) {
        // The get area is only read from; streambuf's interface takes it without const.
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

class ModelBuilder final : public DL_CreationAdapter {
public:
    ModelBuilder(Drawing& drawing, RawEntities& raw)
        : drawing_(drawing)
        , raw_(raw) {}

    void setVariableInt(const std::string& key, int value, int) override {
        if (key == "$INSUNITS")
            drawing_.insunits = value;
    }

    void addLayer(const DL_LayerData& data) override {
        drawing_.layers[data.name].color = attributes.getColor();
    }

    void addBlock(const DL_BlockData& data) override {
        auto [it, fresh] = drawing_.blocks.try_emplace(data.name);
        if (fresh) {
            it->second.name = data.name;
            it->second.base = {data.bpx, data.bpy, data.bpz};
            block_ = &it->second.entities;
        } else {
            discarded_.clear(); // a second block of the same name: the first one counts
            block_ = &discarded_;
        }
    }
    void endBlock() override { block_ = nullptr; }

    void addLine(const DL_LineData& d) override {
        add("LINE", Line{{d.x1, d.y1, d.z1}, {d.x2, d.y2, d.z2}});
    }
    void addCircle(const DL_CircleData& d) override {
        add("CIRCLE", Circle{{d.cx, d.cy, d.cz}, d.radius});
    }
    void addArc(const DL_ArcData& d) override {
        add("ARC", Arc{{d.cx, d.cy, d.cz}, d.radius, d.angle1, d.angle2});
    }
    void addEllipse(const DL_EllipseData& d) override {
        add("ELLIPSE",
            Ellipse{{d.cx, d.cy, d.cz}, {d.mx, d.my, d.mz}, d.ratio, d.angle1, d.angle2});
    }
    void addPolyline(const DL_PolylineData& d) override {
        Polyline p;
        p.closed = (d.flags & 1) != 0;
        p.three_d = (d.flags & (8 | 16 | 64)) != 0;
        if (auto* e = add("POLYLINE", std::move(p))) {
            std::get<Polyline>(e->shape).elevation = elevation_;
            std::get<Polyline>(e->shape).lightweight = lightweight_;
        }
        open_ = Open::polyline;
    }
    void addVertex(const DL_VertexData& d) override {
        if (auto* p = open_shape<Polyline>(Open::polyline))
            p->vertices.push_back({d.x, d.y, d.bulge});
    }
    void endSequence() override { open_ = Open::none; }
    void addSpline(const DL_SplineData& d) override {
        Spline s;
        s.degree = d.degree;
        s.closed = (d.flags & 1) != 0;
        add("SPLINE", std::move(s));
        open_ = Open::spline;
    }
    void addKnot(const DL_KnotData& d) override {
        if (auto* s = open_shape<Spline>(Open::spline))
            s->knots.push_back(d.k);
    }
    void addControlPoint(const DL_ControlPointData& d) override {
        if (auto* s = open_shape<Spline>(Open::spline))
            s->control.push_back({d.x, d.y, d.z, d.w});
    }
    void addFitPoint(const DL_FitPointData& d) override {
        if (auto* s = open_shape<Spline>(Open::spline))
            s->fit.push_back({d.x, d.y, d.z});
    }
    void addInsert(const DL_InsertData& d) override {
        add("INSERT", Insert{d.name, {d.ipx, d.ipy, d.ipz}, d.sx, d.sy, d.angle, d.cols, d.rows,
                             d.colSp, d.rowSp});
    }
    void addSolid(const DL_SolidData& d) override { add("SOLID", solid_of(d)); }
    void addTrace(const DL_TraceData& d) override { add("TRACE", solid_of(d)); }
    void addMTextChunk(const std::string& text) override { chunks_ += text; }
    void addMText(const DL_MTextData& d) override {
        add("MTEXT", MText{{d.ipx, d.ipy, d.ipz}, d.height, chunks_ + d.text});
        chunks_.clear();
    }
    void addText(const DL_TextData& d) override {
        add("TEXT", Text{{d.ipx, d.ipy, d.ipz}, d.height, d.text});
    }
    void addHatch(const DL_HatchData&) override {
        // The boundaries come from the raw record; dxflib's loops and edges are not needed.
        add("HATCH", Hatch{});
    }

private:
    enum class Open { none, polyline, spline };

    static Solid solid_of(const DL_TraceData& d) {
        Solid s;
        for (int i = 0; i < 4; ++i)
            s.corners[i] = {d.x[i], d.y[i], d.z[i]};
        return s;
    }

    std::vector<Entity>& container() { return block_ ? *block_ : drawing_.entities; }

    Entity* add(std::string_view type, Shape shape) {
        open_ = Open::none;
        RawEntity raw = raw_.take(type);
        Entity e;
        if (auto* hatch = std::get_if<Hatch>(&shape)) {
            *hatch = std::move(raw.hatch);
            hatch->elevation = raw.elevation;
        }
        if (auto* spline = std::get_if<Spline>(&shape)) {
            spline->start_tangent = raw.start_tangent;
            spline->end_tangent = raw.end_tangent;
        }
        e.shape = std::move(shape);
        e.layer = attributes.getLayer();
        e.color = attributes.getColor();
        if (attributes.getColor24() >= 0)
            e.rgb = static_cast<unsigned>(attributes.getColor24()) & 0xffffffu;
        e.extrusion = raw.extrusion;
        e.line = raw.line;
        elevation_ = raw.elevation;
        lightweight_ = raw.lightweight;
        auto& list = container();
        list.push_back(std::move(e));
        return &list.back();
    }

    template <class T> T* open_shape(Open kind) {
        auto& list = container();
        if (open_ != kind || list.empty())
            return nullptr;
        return std::get_if<T>(&list.back().shape);
    }

    Drawing& drawing_;
    RawEntities& raw_;
    std::vector<Entity>* block_ = nullptr;
    std::vector<Entity> discarded_;
    Open open_ = Open::none;
    std::string chunks_;
    double elevation_ = 0.0;
    bool lightweight_ = false;
};

} // namespace

Drawing read_dxf(std::string_view text, const std::function<void(double)>& progress) {
    RawEntities raw = scan_groups(text, progress);
    Drawing drawing;
    ModelBuilder builder(drawing, raw);
    // The stream reader, never the file one: that one switches the process's locale. It
    // reads the text where it is, without a copy.
    TextBuffer buffer(text);
    std::istream stream(&buffer);
    auto reader = std::make_unique<DL_Dxf>();
    reader->in(stream, &builder);
    return drawing;
}

} // namespace vantrel::io::dxf
