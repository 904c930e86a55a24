// Reading DXF text into the drawing model in one pass: every group is checked as it is read,
// and each object (an entity, a layer, a block, a header variable) is built from its groups
// when the next one starts. Values are read where they lie in the text; no number goes
// through a stream.
#include "io/dxf_geometry.h"
#include "io/dxf_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace vantrel::io::dxf {

ReadError::ReadError(std::string reason, std::size_t line)
    : reason_(std::move(reason))
    , message_(fmt::format("line {}: {}", line, reason_))
    , line_(line) {}

namespace {

// Drawing programs write text in chunks of 250 characters; a line past this is not DXF.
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

// What is gathered from the groups of one entity in their order: where it starts, its
// extrusion and elevation, for HATCH its polyline boundaries and background colour, and for
// SPLINE its end tangents.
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

// The groups of one entity that depend on the groups before them, read as they come.
class RawEntities {
public:
    void begin(std::string_view type, std::size_t line) {
        current_ = RawEntity{};
        current_.line = line;
        current_.lightweight = type == "LWPOLYLINE";
        hatch_ = type == "HATCH";
        spline_ = type == "SPLINE";
        polyline_ = type == "POLYLINE";
    }
    void group(std::int64_t code, std::string_view value) {
        RawEntity& r = current_;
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
    RawEntity& current() { return current_; }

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

    RawEntity current_;
    bool hatch_ = false, polyline_ = false, spline_ = false;
};

// Counts that come before the items they count: the entity, the count's group and the group
// of each item it counts (none: the count is only bounded).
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
// The shortest group an item can be ("10\n0\n"), and a bound on any count, so that a reader
// sizing its arrays from the count (four numbers per vertex, in an int) cannot overflow.
constexpr std::size_t shortest_group = 5;
constexpr std::int64_t most_counted = std::int64_t{1} << 28;

// Refuses a count that is negative or larger than the rest of the file can hold, and an entity
// with more items than its count: such a file says two things about one entity, and other
// readers size their arrays from the count and write the items into them.
class CountGuard {
public:
    void begin(std::string_view entity) {
        finish();
        counted_ = std::any_of(std::begin(counted_groups), std::end(counted_groups),
                               [&](const CountedGroup& c) { return c.entity == entity; });
        if (counted_)
            entity_ = entity;
    }
    void group(std::int64_t code, std::string_view value, std::size_t line,
               std::size_t bytes_left) {
        if (!counted_)
            return;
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
    void finish() {
        entity_.clear();
        counts_.clear();
        counted_ = false;
    }

private:
    struct Count {
        std::int64_t item_code, count, items;
        std::size_t line;
        std::int64_t count_code;
    };
    std::string entity_;
    std::vector<Count> counts_;
    bool counted_ = false;
};

// One group of the object being read: its code and its value as it stands in the text, less
// the line end.
struct Group {
    std::int64_t code;
    std::string_view value;
};

// The groups of one object. Where a code comes more than once the last one counts, as other
// readers keep it.
class Groups {
public:
    explicit Groups(const std::vector<Group>& all)
        : all_(all) {}
    const std::vector<Group>& all() const { return all_; }
    std::optional<std::string_view> last(std::int64_t code) const {
        for (auto it = all_.rbegin(); it != all_.rend(); ++it)
            if (it->code == code)
                return it->value;
        return std::nullopt;
    }
    double real(std::int64_t code, double otherwise = 0.0) const {
        const auto v = last(code);
        return v ? real_of(*v) : otherwise;
    }
    int integer(std::int64_t code, int otherwise = 0) const {
        const auto v = last(code);
        return v ? int_of(*v) : otherwise;
    }
    std::string text(std::int64_t code) const { return std::string(last(code).value_or("")); }
    Vec3 point(std::int64_t x_code) const {
        return {real(x_code), real(x_code + 10), real(x_code + 20)};
    }

private:
    const std::vector<Group>& all_;
};

// The entity types ModelBuilder::entity() builds an entity of (a VERTEX or SEQEND joins the
// polyline before it; other types are left out).
constexpr std::string_view built_entities[] = {
    "LINE",   "CIRCLE", "ARC",   "ELLIPSE", "LWPOLYLINE", "POLYLINE", "SPLINE",
    "INSERT", "SOLID",  "TRACE", "MTEXT",   "TEXT",       "HATCH"};

// About how many entities the ENTITIES section that starts at `at` builds: its objects of the
// built types up to ENDSEC, found by a look at each object's first pair. The drawing's list is
// sized from it once: grown as it fills instead, the list (a large drawing's largest part) is
// copied into fresh memory again and again. Only counted, never checked: the read checks.
std::size_t entities_ahead(std::string_view text, std::size_t at) {
    std::size_t count = 0;
    bool code_line = true, object_starts = false;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = trim(text.substr(at, end - at));
        at = end + 1;
        if (code_line) {
            object_starts = line == "0";
        } else if (object_starts) {
            if (line == "ENDSEC" || line == "EOF")
                break;
            if (std::find(std::begin(built_entities), std::end(built_entities), line) !=
                std::end(built_entities))
                ++count;
        }
        code_line = !code_line;
    }
    return count;
}

// Builds the drawing from each object once all its groups are read.
class ModelBuilder {
public:
    explicit ModelBuilder(Drawing& drawing)
        : drawing_(drawing) {}

