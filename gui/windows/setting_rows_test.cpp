/*
 * Checks that every row shown by the settings, rotary, preferences, controller, navigation and
 * notes windows names a declared setting and shows that setting's default. DeclaredSettings
 * gathers each declared setting's default by key. expect_declared binds a form to a Preferences
 * that holds nothing, compares each row's own default and the value the form shows against the
 * declared one, then unbinds. A box set is walked box by box, with the box title added to the
 * failure trace.
 */
#include "gui/languages.h"
#include "gui/scene/scene_settings.h"
#include "gui/windows/preferences_rules.h"
#include "gui/windows/setting_rows.h"
#include "gui/windows/settings_presenters.h"
#include "gui/windows/settings_rules.h"
#include "kernel/base/textform.h"
#include "kernel/machine_settings.h"
#include "kernel/preferences.h"
#include "planning/job_options.h"

#include <gtest/gtest.h>
#include <map>

namespace vantrel::gui {
namespace {

// Every declared setting a window's form may show, by key, with its declared default.
class DeclaredSettings {
public:
    DeclaredSettings() {
        namespace job = planning::job_options;
        namespace s = settings;
        // Each braced list holds pointers to a single DeviceSetting type, so the settings are
        // split by type: flags here, then integers, reals and text below. A setting left out of
        // these lists makes its row fail with "names no declared setting".
        for (const auto* flag : {&job::prehome,
                                 &job::autohome,
                                 &job::prephysicalhome,
                                 &job::autophysicalhome,
                                 &job::autoorigin,
                                 &job::autobeep,
                                 &job::autolock,
                                 &job::autostart,
                                 &job::rotary,
                                 &job::opt_rapid_between,
                                 &job::auto_spooler,
                                 &s::swap_xy,
                                 &s::flip_x,
                                 &s::flip_y,
                                 &s::home_right,
                                 &s::home_bottom,
                                 &s::buffer_limit,
                                 &s::mock,
                                 &scene_settings::mouse_wheel_pan,
                                 &scene_settings::mouse_pan_invert,
                                 &scene_settings::mouse_zoom_invert,
                                 &window_settings::auto_note})
            add(*flag);
        for (const auto* whole :
             {&job::opt_jog_mode, &s::home_adjust_x, &s::home_adjust_y, &s::buffer_max,
              &s::usb_index, &s::usb_address, &s::usb_bus, &s::usb_version, &s::bed_width,
              &s::bed_height, &scene_settings::units_marks, &scene_settings::units_index,
              &language_setting})
            add(*whole);
        for (const auto* real :
             {&job::scale_x, &job::scale_y, &scene_settings::units_convert, &svg_ppi_setting,
              &window_settings::navigate_jog, &window_settings::navigate_pulse})
            add(*real);
        for (const auto* text : {&scene_settings::units_name, &board_setting})
            add(*text);
    }
    // An unknown key gives nullptr, which the caller reports as a row naming no declared setting.
    const Value* find(const std::string& key) const {
        auto at = defaults_.find(key);
        return at == defaults_.end() ? nullptr : &at->second;
    }

private:
    template <class T> void add(const DeviceSetting<T>& setting) {
        // std::map::emplace keeps the existing entry, so a key listed twice keeps its first
        // default.
        defaults_.emplace(setting.key, Value(setting.fallback));
    }
    std::map<std::string, Value> defaults_;
};

// The presenters call select_svg_entry and enable_scales while binding. These overrides do
// nothing, so the test looks only at the forms.
struct NoSettingsView final : SettingsView, RotaryView {
    void select_svg_entry(int) override {}
    void enable_scales(bool) override {}
};

// Each row names a declared setting, and a form bound to a device that holds nothing shows
// the declared default, of the declared type.
void expect_declared(const std::string& window, SettingForm& form) {
    // Static, so the table is built once and shared by every call.
    static const DeclaredSettings declared;
    Preferences empty_device;
    // The device holds nothing, so any value the form shows can only come from the row's default.
    form.bind(&empty_device);
    for (std::size_t i = 0; i < form.rows().size(); ++i) {
        const SettingRow& row = form.rows()[i];
        SCOPED_TRACE(window + ": " + row.key);
        const Value* fallback = declared.find(row.key);
        ASSERT_NE(fallback, nullptr) << "the row names no declared setting";
        EXPECT_EQ(row.fallback, *fallback)
            << repr_of(row.fallback) << " is declared " << repr_of(*fallback);
        // The shown value is checked as well as row.fallback, so a form that converts or replaces
        // the default still fails.
        EXPECT_EQ(form.value(i), *fallback) << repr_of(form.value(i)) << " is shown";
    }
    // Unbinding keeps the form from pointing at empty_device, which is destroyed on return.
    form.bind(nullptr);
}

void expect_declared(const std::string& window, SettingBoxes& boxes) {
    for (std::size_t i = 0; i < boxes.size(); ++i)
        expect_declared(window + " / " + boxes.box(i).title, boxes.box(i).form);
}

TEST(SettingRows, EveryRowOfTheWindowsFormsShowsItsDeclaredSetting) {
    NoSettingsView view;
    // Empty hooks, so no language or units callback runs while the rows are checked.
    SettingsPresenter settings(view, {});
    expect_declared("Settings", settings.device_boxes());
    expect_declared("Settings", settings.kernel_form());
    RotaryPresenter rotary(view);
    expect_declared("Rotary", rotary.form());
    PreferencesPresenter preferences({});
    expect_declared("Preferences", preferences.boxes());

    // The controller, navigation and notes rows have no presenter, so each list is wrapped in its
    // own SettingForm below.
    const std::pair<const char*, std::vector<SettingRow>> forms[] = {
        {"Controller", controller_buffer_rows()},
        {"Navigation jog", navigation_jog_rows()},
        {"Navigation pulse", navigation_pulse_rows()},
        {"Notes", notes_rows()},
    };
    for (const auto& [window, rows] : forms) {
        SettingForm form(rows);
        expect_declared(window, form);
    }
}

} // namespace
} // namespace vantrel::gui
