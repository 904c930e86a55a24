#pragma once
// The navigation window's buttons as console lines. Every button writes one or two lines; the
// window only wires its buttons to this table and carries out what each press asks for
// afterwards (drag on or off, a matrix step). Distances are scene units (1/1000 inch), "%d"
// cuts toward zero and "%f" writes six decimals, as the console reads them.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::gui {

enum class NavButton {
    // jog pad
    up_left,
    up,
    up_right,
    left,
    home,
    right,
    down_left,
    down,
    down_right,
    unlock,
    lock,
    // align pad
    align_top_left,
    drag_up,
    align_top_right,
    drag_left,
    align_center,
    drag_right,
    align_bottom_left,
    drag_down,
    align_bottom_right,
    first_position,
    trace_hull,
    trace_quick,
    // transform pad
    scale_down,
    translate_up,
    scale_up,
    translate_left,
    reset,
    translate_right,
    rotate_ccw,
    translate_down,
    rotate_cw,
    // pulse and move-to boxes
    pulse,
    move_to,
};

// What the window does after a press.
enum class NavAfter { nothing, drag_off, drag_on, matrix_refresh, matrix_step };

// Which buttons follow the selection: always on, on while something is emphasized, or on only
// once the head has been aligned to the selection.
enum class NavEnabling { always, emphasized, dragging };

struct NavButtonInfo {
    NavButton button;
    std::string_view tooltip; // empty: none
    NavAfter after;
    NavEnabling enabling;
};

// Every button in pad order, then the pulse and move-to buttons.
const std::vector<NavButtonInfo>& navigation_buttons();
const NavButtonInfo& navigation_button(NavButton button);

// What the lines are made from at the moment of the press.
struct NavigationInputs {
    double jog = 394.0;                               // navigate_jog
    double head_x = 0.0, head_y = 0.0;                // current_x, current_y
    std::optional<std::array<double, 4>> bounds;      // x0, y0, x1, y1 of the selection
    std::optional<std::array<double, 2>> first_point; // the first emphasized element's, mapped
    double pulse = 50.0;                              // the pulse box, milliseconds
    std::string move_x = "0", move_y = "0";           // the Move To fields as typed
};

// The lines a press writes, without their newline; none when the press has nothing to act on
// (no selection for an align button, Move To fields that are not whole numbers).
std::vector<std::string> navigation_lines(NavButton button, const NavigationInputs& in);

// The matrix fields a, b, c, d, e, f typed: the "matrix" line, or nothing when one of them is
// not a number (e and f too: a text with a blank would split the console line).
std::optional<std::string> matrix_line(const std::array<std::string, 6>& fields);
// The fields' texts for a transform (a, b, c, d, e, f).
std::array<std::string, 6> matrix_texts(const std::array<double, 6>& matrix);

// Jog boxes in mils, mm, cm and inch.
enum class JogUnit { mils, mm, cm, inch };
inline constexpr std::array<JogUnit, 4> JOG_UNITS = {JogUnit::mils, JogUnit::mm, JogUnit::cm,
                                                     JogUnit::inch};
// A box's value in scene units.
double jog_from_box(JogUnit unit, double value);
// The four boxes for a distance in scene units.
std::array<double, 4> jog_boxes(double distance);

} // namespace vantrel::gui
