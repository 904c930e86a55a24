#pragma once
// The settings the scene and its widgets read, each declared once with its default. The units
// and the mouse's rules are the kernel's; the draw mode and the frame rate are the device's.
#include "gui/render/draw_mode.h"
#include "kernel/device.h"
#include "kernel/device_setting.h"
#include "platform/geom/scene_units.h"

#include <cstdint>
#include <string>

namespace vantrel::gui::scene_settings {

// Scene units per shown unit, the shown unit's name, the grid's spacing in shown units and the
// settings window's unit (an index of its unit table), all set together by that window.
inline const DeviceSetting<double> units_convert{"units_convert", geom::SCENE_UNITS_PER_MM};
inline const DeviceSetting<std::string> units_name{"units_name", "mm"};
inline const DeviceSetting<std::int64_t> units_marks{"units_marks", 10};
inline const DeviceSetting<std::int64_t> units_index{"units_index", 0};
inline const DeviceSetting<bool> show_negative_guide{"show_negative_guide", true};
inline const DeviceSetting<bool> mouse_wheel_pan{"mouse_wheel_pan", false};
inline const DeviceSetting<bool> mouse_pan_invert{"mouse_pan_invert", false};
inline const DeviceSetting<bool> mouse_zoom_invert{"mouse_zoom_invert", false};
// Redraws a second at most.
inline const DeviceSetting<std::int64_t> fps{"fps", 40};

} // namespace vantrel::gui::scene_settings

namespace vantrel::gui {

// The device's DRAW_MODE_ bits.
inline std::int64_t draw_mode_of(const Device& device) {
    return draw_mode_setting.get(device);
}

} // namespace vantrel::gui
