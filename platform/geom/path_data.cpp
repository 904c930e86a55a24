/*
 * Parses SVG path data into absolute segments appended to a Path, and writes a Path back as
 * absolute path data. PathParser makes one pass over the text with a byte position. run() reads
 * each command letter, and group() reads one argument set and pushes a segment. The current point,
 * subpath start and last control points carry over between groups, for relative coordinates and
 * for S/T reflection. parse_path_data seeds that state from any existing segments so new text
 * continues the path, and append_path_data walks the segments, emitting an M before any segment
 * that does not start where the previous one ended.
 */
#include "platform/geom/path_data.h"

#include "platform/geom/number_format.h"
#include "platform/geom/parse_error.h"

namespace vantrel::geom {

namespace {

// Characters that may open a number. run() uses this both to keep repeating a command's argument
// group and to give a sharper message when a number stands where a command letter is expected.
constexpr bool is_number_start(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// Holds a reference to the caller's segment vector, so segments pushed before a fault stay in it
// when run() returns false.
struct PathParser {
    PathParser(std::string_view t, std::vector<Segment>& o)
        : text(t)
        , out(o) {}

    std::string_view text;
    std::vector<Segment>& out;
    std::size_t pos = 0;
    // Stays at its default (ok) unless fail() sets it; parse_path_data returns it only after run()
    // has failed.
    PathDataResult error;

    // End of the last emitted segment: every new segment starts here, and relative arguments are
    // offset by it.
    Point current{};
    // Where Z leads back to; set by each move, and current jumps to it after a close.
    Point subpath_start{};
    // Previous segment's control point for S and T, when it was a C/S or Q/T.
    Point last_cubic_control{}, last_quad_control{};
    // True only when the group just parsed was C/S (or Q/T). group() overwrites both at its end
    // and Z clears them, so an S after a Q takes the current point as its first control.
    bool has_cubic_control = false, has_quad_control = false;

    // Records the fault and returns false, so callers can write return fail(...). The offset is in
    // bytes from the start of text.
    bool fail(const char* message, std::size_t at) {
        error = {false, at, message};
        return false;
    }

    // Set when the last argument was followed by a comma, which must lead to another one.
    bool trailing_comma = false;

    // Skips whitespace and at most one comma. A second comma stays in place, so the next number
    // scan fails on it. trailing_comma is recomputed on every call, so run() sees only the comma
    // after the last argument.
    void separator() {
        skip_space(text, pos);
        trailing_comma = pos < text.size() && text[pos] == ',';
        if (trailing_comma) {
            ++pos;
            skip_space(text, pos);
        }
    }
    // When the scan fails, the error points at pos as it then stands: "M 10" fails at offset 4,
    // where y was expected.
    bool number(double& v) {
        if (!scan_number(text, pos, v))
            return fail("expected a number", pos);
        separator();
        return true;
    }
    // Reads x, then y. In relative mode both are offset by current, which is still the segment's
    // start, because group() updates current only after pushing the segment.
    bool pair(Point& p, bool relative) {
        if (!number(p.x) || !number(p.y))
            return false;
        if (relative)
            p += current;
        return true;
    }
    // Flags are single characters, not numbers, so "1150" in "a25 25 0 1150 0" reads as flags 1
    // and 1 followed by x = 50.
    bool flag(bool& f) {
        if (pos >= text.size() || (text[pos] != '0' && text[pos] != '1'))
            return fail("expected an arc flag (0 or 1)", pos);
        f = text[pos] == '1';
        ++pos;
        separator();
        return true;
    }

    // Only the first segment of the output gets no start. Later moves record where the pen was,
    // which is how "m1 1 m2 2" keeps (1,1) as the second move's start.
    void emit_move(Point p) {
        Move m{std::nullopt, p};
        if (!out.empty())
            m.start = current;
        out.push_back(m);
        current = subpath_start = p;
    }

    // One argument group of command c (upper case), relative when rel.
    bool group(char c, bool rel) {
        // Stay false for every command except C/S and Q/T, so any other group clears the
        // reflection state at its end.
        bool cubic = false, quad = false;
        switch (c) {
        case 'M': {
            Point p;
            if (!pair(p, rel))
                return false;
            emit_move(p);
            break;
        }
        case 'L': {
            Point p;
            if (!pair(p, rel))
                return false;
            out.push_back(Line{current, p});
            current = p;
            break;
        }
        case 'H': {
            double x;
            if (!number(x))
                return false;
            // A relative x is added to current.x and y is kept: at (10,10), "h-5" gives (5,10).
            const Point p{rel ? current.x + x : x, current.y};
            out.push_back(Line{current, p});
            current = p;
            break;
        }
        case 'V': {
            double y;
            if (!number(y))
                return false;
            const Point p{current.x, rel ? current.y + y : y};
            out.push_back(Line{current, p});
            current = p;
            break;
        }
        case 'C':
        case 'S': {
            Point c1, c2, p;
            if (c == 'C') {
                if (!pair(c1, rel))
                    return false;
            } else {
                // Mirrors the previous second control about the current point. After C10 0 20 10
                // 20 20, an S gets 2*(20,20) - (20,10) = (20,30).
                c1 = has_cubic_control ? current * 2 - last_cubic_control : current;
            }
            if (!pair(c2, rel) || !pair(p, rel))
                return false;
            out.push_back(CubicBezier{current, c1, c2, p});
            current = p;
            // It is c2, not c1, that the next S reflects.
            last_cubic_control = c2;
            cubic = true;
            break;
        }
        case 'Q':
        case 'T': {
            Point q, p;
            if (c == 'Q') {
                if (!pair(q, rel))
                    return false;
            } else {
                // The derived control is what gets stored, so T chains keep reflecting: after Q10
                // 10 20 0, "T40 0" gives control (30,-10) and the next T gives (50,10).
                q = has_quad_control ? current * 2 - last_quad_control : current;
            }
            if (!pair(p, rel))
                return false;
            out.push_back(QuadraticBezier{current, q, p});
            current = p;
            last_quad_control = q;
            quad = true;
            break;
        }
        case 'A': {
            double rx, ry, rotation;
            bool large, sweep;
            Point p;
            // All seven arguments are read before anything is pushed, so a partial arc adds no
            // segment. The radii are passed on as read, sign included.
            if (!number(rx) || !number(ry) || !number(rotation) || !flag(large) || !flag(sweep) ||
                !pair(p, rel))
                return false;
            // An arc ending where it starts draws nothing and is dropped, though current is still
            // set below. A zero radius turns the arc into a Line.
            if (p != current) {
                if (rx == 0.0 || ry == 0.0)
                    out.push_back(Line{current, p});
                else
                    out.push_back(Arc(current, p, rx, ry, rotation, large, sweep));
            }
            current = p;
            break;
        }
        }
        // Reflection state holds only for the group immediately after; this is where it is
        // replaced.
        has_cubic_control = cubic;
        has_quad_control = quad;
        return true;
    }

    bool run() {
        skip_space(text, pos);
        bool first = out.empty(); // appending to a path may go on without a move
        while (pos < text.size()) {
            const std::size_t at = pos;
            const char raw = text[pos];
            // A lower-case letter marks relative coordinates, and it is folded to upper case so
            // group() switches on one letter.
            const bool rel = raw >= 'a' && raw <= 'z';
            const char c = rel ? static_cast<char>(raw - 'a' + 'A') : raw;
            // A number here means a group ended early or an extra argument followed: "M 1 2 Z 3"
            // fails at the 3, since Z takes no arguments.
            if (std::string_view("MLHVCSQTAZ").find(c) == std::string_view::npos)
                return fail(is_number_start(raw) ? "expected a command, not a number"
                                                 : "expected a command",
                            at);
            if (first && c != 'M')
                return fail("path data must begin with a move", at);
            first = false;
            ++pos;
            skip_space(text, pos);
            // Z takes no arguments and has no implicit repeat, and it resets both reflection
            // flags.
            if (c == 'Z') {
                out.push_back(Close{current, subpath_start});
                current = subpath_start;
                has_cubic_control = has_quad_control = false;
                continue;
            }
            if (!group(c, rel))
                return false;
            // Implicit repeats; extra pairs after a move are lines.
            const char repeat = c == 'M' ? 'L' : c;
            // Groups repeat while the next character can open a number. separator() has already
            // skipped spaces and one comma, so "L10,0,20,0" reads as two lines.
            while (pos < text.size() && is_number_start(text[pos]))
                if (!group(repeat, rel))
                    return false;
            // A comma after a command's last group must lead to another number: "M 1,2, L 3 4"
            // fails at the L, offset 7.
            if (trailing_comma)
                return fail("expected a number", pos);
        }
        return true;
    }
};

} // namespace

// Parses straight into the Path's own vector, so on failure the segments before the fault remain.
// With existing segments, the parser starts at their last end and open subpath start, and no
// leading move is demanded: "l5 5" after "M0 0L10 0" ends at (15,5).
PathDataResult parse_path_data(std::string_view text, Path& out) {
    std::vector<Segment>& segs = out.segments();
    const std::size_t kept = segs.size();
    PathParser p(text, segs);
    if (kept > 0) {
        p.current = end_point(segs.back());
        p.subpath_start = out.current_subpath_start().value_or(p.current);
    }
    if (!p.run())
        return p.error;
    return {};
}

Path parse_path(std::string_view text) {
    Path p;
    PathDataResult r = parse_path_data(text, p);
    // Only the message and offset reach the exception; the partly filled path is discarded.
    if (!r)
        throw ParseError(std::string("bad path data: ") + r.message, r.offset);
    return p;
}

namespace {

// Writes x and y joined by a comma with no spaces, which separator() accepts.
void put(std::string& out, Point p) {
    append_number(out, p.x);
    out += ',';
    append_number(out, p.y);
}

} // namespace

// Appends after whatever out holds. begin keeps sep() from putting a space before the first
// command this call writes.
void append_path_data(std::string& out, const Path& path) {
    Point current{};
    bool have_current = false;
    const std::size_t begin = out.size();
    // Puts one space between items, unless out already ends in one.
    auto sep = [&] {
        if (out.size() > begin && out.back() != ' ')
            out += ' ';
    };
    // Emits an M when nothing has been written yet or the previous segment ended elsewhere, so a
    // lone Line writes as "M 1,2 L 3,4". The comparison is exact.
    auto ensure_at = [&](Point start) {
        if (!have_current || start != current) {
            sep();
            out += "M ";
            put(out, start);
        }
    };
    for (const Segment& s : path) {
        std::visit(
            [&](const auto& g) {
                using T = std::decay_t<decltype(g)>;
                // A Move is written from its end only; when it is read back, the parser gives it
                // the previous end as its start again.
                if constexpr (std::is_same_v<T, Move>) {
                    sep();
                    out += "M ";
                    put(out, g.end);
                } else if constexpr (std::is_same_v<T, Line>) {
                    ensure_at(g.start);
                    sep();
                    out += "L ";
                    put(out, g.end);
                } else if constexpr (std::is_same_v<T, QuadraticBezier>) {
                    ensure_at(g.start);
                    sep();
                    out += "Q ";
                    put(out, g.control);
                    out += ' ';
                    put(out, g.end);
                } else if constexpr (std::is_same_v<T, CubicBezier>) {
                    ensure_at(g.start);
                    sep();
                    out += "C ";
                    put(out, g.control1);
                    out += ' ';
                    put(out, g.control2);
                    out += ' ';
                    put(out, g.end);
                } else if constexpr (std::is_same_v<T, Arc>) {
                    // Writes the arc's stored radii and rotation, with the flags as "1,0" pairs
                    // that flag() reads.
                    ensure_at(g.start());
                    sep();
                    out += "A ";
                    put(out, {g.rx(), g.ry()});
                    out += ' ';
                    append_number(out, g.rotation_degrees());
                    out += g.large_arc() ? " 1," : " 0,";
                    out += g.sweep() ? "1 " : "0 ";
                    put(out, g.end());
                } else {
                    sep();
                    out += 'Z';
                }
            },
            s);
        // Every segment, moves and closes included, updates current, so the next segment's start
        // is checked against this end.
        current = end_point(s);
        have_current = true;
    }
}

std::string write_path_data(const Path& path) {
    std::string s;
    append_path_data(s, path);
    return s;
}

} // namespace vantrel::geom
