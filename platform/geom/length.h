#pragma once
// SVG lengths: a number with an optional unit, resolved to user units ("px") at a given number
// of user units per inch. At ppi p: 1in = p, 1cm = p / 2.54, 1mm = p / 25.4, 1pt = p / 72,
// 1pc = p / 6, 1px = 1 (the user unit itself), a bare number = 1, % = reference / 100,
// 1em = font size, 1ex = font size / 2. At 1000 units per inch (scene units) 10mm is 393.7008
// and 1pt is 13.889.
//
// This is the SVG rule only. The console's own length rule (pt x 1.3333, pc x 16) is a
// different rule and lives with the console.
#include <cstddef>
#include <optional>
#include <string_view>

namespace vantrel::geom {

enum class LengthUnit { None, Px, Pt, Pc, Mm, Cm, In, Percent, Em, Ex };

// What a length resolves against.
struct LengthContext {
    double ppi = 96.0;       // user units per inch
    double reference = 0.0;  // the 100% length (a width, a height or a diagonal)
    double font_size = 16.0; // 1em, in user units
};

struct Length {
    double value = 0.0;
    LengthUnit unit = LengthUnit::None;

    // The length in user units.
    double resolve(const LengthContext& ctx) const;
    double resolve(double ppi, double reference = 0.0) const {
        return resolve(LengthContext{ppi, reference, 16.0});
    }
    bool is_relative() const {
        return unit == LengthUnit::Percent || unit == LengthUnit::Em || unit == LengthUnit::Ex;
    }
    // The whole text as one length, surrounding whitespace allowed; units case-insensitive.
    static std::optional<Length> parse(std::string_view text);
    constexpr bool operator==(const Length&) const = default;
};

// Scans a number and a unit glued to it ("10mm", "50%", "3") at text[pos]; on success
// advances pos. A run of letters that is no length unit fails and leaves pos unchanged.
bool scan_length(std::string_view text, std::size_t& pos, Length& out);

// The unit's text ("mm", "%", "" for None).
std::string_view unit_text(LengthUnit unit);

// The SVG reference for % of a length that is neither horizontal nor vertical (a radius, a
// stroke width): sqrt((w^2 + h^2) / 2).
double diagonal_reference(double width, double height);

} // namespace vantrel::geom
