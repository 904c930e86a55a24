/*
 * Converts angles with units to radians or degrees and reads them from text. unit_of turns a unit
 * suffix into an AngleUnit, and scan_angle and Angle::parse both pass it to scan_quantity and
 * parse_quantity, which read the number. A bare number gets AngleUnit::None and converts as
 * degrees.
 */
#include "platform/geom/angle.h"

#include "platform/geom/number_format.h"

namespace vantrel::geom {

namespace {
std::optional<AngleUnit> unit_of(std::string_view u) {
    auto eq = [&](std::string_view w) {
        if (u.size() != w.size())
            return false;
        for (std::size_t i = 0; i < u.size(); ++i)
            if ((u[i] | 0x20) != w[i])
                return false;
        return true;
    };
    if (u.empty())
        return AngleUnit::None;
    // The percent sign has no case, so it is compared exactly.
    if (u == "%")
        return AngleUnit::Percent;
    if (eq("deg"))
        return AngleUnit::Deg;
    if (eq("grad"))
        return AngleUnit::Grad;
    if (eq("rad"))
        return AngleUnit::Rad;
    if (eq("turn"))
        return AngleUnit::Turn;
    return std::nullopt;
}
} // namespace

double Angle::to_radians() const {
    switch (unit) {
    case AngleUnit::None:
    case AngleUnit::Deg:
        return radians(value);
    case AngleUnit::Grad:
        // A full turn is 400 grad, so 100 grad gives tau / 4.
        return value * (tau / 400.0);
    case AngleUnit::Rad:
        return value;
    case AngleUnit::Turn:
        return value * tau;
    case AngleUnit::Percent:
        // Percent is of a full turn: 25% gives tau / 4, the same as 90 degrees.
        return value * (tau / 100.0);
    }
    return value;
}

double Angle::to_degrees() const {
    switch (unit) {
    case AngleUnit::None:
    case AngleUnit::Deg:
        return value;
    case AngleUnit::Grad:
        // 100 grad times 0.9 gives 90 degrees.
        return value * 0.9;
    case AngleUnit::Rad:
        return degrees(value);
    case AngleUnit::Turn:
        return value * 360.0;
    case AngleUnit::Percent:
        return value * 3.6;
    }
    return value;
}

bool scan_angle(std::string_view text, std::size_t& pos, Angle& out) {
    return scan_quantity(text, pos, out, unit_of);
}

std::optional<Angle> Angle::parse(std::string_view text) {
    return parse_quantity<Angle>(text, unit_of);
}

} // namespace vantrel::geom
