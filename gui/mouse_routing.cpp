/*
 * Maps a MouseInfo, filled by the toolkit adapter, to the name of a scene event, or to nothing
 * when the scene takes no event; the wheel's choice is made in a helper.
 */
#include "gui/mouse_routing.h"

#include <fmt/format.h>

namespace vantrel::gui {

namespace {

std::optional<std::string> wheel_event(const MouseInfo& m) {
    // A turn of -1, 0 or 1 counts as no turn at all; a full notch is 120, so a rotation of 120
    // gives "wheelup".
    if (m.captured || (m.rotation >= -1 && m.rotation <= 1))
        return std::nullopt;
    const bool up = m.rotation > 1;
    // Shift is checked before the modifier keys, so shift with control still scrolls sideways.
    if (m.horizontal || m.shift)
        return up ? "wheelleft" : "wheelright";
    if (m.control || m.alt || m.meta)
        return up ? "wheelup_ctrl" : "wheeldown_ctrl";
    return up ? "wheelup" : "wheeldown";
}

} // namespace

std::optional<std::string> scene_event_for(const MouseInfo& m) {
    switch (m.kind) {
    case MouseKind::wheel: return wheel_event(m);
    case MouseKind::middle_down: return "middledown";
    case MouseKind::middle_up: return "middleup";
    case MouseKind::left_down: return "leftdown";
    case MouseKind::left_up: return "leftup";
    case MouseKind::left_double:
        if (m.captured)
            return std::nullopt;
        return "doubleclick";
    case MouseKind::motion: return m.dragging ? "move" : "hover";
    case MouseKind::right_down:
        // Alt wins when alt and control are both held.
        if (m.alt)
            return "rightdown+alt";
        if (m.control)
            return "rightdown+control";
        return "rightdown";
    case MouseKind::right_up: return "rightup";
    case MouseKind::magnify:
        if (m.magnification > 0)
            return "zoom-in";
        if (m.magnification < 0)
            return "zoom-out";
        return std::nullopt;
    case MouseKind::gesture_start: return "gesture-start";
    case MouseKind::gesture_end: return "gesture-end";
    // The {:f} format prints six decimals, so a factor of 1.25 gives "zoom 1.250000".
    case MouseKind::gesture_step: return fmt::format("zoom {:f}", m.zoom_factor);
    }
    // Reached only by a kind outside the listed enumerators.
    return std::nullopt;
}

} // namespace vantrel::gui
