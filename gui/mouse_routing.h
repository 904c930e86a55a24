#pragma once
// Which named scene event a pointer event of the scene panel becomes. The toolkit adapter fills
// a MouseInfo, so the table is tested without a display.
#include <optional>
#include <string>

namespace vantrel::gui {

enum class MouseKind {
    wheel,
    middle_down,
    middle_up,
    left_down,
    left_up,
    left_double,
    motion,
    right_down,
    right_up,
    magnify,
    gesture_start,
    gesture_end,
    gesture_step,
};

struct MouseInfo {
    MouseKind kind = MouseKind::motion;
    bool captured = false;   // the panel holds the mouse
    bool horizontal = false; // a wheel's axis
    int rotation = 0;        // a wheel's turn, 120 a notch
    bool dragging = false;   // a button held while moving
    bool shift = false, control = false, alt = false, meta = false;
    double magnification = 0.0; // a pinch's step
    double zoom_factor = 1.0;   // a gesture's zoom (1 for a pan)
};

// Nothing for events the scene does not take (a wheel while captured, a turn of -1 to 1, a
// double click while captured, a pinch of 0).
std::optional<std::string> scene_event_for(const MouseInfo& mouse);

} // namespace vantrel::gui