    // The ENTITIES section starts, with about that many entities to come.
    void expect_entities(std::size_t count) { drawing_.entities.reserve(count); }

    void variable(std::string_view key, const Groups& g) {
        // A variable's value is its group of the lowest code; $INSUNITS is a whole number.
        if (key != "$INSUNITS" || g.all().empty())
            return;
        const auto lowest =
            std::min_element(g.all().begin(), g.all().end(),
                             [](const Group& a, const Group& b) { return a.code < b.code; });
        if (lowest->code >= 60 && lowest->code <= 99)
            drawing_.insunits = int_of(lowest->value);
    }

    void layer(const Groups& g) {
        const std::string name = g.text(2);
        if (!name.empty())
            drawing_.layers[name].color = g.integer(62, 256);
    }

    void block(const Groups& g) {
        const std::string name = g.text(2);
        auto [it, fresh] = name.empty() ? std::pair{drawing_.blocks.end(), false}
                                        : drawing_.blocks.try_emplace(name);
        if (fresh) {
            it->second.name = name;
            it->second.base = g.point(10);
            block_ = &it->second.entities;
        } else {
            // A second block of the same name (the first one counts), or one without a name
            // that nothing can insert.
            discarded_.clear();
            block_ = &discarded_;
        }
    }
    void end_block() { block_ = nullptr; }

    void entity(std::string_view type, const Groups& g, RawEntity& raw) {
        if (type == "VERTEX")
            return vertex(g);
        if (type == "SEQEND") {
            open_ = Open::none;
            return;
        }
        open_ = Open::none;
        if (type == "LINE")
            add(g, raw, Line{g.point(10), g.point(11)});
        else if (type == "CIRCLE")
            add(g, raw, Circle{g.point(10), g.real(40)});
        else if (type == "ARC")
            add(g, raw, Arc{g.point(10), g.real(40), g.real(50), g.real(51)});
        else if (type == "ELLIPSE")
            add(g, raw,
                Ellipse{g.point(10), g.point(11), g.real(40, 1.0), g.real(41),
                        g.real(42, 2 * std::numbers::pi)});
        else if (type == "LWPOLYLINE" || type == "POLYLINE")
            polyline(type == "LWPOLYLINE", g, raw);
        else if (type == "SPLINE")
            spline(g, raw);
        else if (type == "INSERT")
            insert(g, raw);
        else if (type == "SOLID" || type == "TRACE")
            add(g, raw, solid(g));
        else if (type == "MTEXT")
            mtext(g, raw);
        else if (type == "TEXT")
            add(g, raw, Text{g.point(10), g.real(40, 2.5), g.text(1)});
        else if (type == "HATCH") {
            Hatch hatch = std::move(raw.hatch);
            hatch.elevation = raw.elevation;
            add(g, raw, std::move(hatch));
        }
    }

private:
    enum class Open { none, polyline };

