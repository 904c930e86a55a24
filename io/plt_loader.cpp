// PltLoader: HPGL instructions split at ";", pen moves gathered into polylines, joined, placed.
#include "io/plt_loader.h"

#include "io/loader_support.h"
#include "kernel/base/repeated_lines.h"
#include "kernel/channels.h"
#include "kernel/device.h"
#include "kernel/elements/load_budget.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fmt/format.h>
#include <span>

namespace vantrel::io {
namespace {

// Scene units added on both placed axes, so the drawing sits this far from the top edge and from
// the left.
constexpr double margin = 50.0;

// The casts to unsigned char keep std::isspace defined for bytes above 127.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Returns no parameters for an empty string. Every separator starts a new trimmed piece, so "1,2,"
// gives "1", "2" and a trailing empty piece, and "1,,2" keeps an empty one in the middle.
std::vector<std::string_view> split(std::string_view s, char at) {
    std::vector<std::string_view> out;
    if (s.empty())
        return out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t to = s.find(at, from);
        out.push_back(trim(s.substr(from, to == std::string_view::npos ? s.npos : to - from)));
        if (to == std::string_view::npos)
            return out;
        from = to + 1;
    }
}

// One instruction with the offset of its first character in the file's text.
struct Instruction {
    std::string code; // upper case
    // Points into read_plt's joined copy of the text, so an Instruction is only valid during that
    // call.
    std::string_view text;
    std::vector<std::string_view> parameters;
    // An offset into the original text, line ends included, so line_of_offset can name the right
    // line.
    std::size_t offset = 0;
};

// std::from_chars accepts a leading minus but no plus, decimal point or trailing characters. A
// value too large for 64 bits fails with result_out_of_range, so "PD99999999999999999999,0" is
// refused here.
std::int64_t whole_number(const Instruction& ins, std::string_view p) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), v);
    if (p.empty() || ec != std::errc() || end != p.data() + p.size())
        throw ParseError(fmt::format("{}: \"{}\" is not a whole number", ins.text, p), ins.offset);
    return v;
}

class Reader {
public:
    // The warnings are always collected, but the lambda forwards them only when the options carry
    // a channel.
    explicit Reader(const elements::LoadOptions& options)
        : options_(options)
        , budget_(options.budget())
        , warnings_([channel = options.channel](std::string_view line) {
            if (channel)
                (*channel)(line);
        }) {}

    // LT ends the current polyline as PU does, but it adds no point. Any other unknown code is
    // reported only when a channel exists, and RepeatedLines groups the reports under their first
    // argument.
    void run(const Instruction& ins) {
        if (ins.code == "PU" || ins.code == "LT")
            pen_up(ins);
        else if (ins.code == "PD")
            pen_down(ins);
        else if (ins.code == "PA")
            polygon_mark();
        else if (options_.channel)
            warnings_.say("Unsupported instruction",
                          fmt::format("Unsupported instruction : {}", ins.text));
    }

    // The polyline still being drawn is handed to the joiner here, because no PU follows the last
    // PD. The joiner drops it if it holds fewer than two points.
    PltDrawing finish() {
        warnings_.finish();
        joiner_.add(std::move(current_));
        drawing_.polylines = joiner_.take();
        return std::move(drawing_);
    }

private:
    // max_y and min_x are all that load needs to flip and shift the drawing. They also count the
    // single points that never become a polyline.
    void note(PltPoint p) {
        drawing_.has_points = true;
        drawing_.max_y = std::max(drawing_.max_y, p.y);
        drawing_.min_x = std::min(drawing_.min_x, p.x);
    }

    // Each point becomes a segment of an element's path: counted against the budget as read,
    // before the elements are made.
    void add_point(PltPoint at) {
        // The first point of a polyline is also charged the cost of an empty path. Each later
        // point is charged one point plus one segment.
        if (current_.empty())
            budget_.charge(elements::estimated_path_bytes(0));
        budget_.charge(sizeof(PltPoint) + sizeof(geom::Segment));
        note(at);
        current_.push_back(at);
    }

    // The moved-from vector is in an unspecified state, so clear() is needed before it is reused.
    void pen_up(const Instruction& ins) {
        joiner_.add(std::move(current_));
        current_.clear();
        // LT's parameters are a line type and pattern length, not a place to go.
        if (ins.code == "LT")
            return;
        const auto& p = ins.parameters;
        // A bare "PU" only lifts the pen, while a single parameter is an error. With two
        // parameters the pen moves to that point, which then starts the next polyline. Any
        // parameters after the first two are ignored.
        if (p.size() == 1)
            throw ParseError(fmt::format("{}: a point needs two numbers", ins.text), ins.offset);
        if (p.size() >= 2 && !p[0].empty() && !p[1].empty()) {
            add_point({whole_number(ins, p[0]), whole_number(ins, p[1])});
        }
    }

