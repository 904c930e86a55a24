#pragma once
// SVG path data ("d" attribute), SVG 1.1 grammar: commands M m L l H h V v C c S s Q q T t
// A a Z z with implicit repeats (extra pairs after M are lines), compact numbers ("1.5.5",
// "-1-2", exponents) and arc flags without separators ("a1 1 0 1050 50").
//
// The parsed path is in absolute coordinates with shorthands made explicit: H and V become
// Lines, S and T full Beziers (control point reflected from the previous C/S or Q/T, else the
// current point). An arc with a zero radius becomes a Line; one whose ends coincide is left
// out (SVG 1.1 F.6.2). Every Move after the first has the previous end as its start.
#include "platform/geom/path.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::geom {

struct PathDataResult {
    bool ok = true;
    std::size_t offset = 0; // where the fault is, in bytes from the start of the text
    const char* message = "";
    explicit operator bool() const { return ok; }
};

// Appends the segments of text to out. On bad data, out keeps the segments before the fault
// (SVG renders a path up to its first error) and the result says where and what.
PathDataResult parse_path_data(std::string_view text, Path& out);
// The whole text as a path; throws ParseError with the offset on bad data.
Path parse_path(std::string_view text);

// Absolute path data with shortest round-trip numbers: "M 0,0 L 10,5.5 C ... A 5,5 0 0,1 10,0
// Z". parse_path() of it gives back the same segments exactly. A segment that does not start
// at the current point is preceded by an M to its start.
std::string write_path_data(const Path& path);
void append_path_data(std::string& out, const Path& path);

} // namespace vantrel::geom