    void polyline(bool lightweight, const Groups& g, RawEntity& raw) {
        Polyline p;
        const int flags = g.integer(70);
        p.closed = (flags & 1) != 0;
        p.three_d = (flags & (8 | 16 | 64)) != 0;
        p.elevation = raw.elevation;
        p.lightweight = lightweight;
        if (lightweight) {
            // Each 10 starts a vertex; its 20 and 42 follow.
            for (const Group& x : g.all()) {
                if (x.code == 10)
                    p.vertices.push_back({real_of(x.value), 0.0, 0.0});
                else if (x.code == 20 && !p.vertices.empty())
                    p.vertices.back().y = real_of(x.value);
                else if (x.code == 42 && !p.vertices.empty())
                    p.vertices.back().bulge = real_of(x.value);
            }
        }
        add(g, raw, std::move(p));
        if (!lightweight)
            open_ = Open::polyline; // its VERTEX entities follow, up to SEQEND
    }

    void vertex(const Groups& g) {
        // A vertex that only names the corners of a polyface mesh's face has no place.
        const int flags = g.integer(70);
        if ((flags & 128) && !(flags & 64))
            return;
        auto& list = container();
        if (open_ != Open::polyline || list.empty())
            return;
        if (auto* p = std::get_if<Polyline>(&list.back().shape))
            p->vertices.push_back({g.real(10), g.real(20), g.real(42)});
    }

    void spline(const Groups& g, RawEntity& raw) {
        Spline s;
        s.degree = static_cast<unsigned>(std::max(g.integer(71, 3), 0));
        s.closed = (g.integer(70, 4) & 1) != 0;
        s.start_tangent = raw.start_tangent;
        s.end_tangent = raw.end_tangent;
        // The items in their order: 10 starts a control point, 11 a fit point; the 41 groups
        // are the weights of the control points in turn.
        std::vector<double> weights;
        for (const Group& x : g.all()) {
            switch (x.code) {
            case 40:
                s.knots.push_back(real_of(x.value));
                break;
            case 10:
                s.control.push_back({real_of(x.value), 0.0, 0.0, 1.0});
                break;
            case 20:
                if (!s.control.empty())
                    s.control.back().y = real_of(x.value);
                break;
            case 30:
                if (!s.control.empty())
                    s.control.back().z = real_of(x.value);
                break;
            case 41:
                weights.push_back(real_of(x.value));
                break;
            case 11:
                s.fit.push_back({real_of(x.value), 0.0, 0.0});
                break;
            case 21:
                if (!s.fit.empty())
                    s.fit.back().y = real_of(x.value);
                break;
            case 31:
                if (!s.fit.empty())
                    s.fit.back().z = real_of(x.value);
                break;
            default:
                break;
            }
        }
        for (std::size_t i = 0; i < std::min(weights.size(), s.control.size()); ++i)
            s.control[i].w = weights[i];
        add(g, raw, std::move(s));
    }

    void insert(const Groups& g, RawEntity& raw) {
        std::string name = g.text(2);
        if (name.empty())
            return; // inserts nothing
        add(g, raw,
            Insert{std::move(name), g.point(10), g.real(41, 1.0), g.real(42, 1.0), g.real(50),
                   g.integer(70, 1), g.integer(71, 1), g.real(44), g.real(45)});
    }

    static Solid solid(const Groups& g) {
        Solid s;
        for (int i = 0; i < 4; ++i)
            s.corners[i] = g.point(10 + i);
        return s;
    }

    void mtext(const Groups& g, RawEntity& raw) {
        // The text's first chunks come in 3 groups, in order; the last chunk in the 1 group.
        std::string text;
        for (const Group& x : g.all())
            if (x.code == 3)
                text += x.value;
        text += g.last(1).value_or("");
        add(g, raw, MText{g.point(10), g.real(40, 2.5), std::move(text)});
    }

