#pragma once
// The presenters of the settings, rotary and preferences windows: row tables bound to the
// window's device (and, for the settings window, the kernel), with the few effects an edit
// has beyond its own value. The wx frames build the controls from the forms.
#include "gui/windows/preferences_rules.h"
#include "gui/windows/setting_boxes.h"
#include "gui/windows/settings_rules.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::gui {

// --- Settings ---

class SettingsView {
public:
    virtual ~SettingsView() = default;
    // Selects the SVG drop-down's entry without it counting as a choice.
    virtual void select_svg_entry(int entry) = 0;
};

class SettingsPresenter {
public:
    struct Hooks {
        // The kernel's unit values were written: the kernel signals "units".
        std::function<void()> units_changed = {};
        // A language was chosen: the GUI application switches to it (nothing without one).
        std::function<void(int)> update_language = {};
    };

    SettingsPresenter(SettingsView& view, Hooks hooks);

    // The boxes "Units", "Language" and "Mouse", on the window's device.
    SettingBoxes& device_boxes() { return device_boxes_; }
    // The SVG pixels per inch, always on the kernel.
    SettingForm& kernel_form() { return kernel_form_; }

    // `device` is where the window was opened (the kernel from the Tools menu).
    void bind(Reflectable* device, Reflectable* kernel);
    void svg_entry_chosen(int entry);

private:
    void unit_chosen(const Value& index);

    SettingsView& view_;
    Hooks hooks_;
    SettingBoxes device_boxes_;
    SettingForm declared_;
    SettingForm kernel_form_;
    Reflectable* kernel_ = nullptr;
};

// --- Rotary ---

class RotaryView {
public:
    virtual ~RotaryView() = default;
    virtual void enable_scales(bool enabled) = 0;
};

class RotaryPresenter {
public:
    explicit RotaryPresenter(RotaryView& view);
    SettingForm& form() { return form_; }
    const SettingForm& form() const { return form_; }
    // Fills the rows and applies the check box.
    void bind(Reflectable* device);

private:
    RotaryView& view_;
    SettingForm form_;
};

// --- Preferences ---

class PreferencesPresenter {
public:
    struct Hooks {
        // The device's control "Update Codes" (nothing when the device has none).
        std::function<void()> update_codes = {};
        // The device signals "bed_size" with the bed in mm.
        std::function<void(std::int64_t, std::int64_t)> bed_size = {};
        // The head's position in scene units.
        std::function<std::pair<double, double>()> head = {};
    };

    explicit PreferencesPresenter(Hooks hooks);
    // "Board Setup", "USB Settings", "Shift Home Position", "Bed Dimensions", "General Options".
    SettingBoxes& boxes() { return boxes_; }
    void bind(Reflectable* device) {
        declared_.bind(device);
        boxes_.bind(device);
    }
    // The home shift that makes the head's position the home corner.
    void set_current();

private:
    SettingBoxes::Spec rows();
    std::int64_t whole(std::string_view key);
    void bed_changed();

    Hooks hooks_;
    SettingForm declared_;
    SettingBoxes boxes_;
};

} // namespace vantrel::gui
