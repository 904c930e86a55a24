#pragma once
// Setting rows made from the declared settings: a row takes its key, its type and its default
// from the setting's declaration, and adds only how it is shown: its kind, label, unit, bounds
// and tooltip. The rows of the tool windows whose forms are a few controls among others are
// here too, so every form a window builds can be walked without the toolkit.
#include "gui/windows/setting_form.h"
#include "kernel/device_setting.h"

#include <vector>

namespace vantrel::gui {

// `row` for `setting`: its key and its default from the declaration, everything else (the
// bounds too, which a form may narrow or leave to the device) from `row`.
template <class T> SettingRow declared_row(const DeviceSetting<T>& setting, SettingRow row = {}) {
    row.key = setting.key;
    row.fallback = Value(setting.fallback);
    return row;
}

// The settings of those windows, kept on the window's device.
namespace window_settings {
// The navigation window's jog distance in scene units (1 cm) and its pulse in milliseconds.
inline const DeviceSetting<double> navigate_jog{"navigate_jog", 394.0};
inline const DeviceSetting<double> navigate_pulse{"navigate_pulse", 50.0};
// The notes window opens by itself when a file with notes is opened.
inline const DeviceSetting<bool> auto_note{"auto_note", true};
} // namespace window_settings

// The controller window's write buffer: "Limit Write Buffer" and its limit.
std::vector<SettingRow> controller_buffer_rows();
// The navigation window's jog distance (shown as four unit boxes), and its pulse.
std::vector<SettingRow> navigation_jog_rows();
std::vector<SettingRow> navigation_pulse_rows();
// The notes window's "Automatically Open Notes".
std::vector<SettingRow> notes_rows();

} // namespace vantrel::gui
