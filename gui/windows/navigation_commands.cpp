/*
 * Gives each navigation panel button its tooltip, what the panel does after it and when it is
 * enabled, and builds the console lines it sends. navigation_lines reads NavigationInputs: jog
 * distance, selection bounds, first point, head position, pulse length and the Move To fields. It
 * returns no lines when a needed input is missing. Helpers also turn matrix fields into a "matrix"
 * line and back into texts, and convert the jog distance between the unit boxes and scene units.
 */
#include "gui/windows/navigation_commands.h"

#include "gui/position_fields.h"
#include "gui/windows/number_entry.h"
#include "kernel/base/textform.h"
#include "platform/geom/scene_units.h"

#include <cmath>

namespace vantrel::gui {

namespace {

using B = NavButton;
using A = NavAfter;
using E = NavEnabling;

// Scale steps: 0.95 and its inverse, written with six decimals.
constexpr double SCALE_DOWN = 0.95;
// The exact inverse of SCALE_DOWN, so one step down and one step up return to the same size.
constexpr double SCALE_UP = 1.0 / 0.95;
constexpr double ROTATE_STEP = 5.0; // degrees

// Holds one entry per button, looked up by navigation_button. Home and the four drag buttons have
// empty tooltips.
const std::vector<NavButtonInfo> BUTTONS = {
    {B::up_left, "Move laser diagonally in the up and left direction", A::drag_off, E::always},
    {B::up, "Move laser in the up direction", A::drag_off, E::always},
    {B::up_right, "Move laser diagonally in the up and right direction", A::drag_off, E::always},
    {B::left, "Move laser in the left direction", A::drag_off, E::always},
    {B::home, "", A::drag_off, E::always},
    {B::right, "Move laser in the right direction", A::drag_off, E::always},
    {B::down_left, "Move laser diagonally in the down and left direction", A::drag_off, E::always},
    {B::down, "Move laser in the down direction", A::drag_off, E::always},
    {B::down_right, "Move laser diagonally in the down and right direction", A::drag_off,
     E::always},
    {B::unlock, "Unlock the laser rail", A::nothing, E::always},
    {B::lock, "Lock the laser rail", A::nothing, E::always},

    {B::align_top_left, "Align laser with the upper left corner of the selection", A::drag_on,
     E::emphasized},
    {B::drag_up, "", A::matrix_refresh, E::dragging},
    {B::align_top_right, "Align laser with the upper right corner of the selection", A::drag_on,
     E::emphasized},
    {B::drag_left, "", A::matrix_refresh, E::dragging},
    {B::align_center, "Align laser with the center of the selection", A::drag_on, E::emphasized},
    {B::drag_right, "", A::matrix_refresh, E::dragging},
    {B::align_bottom_left, "Align laser with the lower left corner of the selection", A::drag_on,
     E::emphasized},
    {B::drag_down, "", A::matrix_refresh, E::dragging},
    {B::align_bottom_right, "Align laser with the lower right corner of the selection", A::drag_on,
     E::emphasized},
    {B::first_position, "Align laser with the first position", A::drag_on, E::emphasized},
    {B::trace_hull, "Perform a convex hull trace of the selection", A::nothing, E::emphasized},
    {B::trace_quick, "Perform a simple trace of the selection", A::drag_on, E::emphasized},

    {B::scale_down, "Scale Down", A::matrix_step, E::emphasized},
    {B::translate_up, "Translate Top", A::matrix_step, E::emphasized},
    {B::scale_up, "Scale Up", A::matrix_step, E::emphasized},
    {B::translate_left, "Translate Left", A::matrix_step, E::emphasized},
    {B::reset, "Reset Matrix", A::matrix_step, E::emphasized},
    {B::translate_right, "Translate Right", A::matrix_step, E::emphasized},
    {B::rotate_ccw, "Rotate Counterclockwise", A::matrix_step, E::emphasized},
    {B::translate_down, "Translate Bottom", A::matrix_step, E::emphasized},
    {B::rotate_cw, "Rotate Clockwise", A::matrix_step, E::emphasized},

    {B::pulse, "Fire a short laser pulse", A::nothing, E::always},
    {B::move_to, "Move to the set position", A::nothing, E::always},
};

std::string move_relative(double dx, double dy) {
    return format_text("move_relative %d %d", {Value(dx), Value(dy)});
}

std::string move_absolute(double x, double y) {
    return format_text("move_absolute %f %f", {Value(x), Value(y)});
}

// A Move To field as a whole number: "12" but not "12.5", "x", or a figure no 64-bit
// integer holds (which would reach the console as another number).
std::optional<std::int64_t> whole_number(const std::string& text) {
    // Besides the check with whole set, texts containing '.', 'e' or 'E' are refused. "12" passes;
    // "12.0" and "1e3" give nothing.
    const NumberEntry entry = read_number_entry(text, {.whole = true});
    if (entry.verdict != NumberVerdict::Taken || text.find_first_of(".eE") != std::string::npos)
        return std::nullopt;
    return static_cast<std::int64_t>(entry.value);
}

// Bounds are x0, y0, x1, y1. right picks x1 and bottom picks y1. With no bounds the button sends
// nothing.
std::vector<std::string> align(const NavigationInputs& in, bool right, bool bottom) {
    if (!in.bounds)
        return {};
    const auto& [x0, y0, x1, y1] = *in.bounds;
    return {move_absolute(right ? x1 : x0, bottom ? y1 : y0)};
}

std::vector<std::string> drag(double dx, double dy) {
    // The same offset is sent twice, first as a relative head move and then as a translate.
    return {move_relative(dx, dy), format_text("translate %d %d", {Value(dx), Value(dy)})};
}

std::string translate(double dx, double dy) {
    return format_text("translate %f %f", {Value(dx), Value(dy)});
}

std::string scale(double factor, const NavigationInputs& in) {
    // Scales by the same factor on both axes, with the head position given after the two factors.
    return format_text("scale %f %f %f %f",
                       {Value(factor), Value(factor), Value(in.head_x), Value(in.head_y)});
}

std::string rotate(double degrees, const NavigationInputs& in) {
    return format_text("rotate %fdeg %f %f", {Value(degrees), Value(in.head_x), Value(in.head_y)});
}

} // namespace

const std::vector<NavButtonInfo>& navigation_buttons() {
    return BUTTONS;
}

const NavButtonInfo& navigation_button(NavButton button) {
    // Linear search over the table. A button with no entry gets the first entry, up_left.
    for (const auto& info : BUTTONS)
        if (info.button == button)
            return info;
    return BUTTONS.front();
}

std::vector<std::string> navigation_lines(NavButton button, const NavigationInputs& in) {
    // Negative y is up: with a jog of 10, up_left gives move_relative -10 -10 and down gives 0 10.
    const double j = in.jog;
    switch (button) {
    case B::home:
        return {"home"};
    case B::up_left:
        return {move_relative(-j, -j)};
    case B::up:
        return {move_relative(0, -j)};
    case B::up_right:
        return {move_relative(j, -j)};
    case B::left:
        return {move_relative(-j, 0)};
    case B::right:
        return {move_relative(j, 0)};
    case B::down_left:
        return {move_relative(-j, j)};
    case B::down:
        return {move_relative(0, j)};
    case B::down_right:
        return {move_relative(j, j)};
    case B::unlock:
        return {"unlock"};
    case B::lock:
        return {"lock"};

    case B::align_top_left:
        return align(in, false, false);
    case B::align_top_right:
        return align(in, true, false);
    case B::align_bottom_left:
        return align(in, false, true);
    case B::align_bottom_right:
        return align(in, true, true);
    case B::align_center:
        if (!in.bounds)
            return {};
        // The midpoint of the bounds: (0, 0, 100, 50) gives move_absolute 50 25.
        return {move_absolute(((*in.bounds)[0] + (*in.bounds)[2]) / 2.0,
                              ((*in.bounds)[1] + (*in.bounds)[3]) / 2.0)};
    case B::drag_up:
        return drag(0, -j);
    case B::drag_down:
        return drag(0, j);
    case B::drag_left:
        return drag(-j, 0);
    case B::drag_right:
        return drag(j, 0);
    case B::first_position:
        if (!in.first_point)
            return {};
        return {move_absolute((*in.first_point)[0], (*in.first_point)[1])};
    case B::trace_hull:
        return {"trace_hull"};
    case B::trace_quick:
        return {"trace_quick"};

    case B::scale_down:
        return {scale(SCALE_DOWN, in)};
    case B::scale_up:
        return {scale(SCALE_UP, in)};
    case B::translate_up:
        return {translate(0, -j)};
    case B::translate_left:
        return {translate(-j, 0)};
    case B::translate_right:
        return {translate(j, 0)};
    case B::translate_down:
        return {translate(0, j)};
    case B::reset:
        return {"reset"};
    case B::rotate_ccw:
        // Counterclockwise is the negative step, -5 degrees; clockwise is +5.
        return {rotate(-ROTATE_STEP, in)};
    case B::rotate_cw:
        return {rotate(ROTATE_STEP, in)};

    case B::pulse:
        return {format_text("pulse %f", {Value(in.pulse)})};
    case B::move_to: {
        // Both fields must be whole numbers, or no line is sent.
        const auto x = whole_number(in.move_x);
        const auto y = whole_number(in.move_y);
        if (!x || !y)
            return {};
        return {format_text("move %d %d", {Value(*x), Value(*y)})};
    }
    }
    // Reached only for a value outside the listed enum cases.
    return {};
}

std::optional<std::string> matrix_line(const std::array<std::string, 6>& fields) {
    std::array<double, 4> abcd{};
    // The first four fields are parsed and sent re-formatted with %f. Any field that does not
    // parse gives no line.
    for (std::size_t i = 0; i < 4; ++i) {
        const auto value = parse_field_number(fields[i]);
        if (!value)
            return std::nullopt;
        abcd[i] = *value;
    }
    // The last two fields only have to parse. They are sent as the text the user typed.
    if (!parse_field_number(fields[4]) || !parse_field_number(fields[5]))
        return std::nullopt;
    return format_text("matrix %f %f %f %f %s %s",
                       {Value(abcd[0]), Value(abcd[1]), Value(abcd[2]), Value(abcd[3]),
                        Value(fields[4]), Value(fields[5])});
}

// Each of the six values is written with %f, the same form matrix_line uses for the first four.
std::array<std::string, 6> matrix_texts(const std::array<double, 6>& matrix) {
    std::array<std::string, 6> texts;
    for (std::size_t i = 0; i < 6; ++i)
        texts[i] = format_text("%f", {Value(matrix[i])});
    return texts;
}

// Mils pass through unchanged as scene units. A cm is ten mm.
double jog_from_box(JogUnit unit, double value) {
    switch (unit) {
    case JogUnit::mils:
        return value;
    case JogUnit::mm:
        return value * geom::SCENE_UNITS_PER_MM;
    case JogUnit::cm:
        return value * geom::SCENE_UNITS_PER_MM * 10.0;
    case JogUnit::inch:
        return value * geom::SCENE_UNITS_PER_INCH;
    }
    return value;
}

std::array<double, 4> jog_boxes(double distance) {
    // Returns the distance in mils, mm, cm and inch, in that order, each the inverse of the
    // matching case in jog_from_box.
    return {distance, distance / geom::SCENE_UNITS_PER_MM,
            distance / (geom::SCENE_UNITS_PER_MM * 10.0), distance / geom::SCENE_UNITS_PER_INCH};
}

} // namespace vantrel::gui
