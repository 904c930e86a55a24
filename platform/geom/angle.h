#pragma once
// Angles with units: deg, grad, rad, turn, % (of a full turn), and a bare number as degrees
// (as in SVG transform lists and the console). Everything in this library takes radians.
#include <cstddef>
#include <numbers>
#include <optional>
#include <string_view>

namespace vantrel::geom {

constexpr double tau = 2.0 * std::numbers::pi;

constexpr double radians(double degrees) {
    return degrees * (std::numbers::pi / 180.0);
}
constexpr double degrees(double radians) {
    return radians * (180.0 / std::numbers::pi);
}

enum class AngleUnit { None, Deg, Grad, Rad, Turn, Percent };

struct Angle {
    double value = 0.0;
    AngleUnit unit = AngleUnit::None;

    double to_radians() const;
    double to_degrees() const;
    // The whole text as one angle ("0.25turn", "90", "1.5rad"); units case-insensitive.
    static std::optional<Angle> parse(std::string_view text);
};

// Scans a number and a unit glued to it at text[pos]; on success advances pos.
bool scan_angle(std::string_view text, std::size_t& pos, Angle& out);

} // namespace vantrel::geom
