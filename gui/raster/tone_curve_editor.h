#pragma once
// The tone curve field of the raster wizard: the step's tone table drawn as a curve in a field
// of 256 x 256 pixels (x the input grey, y = 255 - the output grey), and its control points
// moved with the mouse. A point is taken by its nearness to the press and then follows the
// pointer without limit or re-sorting, as the user drags it; the table is made from the points
// as they stand, and the pipeline limits it when it applies it.
#include "planning/raster_scripts.h"

#include <optional>
#include <vector>

namespace vantrel::gui {

class ToneCurveEditor {
public:
    explicit ToneCurveEditor(planning::ScriptStep& step)
        : step_(&step) {}

    // The table the step makes: the spline of its points for the type "spline", else the
    // straight pieces between them (empty entries left out). Empty when the points are missing
    // or malformed.
    std::vector<long> table() const;
    // The 255 segments from (i, 255 - table[i]) to (i + 1, 255 - table[i + 1]).
    struct Segment {
        double x0, y0, x1, y1;
    };
    std::vector<Segment> curve() const;

    // Left button down at field point (x, y). For the type "point" entry x takes (x, 255 - y)
    // (true: the step changed); otherwise the nearest point (the first of equals) is taken.
    bool press(int x, int y);
    // Moved while the button is held; true when the step changed (then a new picture is asked
    // for and the field drawn again). A change with no entry to apply to is ignored.
    bool drag(int x, int y);
    void release() { dragged_.reset(); }
    std::optional<std::size_t> dragged() const { return dragged_; }

private:
    bool is_point_type() const;
    bool set_entry(std::size_t index, int x, int v);

    planning::ScriptStep* step_;
    std::optional<std::size_t> dragged_;
};

} // namespace vantrel::gui
