#pragma once
// Locale-free number text, shared by the path-data writer, the matrix and colour text forms
// and the transform parser. Nothing here reads the C or C++ global locale.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::geom {

// Shortest decimal text that reads back (std::from_chars) to exactly the same double, with no
// trailing ".0": 1, 0.5, -2.25, 1e+20. Negative zero is written "0". Non-finite values are
// written "nan", "inf" or "-inf" (they cannot appear in valid SVG).
std::string format_number(double v);
// Appends the same text to out (no allocation beyond out's growth).
void append_number(std::string& out, double v);
// Writes the text into buf (at least 32 bytes); returns its length.
std::size_t write_number(char* buf, double v);
// As format_number but a whole value keeps ".0" (20.0, 0.261, 600.0): the Value text form.
std::string format_real(double v);

// Scans one SVG number (sign? digits? ('.' digits)? (('e'|'E') sign? digits)?) at text[pos],
// with at least one digit in the mantissa; an exponent without digits is not consumed. On
// success stores the value, advances pos past the number and returns true; otherwise leaves
// pos unchanged and returns false. A value beyond the double range fails; one too small
// for it reads as zero. "1.5.5" scans as 1.5 then .5; "-1-2" as -1 then -2.
bool scan_number(std::string_view text, std::size_t& pos, double& value);

// Scans a number followed directly by its unit suffix ("%" or a run of ASCII letters, possibly
// empty), as lengths and angles are written. On success stores both and advances pos; the
// caller decides whether the suffix names a unit.
bool scan_number_with_suffix(std::string_view text, std::size_t& pos, double& value,
                             std::string_view& suffix);

// Parses the whole of text as one number, allowing surrounding whitespace; false otherwise.
bool parse_number(std::string_view text, double& value);

// SVG whitespace: space, tab, CR, LF, FF.
constexpr bool is_svg_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
// Skips whitespace, then at most one comma followed by more whitespace.
void skip_comma_space(std::string_view text, std::size_t& pos);
void skip_space(std::string_view text, std::size_t& pos);

// Scans a number and its unit suffix into out as {value, unit}, where unit_of(suffix) names
// the unit (an empty optional: no unit of this kind). On failure pos is left unchanged.
template <class Quantity, class UnitOf>
bool scan_quantity(std::string_view text, std::size_t& pos, Quantity& out, UnitOf unit_of) {
    std::size_t i = pos;
    double v;
    std::string_view suffix;
    if (!scan_number_with_suffix(text, i, v, suffix))
        return false;
    auto unit = unit_of(suffix);
    if (!unit)
        return false;
    out = {v, *unit};
    pos = i;
    return true;
}

// The whole of text as one such quantity, allowing whitespace around it.
template <class Quantity, class UnitOf>
std::optional<Quantity> parse_quantity(std::string_view text, UnitOf unit_of) {
    std::size_t pos = 0;
    skip_space(text, pos);
    Quantity q;
    if (!scan_quantity(text, pos, q, unit_of))
        return std::nullopt;
    skip_space(text, pos);
    if (pos != text.size())
        return std::nullopt;
    return q;
}

} // namespace vantrel::geom
