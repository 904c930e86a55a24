/*
 * Parses and resolves SVG lengths. unit_of maps unit text to a LengthUnit for the shared
 * scan_quantity and parse_quantity helpers. Length::resolve converts a value to user units from a
 * LengthContext, and unit_text writes a unit back in a form unit_of accepts.
 */
#include "platform/geom/length.h"

#include "platform/geom/ascii_case.h"
#include "platform/geom/number_format.h"
#include "platform/geom/scene_units.h"

#include <cmath>

namespace vantrel::geom {

namespace {
// Empty text maps to None, so a bare number parses; unknown unit text gives nullopt.
std::optional<LengthUnit> unit_of(std::string_view u) {
    struct Row {
        std::string_view text;
        LengthUnit unit;
    };
    static constexpr Row rows[] = {{"", LengthUnit::None}, {"px", LengthUnit::Px},
                                   {"pt", LengthUnit::Pt}, {"pc", LengthUnit::Pc},
                                   {"mm", LengthUnit::Mm}, {"cm", LengthUnit::Cm},
                                   {"in", LengthUnit::In}, {"%", LengthUnit::Percent},
                                   {"em", LengthUnit::Em}, {"ex", LengthUnit::Ex}};
    // A linear search compared ASCII case-insensitively, so "MM" and "Mm" both give Mm.
    for (const Row& r : rows)
        if (ascii_iequals(u, r.text))
            return r.unit;
    return std::nullopt;
}
} // namespace

double Length::resolve(const LengthContext& ctx) const {
    switch (unit) {
    case LengthUnit::None:
    case LengthUnit::Px:
        return value;
    case LengthUnit::Pt:
        // At ppi 1000, 1pt resolves to 1000 / 72, about 13.889.
        return value * ctx.ppi / 72.0;
    case LengthUnit::Pc:
        return value * ctx.ppi / 6.0;
    case LengthUnit::Mm:
        return value * ctx.ppi / MM_PER_INCH;
    case LengthUnit::Cm:
        // MM_PER_INCH / 10 is the number of centimetres per inch.
        return value * ctx.ppi / (MM_PER_INCH / 10);
    case LengthUnit::In:
        return value * ctx.ppi;
    case LengthUnit::Percent:
        // Percent needs ctx.reference; with its default of 0, every percentage resolves to 0.
        return value * ctx.reference / 100.0;
    case LengthUnit::Em:
        return value * ctx.font_size;
    case LengthUnit::Ex:
        // An ex is taken as half the font size, not read from a font.
        return value * ctx.font_size / 2.0;
    }
    // Reached only for a value outside the enumerators; the number then passes through unchanged.
    return value;
}

bool scan_length(std::string_view text, std::size_t& pos, Length& out) {
    return scan_quantity(text, pos, out, unit_of);
}

std::optional<Length> Length::parse(std::string_view text) {
    return parse_quantity<Length>(text, unit_of);
}

std::string_view unit_text(LengthUnit unit) {
    switch (unit) {
    case LengthUnit::None:
        return "";
    case LengthUnit::Px:
        return "px";
    case LengthUnit::Pt:
        return "pt";
    case LengthUnit::Pc:
        return "pc";
    case LengthUnit::Mm:
        return "mm";
    case LengthUnit::Cm:
        return "cm";
    case LengthUnit::In:
        return "in";
    case LengthUnit::Percent:
        return "%";
    case LengthUnit::Em:
        return "em";
    case LengthUnit::Ex:
        return "ex";
    }
    return "";
}

double diagonal_reference(double width, double height) {
    // Example: width 3 and height 4 give sqrt(12.5), about 3.536.
    return std::sqrt((width * width + height * height) / 2.0);
}

} // namespace vantrel::geom