    std::vector<Entity>& container() { return block_ ? *block_ : drawing_.entities; }

    void add(const Groups& g, RawEntity& raw, Shape shape) {
        Entity e;
        e.shape = std::move(shape);
        e.layer = std::string(g.last(8).value_or("0"));
        e.color = g.integer(62, 256);
        if (const int rgb = g.integer(420, -1); rgb >= 0)
            e.rgb = static_cast<unsigned>(rgb) & 0xffffffu;
        e.extrusion = raw.extrusion;
        e.line = raw.line;
        container().push_back(std::move(e));
    }

    Drawing& drawing_;
    std::vector<Entity>* block_ = nullptr;
    std::vector<Entity> discarded_;
    Open open_ = Open::none;
};

// What the object being read is, and so what is built from its groups once it ends.
enum class ObjectKind { none, variable, layer, block, end_block, entity };

// Every pair is a whole-number group code and a value of the code's type; the text has an
// ENTITIES section and ends with EOF. A bad number is refused rather than read as 0.
void read_groups(std::string_view text, const std::function<void(double)>& progress,
                 ModelBuilder& builder) {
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
    // The object being read: what it is, its type or variable name, and its groups.
    ObjectKind kind = ObjectKind::none;
    std::string_view name;
    std::vector<Group> groups;
    auto finish_object = [&] {
        const Groups g(groups);
        switch (kind) {
        case ObjectKind::variable:
            builder.variable(name, g);
            break;
        case ObjectKind::layer:
            builder.layer(g);
            break;
        case ObjectKind::block:
            builder.block(g);
            break;
        case ObjectKind::end_block:
            builder.end_block();
            break;
        case ObjectKind::entity:
            builder.entity(name, g, raw.current());
            break;
        case ObjectKind::none:
            break;
        }
        kind = ObjectKind::none;
        groups.clear();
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
        if (*code == 0 || (*code == 9 && v.starts_with('$'))) {
            finish_object();
            if (*code == 9) {
                kind = ObjectKind::variable;
                name = v;
            } else {
                in_section_header = v == "SECTION";
                if (v == "ENDSEC")
                    section.clear();
                if (v == "EOF") {
                    seen_eof = true;
                    break; // what follows EOF is not read
                }
                const bool drawn = section == "ENTITIES" || section == "BLOCKS";
                name = v;
                kind = v == "LAYER"    ? ObjectKind::layer
                       : !drawn        ? ObjectKind::none
                       : v == "BLOCK"  ? ObjectKind::block
                       : v == "ENDBLK" ? ObjectKind::end_block
                                       : ObjectKind::entity;
                if (kind == ObjectKind::entity) {
                    raw.begin(v, code_line);
                    counts.begin(v);
                } else {
                    counts.finish();
                }
            }
        } else if (*code == 2 && in_section_header) {
            in_section_header = false;
            section = std::string(v);
            if (v == "ENTITIES" && !seen_entities) {
                seen_entities = true;
                builder.expect_entities(entities_ahead(text, at));
            }
        } else if (kind != ObjectKind::none) {
            if (kind == ObjectKind::entity) {
                counts.group(*code, value, code_line + 1, text.size() - std::min(at, text.size()));
                raw.group(*code, value);
            }
            // A value keeps its spaces (a layer may be named " 1"), not the line end.
            std::string_view kept = value;
            if (!kept.empty() && kept.back() == '\r')
                kept.remove_suffix(1);
            groups.push_back({*code, kept});
        }
        if (progress && ++pairs % 65536 == 0)
            progress(double(at) / double(text.size()));
    }
    if (!seen_entities)
        throw ReadError("no ENTITIES section: not a DXF drawing", 1);
    if (!seen_eof)
        throw ReadError("the file ends before EOF (truncated?)", line);
}

} // namespace

Drawing read_dxf(std::string_view text, const std::function<void(double)>& progress) {
    Drawing drawing;
    ModelBuilder builder(drawing);
    read_groups(text, progress, builder);
    return drawing;
}

} // namespace vantrel::io::dxf