    // Every parameter is parsed, so a bad one is refused even at an odd position. A trailing odd
    // number is then dropped. "PD,;" splits to two empty parameters, loses one, and the remaining
    // empty one still fails to parse.
    void pen_down(const Instruction& ins) {
        std::span<const std::string_view> p = ins.parameters;
        // A comma before the terminator ("PD1,2,3,4,;", as some graphics kernels write) leaves
        // an empty last parameter: ignored like a trailing single one. One inside stays refused.
        if (p.size() > 1 && p.back().empty())
            p = p.first(p.size() - 1);
        std::vector<std::int64_t> numbers;
        numbers.reserve(p.size());
        for (auto text : p)
            numbers.push_back(whole_number(ins, text));
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
            add_point({numbers[i], numbers[i + 1]});
        }
    }

    // Only polylines of two or more points are kept, and they are marked closed even when their
    // ends differ. Because they go through add_unjoined, a later polyline can still be joined onto
    // them.
    void polygon_mark() {
        if (current_.size() > 1)
            joiner_.add_unjoined({std::move(current_), true});
        current_.clear();
    }

    // A reference to the caller's options, so a Reader must not outlive them.
    const elements::LoadOptions& options_;
    elements::LoadBudget budget_;
    std::vector<PltPoint> current_;
    PolylineJoiner joiner_;
    PltDrawing drawing_;
    // One line per instruction would let a file of a million pen changes print 30 MB.
    RepeatedLines warnings_;
};

} // namespace

// Mixes both coordinates so that equal points hash alike. A negative coordinate becomes a large
// unsigned value by two's complement.
std::size_t PolylineJoiner::PointHash::operator()(const PltPoint& p) const noexcept {
    const auto x = static_cast<std::uint64_t>(p.x), y = static_cast<std::uint64_t>(p.y);
    std::uint64_t z = x * 0x9e3779b97f4a7c15ull ^ (y + 0x632be59bd9b4e019ull + (x << 6));
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    return static_cast<std::size_t>(z ^ (z >> 27));
}

// Lists in the index stay ascending because push appends ever larger positions. Entries of
// joined-away polylines are never removed, so the search skips them through live_.
std::optional<std::size_t> PolylineJoiner::first_at(const Index& index, const PltPoint& p,
                                                    std::size_t from) const {
    const auto it = index.find(p);
    if (it == index.end())
        return std::nullopt;
    const std::vector<std::size_t>& at = it->second; // ascending
    for (auto i = std::lower_bound(at.begin(), at.end(), from); i != at.end(); ++i)
        if (live_[*i])
            return *i;
    return std::nullopt;
}

// The polyline must hold at least one point, because front() and back() are read here. Its
// position in items_ is what both indexes store.
void PolylineJoiner::push(PltPolyline polyline) {
    const std::size_t at = items_.size();
    fronts_[polyline.points.front()].push_back(at);
    backs_[polyline.points.back()].push_back(at);
    items_.push_back(std::move(polyline));
    live_.push_back(true);
}

void PolylineJoiner::add_unjoined(PltPolyline polyline) {
    if (!polyline.points.empty())
        push(std::move(polyline));
}

// A polyline that starts where it ends is pushed without any join. Otherwise, after each join the
// search resumes past the polyline that was absorbed, using the combined front and back. For
// example, [(10,0),(20,0)] followed by [(0,0),(10,0)] gives [(0,0),(10,0),(10,0),(20,0)]: the
// meeting point is kept twice.
void PolylineJoiner::add(std::vector<PltPoint> points) {
    if (points.size() < 2)
        return;
    const bool starts_closed = points.front() == points.back();
    for (std::size_t from = 0; !starts_closed;) {
        const auto before = first_at(backs_, points.front(), from);
        const auto after = first_at(fronts_, points.back(), from);
        if (!before && !after)
            break;
        // The earlier of the two, as a search in list order meets it; at one polyline both
        // ways, the one it starts at the end of.
        const std::size_t j = before && (!after || *before <= *after) ? *before : *after;
        std::vector<PltPoint>& other = items_[j].points;
        if (before && *before == j) {
            other.insert(other.end(), points.begin(), points.end());
            // Moving the result into points leaves other empty either way. The assignment below
            // then releases the other's storage in both cases.
            points = std::move(other);
        } else {
            points.insert(points.end(), other.begin(), other.end());
        }
        other = {};
        live_[j] = false;
        from = j + 1;
    }
    // The result is closed only when its final ends meet. The closed flag of an absorbed polyline
    // is not carried over.
    const bool closed = points.front() == points.back();
    push({std::move(points), closed});
}

