/*
 * Builds the row tables of the settings, rotary and preferences windows from declared settings and
 * attaches the side effects that edits have. Each presenter owns SettingForm or SettingBoxes
 * objects. bind attaches them to the window's device (and, for the settings window, to the kernel
 * as well), then pushes derived state to the view: the SVG entry and whether the scales are
 * enabled. An edit runs its row's `after` callback, which writes related kernel values, calls a
 * hook, or updates the view. The `declared_` forms have no view but are bound to the device too,
 * so their settings are declared there even though they are shown nowhere.
 */
#include "gui/windows/settings_presenters.h"

#include "gui/languages.h"
#include "gui/scene/scene_settings.h"
#include "gui/windows/row_checks.h"
#include "gui/windows/setting_rows.h"
#include "kernel/machine_settings.h"
#include "planning/job_options.h"

namespace vantrel::gui {

namespace {

namespace job = planning::job_options;
namespace units = scene_settings;

// Key and default come from the setting; only the control kind, label and an optional tooltip are
// given here.
SettingRow check_row(const DeviceSetting<bool>& setting, const char* label,
                     const char* tooltip = "") {
    return declared_row(setting, {.kind = ControlKind::Check, .label = label, .tooltip = tooltip});
}

// Same as check_row but shown in a check list, with no tooltip.
SettingRow check_list_row(const DeviceSetting<bool>& setting, const char* label) {
    return declared_row(setting, {.kind = ControlKind::CheckList, .label = label});
}

// Captions follow UNIT_CHOICES order, so radio index i stands for UNIT_CHOICES[i], which
// unit_chosen relies on.
std::vector<std::string> unit_captions() {
    std::vector<std::string> out;
    for (const auto& unit : UNIT_CHOICES)
        out.emplace_back(unit.caption);
    return out;
}

// Names follow supported_languages() order; the chosen index is passed on to update_language
// unchanged.
std::vector<std::string> language_names() {
    std::vector<std::string> out;
    for (const auto& language : supported_languages())
        out.emplace_back(language.name);
    return out;
}

} // namespace

// --- Settings ---

SettingsPresenter::SettingsPresenter(SettingsView& view, Hooks hooks)
    : view_(view)
    , hooks_(std::move(hooks))
    , device_boxes_({
          {"Units",
           {declared_row(units::units_index,
                         {.kind = ControlKind::Radio,
                          .label = "Units",
                          .tooltip = "Set default units for guides",
                          .choices = unit_captions(),
                          .after = [this](const Value& index) { unit_chosen(index); }})}},
          {"Language",
           {declared_row(language_setting, {.kind = ControlKind::Choice,
                                            .tooltip = "Select the desired language to use.",
                                            .choices = language_names(),
                                            .after =
                                                [this](const Value& index) {
                                                    // Without the hook, a choice only stores the index.
                                                    // A value that is not an integer is sent as language
                                                    // 0.
                                                    if (hooks_.update_language)
                                                        hooks_.update_language(static_cast<int>(
                                                            index.to_int().value_or(0)));
                                                }})}},
          {"Mouse",
           {check_list_row(units::mouse_wheel_pan, "MouseWheel Pan"),
            check_list_row(units::mouse_pan_invert, "Invert MouseWheel Pan"),
            check_list_row(units::mouse_zoom_invert, "Invert MouseWheel Zoom")}},
      })
    // Set with the unit on the kernel; declared on the window's device, shown nowhere.
    , declared_({declared_row(units::units_name), declared_row(units::units_marks)})
    , kernel_form_({
          declared_row(svg_ppi_setting,
                       {.kind = ControlKind::Real,
                        .label = "SVG Pixel Per Inch",
                        .tooltip = "Custom Pixels Per Inch to use when loading an SVG file",
                        .min = 0.0,
                        .after =
                            [this](const Value& ppi) {
                                // After each accepted edit, the drop-down entry matching the new
                                // value is selected: 72 selects entry 1 and 150 selects Custom. A
                                // value that is not a real is treated as 96, which selects entry
                                // 0.
                                view_.select_svg_entry(svg_ppi_entry(
                                    ppi.to_real().value_or(svg_ppi_setting.fallback)));
                            },
                        // 0 would read as 96 by the loader while the box showed "Custom".
                        .check = positive_check}),
      }) {}

// kernel_ is stored before the forms are bound; while it is null, unit_chosen writes nothing. The
// device and the kernel may be the same object. The last step selects the entry for the value the
// kernel already holds, e.g. 72 gives entry 1.
void SettingsPresenter::bind(Reflectable* device, Reflectable* kernel) {
    kernel_ = kernel;
    declared_.bind(device);
    device_boxes_.bind(device);
    kernel_form_.bind(kernel);
    view_.select_svg_entry(
        svg_ppi_entry(kernel_form_.value(0).to_real().value_or(svg_ppi_setting.fallback)));
}

// A unit choice writes four kernel values and then sends a single units_changed. For example,
// index 2 (inch) writes SCENE_UNITS_PER_INCH, "inch", marks 1 and index 2. An index that is not an
// integer reads as 0 (mm). An index out of range, or a presenter with no kernel, writes nothing
// and sends no signal.
void SettingsPresenter::unit_chosen(const Value& index) {
    const auto i = index.to_int().value_or(0);
    if (!kernel_ || i < 0 || i >= static_cast<std::int64_t>(UNIT_CHOICES.size()))
        return;
    const UnitChoice& unit = UNIT_CHOICES[static_cast<std::size_t>(i)];
    kernel_->set_attr(units::units_convert.key, Value(unit.convert));
    kernel_->set_attr(units::units_name.key, Value(unit.name));
    kernel_->set_attr(units::units_marks.key, Value(unit.marks));
    kernel_->set_attr(units::units_index.key, Value(i));
    // The hook runs only after all four values are written, so whatever it triggers reads a
    // consistent unit.
    if (hooks_.units_changed)
        hooks_.units_changed();
}

// An entry outside the table is ignored. Editing row 0 writes the entry's ppi to the kernel, and
// the row's `after` then selects the entry that the value matches. Custom writes 96, so entry 0
// ends up selected.
void SettingsPresenter::svg_entry_chosen(int entry) {
    if (entry < 0 || entry >= static_cast<int>(SVG_PPI_CHOICES.size()))
        return;
    // The text field shows the entry's value, which selects its own entry ("Custom" is 96).
    kernel_form_.edit(0, Value(SVG_PPI_CHOICES[static_cast<std::size_t>(entry)].ppi));
    // refill pushes the new value to the field's view, which the edit alone did not update.
    kernel_form_.refill();
}

// --- Rotary ---

RotaryPresenter::RotaryPresenter(RotaryView& view)
    : view_(view)
    , form_({
          declared_row(job::rotary,
                       {.kind = ControlKind::Check,
                        .label = "Rotary",
                        .tooltip = "Use Rotary Settings",
                        .after = [this](const Value& on) { view_.enable_scales(on.truthy()); }}),
          declared_row(job::scale_y, {.kind = ControlKind::Real,
                                      .label = "Scale Y",
                                      .tooltip = "Rotary Scale Factor Y",
                                      .check = rotary_scale_check}),
          declared_row(job::scale_x, {.kind = ControlKind::Real,
                                      .label = "Scale X",
                                      .tooltip = "Rotary Scale Factor X",
                                      .check = rotary_scale_check}),
      }) {}

// With nothing stored, the rotary row's default decides whether the scales start enabled.
void RotaryPresenter::bind(Reflectable* device) {
    form_.bind(device);
    view_.enable_scales(form_.value(0).truthy());
}

// --- Preferences ---

PreferencesPresenter::PreferencesPresenter(Hooks hooks)
    : hooks_(std::move(hooks))
    // Declared for the device's other readers; the window shows it nowhere.
    , declared_({declared_row(units::units_index)})
    , boxes_(rows()) {}

// Builds the five boxes. The lambdas capture `this` but read hooks_ only when an edit runs, and a
// missing hook is skipped at that point.
SettingBoxes::Spec PreferencesPresenter::rows() {
    const auto codes = [this](const Value&) {
        if (hooks_.update_codes)
            hooks_.update_codes();
    };
    const auto bed = [this](const Value&) { bed_changed(); };
    // The tooltip follows `max`: 255 gives the 0-255 text and 5 gives the 0-5 one. -1 is the
    // lowest value accepted.
    const auto usb = [](const DeviceSetting<std::int64_t>& setting, const char* label, double max) {
        return declared_row(
            setting, {.kind = ControlKind::Integer,
                      .label = label,
                      .tooltip = max > 5 ? "-1 match anything. 0-255 match exactly that value."
                                         : "-1 match anything. 0-5 match exactly that value.",
                      .min = -1.0,
                      .max = max});
    };
    const auto home_shift = [](const DeviceSetting<std::int64_t>& setting, const char* label,
                               const char* tooltip) {
        return declared_row(setting, {.kind = ControlKind::Integer,
                                      .label = label,
                                      .tooltip = tooltip,
                                      .unit = "mil",
                                      .min = -50000,
                                      .max = 50000});
    };
    // bed_side is called only inside rows(), so its reference to the local `bed` is used only
    // while `bed` exists. Both sides send the bed size after an edit; a side below 1 mm is
    // refused.
    const auto bed_side = [&bed](const DeviceSetting<std::int64_t>& setting, const char* label,
                                 const char* tooltip) {
        return declared_row(setting, {.kind = ControlKind::Integer,
                                      .label = label,
                                      .tooltip = tooltip,
                                      .unit = "mm",
                                      .min = 1,
                                      .max = 1000,
                                      .after = bed,
                                      .cut_decimals = true});
    };
    // Board Setup must stay first, because the loop below attaches the update-codes effect only to
    // rows of boxes.front().
    SettingBoxes::Spec boxes{
        {"Board Setup",
         {declared_row(board_setting,
                       {.kind = ControlKind::Choice,
                        .tooltip = "Select the board to use. This has affects the speedcodes used.",
                        .choices = {BOARD_CHOICES.begin(), BOARD_CHOICES.end()}}),
          check_row(settings::flip_x, "Flip X",
                    "Flip the Right and Left commands sent to the controller"),
          check_row(settings::home_right, "Homes Right",
                    "Indicates the device Home is on the right"),
          check_row(settings::flip_y, "Flip Y",
                    "Flip the Top and Bottom commands sent to the controller"),
          check_row(settings::home_bottom, "Homes Bottom",
                    "Indicates the device Home is on the bottom"),
          check_row(settings::swap_xy, "Swap X and Y",
                    "Swaps the X and Y axis. This happens before the FlipX and FlipY.")}},
        {"USB Settings",
         {check_row(settings::mock, "Mock USB Connection Mode",
                    "DEBUG. Without a laser connected continue to process things as if there was "
                    "one."),
          usb(settings::usb_index, "Device Index:", 5),
          usb(settings::usb_address, "Device Address:", 5),
          usb(settings::usb_bus, "Device Bus:", 5),
          usb(settings::usb_version, "Chip Version:", 255)}},
        {"Shift Home Position",
         {home_shift(settings::home_adjust_x, "X", "Translate Home X"),
          home_shift(settings::home_adjust_y, "Y", "Translate Home Y")}},
        {"Bed Dimensions",
         {bed_side(settings::bed_width, "Width", "Width of the laser bed."),
          bed_side(settings::bed_height, "Height", "Height of the laser bed.")}},
        {"General Options",
         {check_row(job::autolock, "Automatically lock rail",
                    "Lock rail after operations are finished."),
          check_row(job::autohome, "Home after job complete",
                    "Home the machine after job is finished"),
          check_row(job::autobeep, "Beep after job complete", "Beep after the job is finished.")}},
    };
    // The axes change the speed codes' directions.
    for (auto& row : boxes.front().second)
        if (row.key == settings::flip_x.key || row.key == settings::flip_y.key ||
            row.key == settings::swap_xy.key)
            row.after = codes;
    return boxes;
}

// Reads a key's current value across all boxes; a value that is not an integer reads as 0.
std::int64_t PreferencesPresenter::whole(std::string_view key) {
    return boxes_.value(key).to_int().value_or(0);
}

// Sends both sides' current values, whichever side was edited; setting the width to 400 with a
// height of 210 sends (400, 210).
void PreferencesPresenter::bed_changed() {
    if (hooks_.bed_size)
        hooks_.bed_size(whole(settings::bed_width.key), whole(settings::bed_height.key));
}

// Without a head hook nothing changes. Otherwise the shift is computed from the head's position,
// the bed size in mm and the two home-corner flags. For example, a head at (5000, 0) on a 310 by
// 210 bed that homes right gives x = 5000 - 12204 = -7204 and y = 0.
void PreferencesPresenter::set_current() {
    if (!hooks_.head)
        return;
    const auto [x, y] = hooks_.head();
    const HomeAdjust adjust =
        home_adjust_at(x, y, static_cast<double>(whole(settings::bed_width.key)),
                       static_cast<double>(whole(settings::bed_height.key)),
                       boxes_.value(settings::home_right.key).truthy(),
                       boxes_.value(settings::home_bottom.key).truthy());
    boxes_.edit(settings::home_adjust_x.key, Value(adjust.x));
    boxes_.edit(settings::home_adjust_y.key, Value(adjust.y));
    // The edits store the values, and refill shows them in the boxes' views.
    boxes_.refill();
}

} // namespace vantrel::gui
