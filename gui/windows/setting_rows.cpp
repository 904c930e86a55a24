/*
 * Builds the row tables for several windows. Each row takes its key and default from a declared
 * setting through declared_row, and its control kind, text and bounds from the fields given here.
 */
#include "gui/windows/setting_rows.h"

#include "kernel/machine_settings.h"

namespace vantrel::gui {

std::vector<SettingRow> controller_buffer_rows() {
    // The controller's own range: the window offers every limit the device takes.
    const auto buffer_range = *settings::buffer_max.range;
    // A check that turns the limit on, and the limit itself as an integer whose bounds are the
    // ones the controller declares.
    return {declared_row(settings::buffer_limit,
                         {.kind = ControlKind::Check,
                          .label = "Limit Write Buffer",
                          .tooltip = "Limit the write buffer to a certain amount. Permits "
                                     "on-the-fly command production."}),
            declared_row(settings::buffer_max, {.kind = ControlKind::Integer,
                                                .tooltip = "Current maximum write buffer limit.",
                                                .min = buffer_range.min,
                                                .max = buffer_range.max})};
}

std::vector<SettingRow> navigation_jog_rows() {
    // The jog distance is a real from 0 to 10000 inclusive, so 0 is accepted.
    return {declared_row(window_settings::navigate_jog,
                         {.kind = ControlKind::Real, .min = 0, .max = 10000})};
}

std::vector<SettingRow> navigation_pulse_rows() {
    // The pulse duration is a real of 1 to 1000 inclusive, with the unit text starting with a
    // space.
    return {declared_row(window_settings::navigate_pulse,
                         {.kind = ControlKind::Real,
                          .tooltip = "Set the duration of the laser pulse",
                          .unit = " ms",
                          .min = 1,
                          .max = 1000})};
}

// A single check row deciding whether notes open with the file.
std::vector<SettingRow> notes_rows() {
    return {
        declared_row(window_settings::auto_note,
                     {.kind = ControlKind::Check,
                      .label = "Automatically Open Notes",
                      .tooltip = "Automatically open notes if they exist when file is opened."})};
}

} // namespace vantrel::gui