// Hands over the live polylines in list order and empties every table, so the joiner starts again
// from nothing.
std::vector<PltPolyline> PolylineJoiner::take() {
    std::vector<PltPolyline> out;
    out.reserve(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (live_[i])
            out.push_back(std::move(items_[i]));
    items_.clear();
    live_.clear();
    fronts_.clear();
    backs_.clear();
    return out;
}

// Line ends are removed before splitting, so a parameter list may run across lines.
PltDrawing read_plt(std::string_view text, const elements::LoadOptions& options) {
    Reader reader(options);
    // Line ends are removed before splitting, so an instruction may run across lines; the
    // offsets still point into the original text for the error's line. Only where a line end
    // was dropped is kept (an offset per character would take eight times the file).
    std::string joined;
    std::vector<std::size_t> dropped_before; // by line end dropped: the joined offset after it
    joined.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            dropped_before.push_back(joined.size());
            continue;
        }
        joined.push_back(text[i]);
    }
    // Counts the dropped line ends recorded at or before a joined offset and adds them back. For
    // example, "PU0;\r\nPD1,1" joins to "PU0;PD1,1" with dropped_before {4,4}, so origin(4) is 4 +
    // 2 = 6, the P in the original text.
    const auto origin = [&](std::size_t at) {
        const auto dropped = std::upper_bound(dropped_before.begin(), dropped_before.end(), at);
        return at + static_cast<std::size_t>(dropped - dropped_before.begin());
    };
    std::size_t from = 0, count = 0;
    while (from < joined.size()) {
        std::size_t to = joined.find(';', from);
        if (to == std::string::npos)
            to = joined.size();
        std::string_view piece(joined.data() + from, to - from);
        // lead is only used when the trimmed piece is not empty, so its npos for an all-blank
        // piece never matters.
        const std::size_t lead = piece.find_first_not_of(" \t\f\v");
        piece = trim(piece);
        if (!piece.empty()) {
            Instruction ins;
            ins.text = piece;
            ins.offset = origin(from + lead);
            // The code is the first two characters in upper case, which is why "pu0,0" reads as
            // PU. A piece of one character gets a one-letter code.
            for (std::size_t k = 0; k < std::min<std::size_t>(2, piece.size()); ++k)
                ins.code.push_back(
                    static_cast<char>(std::toupper(static_cast<unsigned char>(piece[k]))));
            const std::string_view rest = trim(piece.substr(std::min<std::size_t>(2, piece.size())));
            // A comma anywhere makes commas the separator, otherwise spaces are. So "PU10 20"
            // gives two parameters.
            ins.parameters = split(rest, rest.find(',') != rest.npos ? ',' : ' ');
            reader.run(ins);
            // Progress is reported every 4096 instructions, measured as the share of the joined
            // text read. report_progress throws Cancelled when the load was asked to stop.
            if (++count % 4096 == 0)
                report_progress(options, double(to) / double(joined.size()));
        }
        // After the last piece, to is the size, so from goes one past it and the loop ends.
        from = to + 1;
    }
    return reader.finish();
}

std::vector<elements::FileType> PltLoader::load_types() const {
    return {{"PLT Format", {"plt"}, "image/vnd.plt"}};
}

elements::LoadOutcome PltLoader::load(Device& kernel, const std::filesystem::path& path,
                                      const elements::LoadOptions& options) const {
    // The error_code overload does not throw, and an error while checking also counts as not
    // found.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return elements::FileNotFound{};
    report_progress(options, 0.0);
    const std::string text = read_file_bytes(path);
    PltDrawing drawing;
    try {
        drawing = read_plt(text, options);
    } catch (const ParseError& error) {
        // The parse offset is turned into a line number in the same text that was parsed, and the
        // file's path is added to the message.
        throw elements::FileError(
            path.string(), fmt::format("line {}: {}", line_of_offset(text, error.offset()),
                                       error.what()));
    }
    // The y axis is flipped by subtracting from top, so the highest file point lands at the
    // margin. x moves by the margin only, unless some point is negative. For example, with max_y
    // 300 and min_x 100, the file point (100,100) is placed at (150,250).
    const double top = double(drawing.max_y) + margin;
    const double shift = drawing.min_x < 0 ? double(-drawing.min_x) + margin : margin;

    elements::LoadResult result;
    result.pathname = path.string();
    result.basename = path.filename().string();
    result.elements.reserve(drawing.polylines.size());
    for (const auto& polyline : drawing.polylines) {
        geom::Path p;
        // The extra segment leaves room for the close.
        p.reserve(polyline.points.size() + 1);
        for (std::size_t i = 0; i < polyline.points.size(); ++i) {
            const geom::Point at{shift + double(polyline.points[i].x),
                                 top - double(polyline.points[i].y)};
            if (i == 0)
                p.move_to(at);
            else
                p.line_to(at);
        }
        if (polyline.closed)
            p.close();
        auto e = elements::Element::make(std::move(p));
        e->stroke = geom::Color::from_rgb(0, 0, 0);
        e->stroke_width = 5.0;
        result.elements.push_back(std::move(e));
    }
    // The plot origin is the placed top and 0, as it has always been taken; an empty drawing
    // has no extent and moves no origin.
    if (!result.elements.empty())
        result.extent = elements::YExtent{0.0, top};
    report_progress(options, 1.0);
    return result;
}

void register_plt_loader(Device& kernel) {
    kernel.register_class("load", "PltLoader",
                          elements::loader_entry("PltLoader", std::make_shared<PltLoader>()));
}

} // namespace vantrel::io
