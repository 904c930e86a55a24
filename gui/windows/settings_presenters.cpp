#include "gui/windows/settings_presenters.h"

#include "gui/languages.h"
#include "gui/windows/row_checks.h"

namespace vantrel::gui {

namespace {

SettingRow check_row(const char* key, bool fallback, const char* label, const char* tooltip = "") {
    return {.key = key,
            .fallback = Value(fallback),
            .kind = ControlKind::Check,
            .label = label,
            .tooltip = tooltip};
}

SettingRow check_list_row(const char* key, const char* label) {
    return {.key = key, .fallback = Value(false), .kind = ControlKind::CheckList, .label = label};
}

std::vector<std::string> unit_captions() {
    std::vector<std::string> out;
    for (const auto& unit : UNIT_CHOICES)
        out.emplace_back(unit.caption);
    return out;
}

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
           {{.key = "units_index",
             .fallback = Value(std::int64_t{0}),
             .kind = ControlKind::Radio,
             .label = "Units",
             .tooltip = "Set default units for guides",
             .choices = unit_captions(),
             .after = [this](const Value& index) { unit_chosen(index); }}}},
          {"Language",
           {{.key = "language",
             .fallback = Value(std::int64_t{0}),
             .kind = ControlKind::Choice,
             .tooltip = "Select the desired language to use.",
             .choices = language_names(),
             .after =
                 [this](const Value& index) {
                     if (hooks_.update_language)
                         hooks_.update_language(static_cast<int>(index.to_int().value_or(0)));
                 }}}},
          {"Mouse",
           {check_list_row("mouse_wheel_pan", "MouseWheel Pan"),
            check_list_row("mouse_pan_invert", "Invert MouseWheel Pan"),
            check_list_row("mouse_zoom_invert", "Invert MouseWheel Zoom")}},
      })
    // Set with the unit on the kernel; declared on the window's device, shown nowhere.
    , declared_({
          {.key = "units_name", .fallback = Value("mm")},
          {.key = "units_marks", .fallback = Value(std::int64_t{10})},
      })
    , kernel_form_({
          {.key = "svg_ppi",
           .fallback = Value(96.0),
           .kind = ControlKind::Real,
           .label = "SVG Pixel Per Inch",
           .tooltip = "Custom Pixels Per Inch to use when loading an SVG file",
           .min = 0.0,
           .after =
               [this](const Value& ppi) {
                   view_.select_svg_entry(svg_ppi_entry(ppi.to_real().value_or(96.0)));
               },
           // 0 would read as 96 by the loader while the box showed "Custom".
           .check = positive_check},
      }) {}

void SettingsPresenter::bind(Reflectable* device, Reflectable* kernel) {
    kernel_ = kernel;
    declared_.bind(device);
    device_boxes_.bind(device);
    kernel_form_.bind(kernel);
    view_.select_svg_entry(svg_ppi_entry(kernel_form_.value(0).to_real().value_or(96.0)));
}

void SettingsPresenter::unit_chosen(const Value& index) {
    const auto i = index.to_int().value_or(0);
    if (!kernel_ || i < 0 || i >= static_cast<std::int64_t>(UNIT_CHOICES.size()))
        return;
    const UnitChoice& unit = UNIT_CHOICES[static_cast<std::size_t>(i)];
    kernel_->set_attr("units_convert", Value(unit.convert));
    kernel_->set_attr("units_name", Value(unit.name));
    kernel_->set_attr("units_marks", Value(unit.marks));
    kernel_->set_attr("units_index", Value(i));
    if (hooks_.units_changed)
        hooks_.units_changed();
}

void SettingsPresenter::svg_entry_chosen(int entry) {
    if (entry < 0 || entry >= static_cast<int>(SVG_PPI_CHOICES.size()))
        return;
    // The text field shows the entry's value, which selects its own entry ("Custom" is 96).
    kernel_form_.edit(0, Value(SVG_PPI_CHOICES[static_cast<std::size_t>(entry)].ppi));
    kernel_form_.refill();
}

// --- Rotary ---

RotaryPresenter::RotaryPresenter(RotaryView& view)
    : view_(view)
    , form_({
          {.key = "rotary",
           .fallback = Value(false),
           .kind = ControlKind::Check,
           .label = "Rotary",
           .tooltip = "Use Rotary Settings",
           .after = [this](const Value& on) { view_.enable_scales(on.truthy()); }},
          {.key = "scale_y",
           .fallback = Value(1.0),
           .kind = ControlKind::Real,
           .label = "Scale Y",
           .tooltip = "Rotary Scale Factor Y",
           .check = rotary_scale_check},
          {.key = "scale_x",
           .fallback = Value(1.0),
           .kind = ControlKind::Real,
           .label = "Scale X",
           .tooltip = "Rotary Scale Factor X",
           .check = rotary_scale_check},
      }) {}

void RotaryPresenter::bind(Reflectable* device) {
    form_.bind(device);
    view_.enable_scales(form_.value(0).truthy());
}

// --- Preferences ---

PreferencesPresenter::PreferencesPresenter(Hooks hooks)
    : hooks_(std::move(hooks))
    // Declared for the device's other readers; the window shows it nowhere.
    , declared_({{.key = "units_index", .fallback = Value(std::int64_t{0})}})
    , boxes_(rows()) {}

SettingBoxes::Spec PreferencesPresenter::rows() {
    const auto codes = [this](const Value&) {
        if (hooks_.update_codes)
            hooks_.update_codes();
    };
    const auto bed = [this](const Value&) { bed_changed(); };
    const auto usb = [](const char* key, const char* label, double max) {
        return SettingRow{.key = key,
                          .fallback = Value(std::int64_t{-1}),
                          .kind = ControlKind::Integer,
                          .label = label,
                          .tooltip = max > 5 ? "-1 match anything. 0-255 match exactly that value."
                                             : "-1 match anything. 0-5 match exactly that value.",
                          .min = -1.0,
                          .max = max};
    };
    SettingBoxes::Spec boxes{
        {"Board Setup",
         {{.key = "board",
           .fallback = Value("M2"),
           .kind = ControlKind::Choice,
           .tooltip = "Select the board to use. This has affects the speedcodes used.",
           .choices = {BOARD_CHOICES.begin(), BOARD_CHOICES.end()}},
          check_row("flip_x", false, "Flip X",
                    "Flip the Right and Left commands sent to the controller"),
          check_row("home_right", false, "Homes Right",
                    "Indicates the device Home is on the right"),
          check_row("flip_y", false, "Flip Y",
                    "Flip the Top and Bottom commands sent to the controller"),
          check_row("home_bottom", false, "Homes Bottom",
                    "Indicates the device Home is on the bottom"),
          check_row("swap_xy", false, "Swap X and Y",
                    "Swaps the X and Y axis. This happens before the FlipX and FlipY.")}},
        {"USB Settings",
         {check_row("mock", false, "Mock USB Connection Mode",
                    "DEBUG. Without a laser connected continue to process things as if there was "
                    "one."),
          usb("usb_index", "Device Index:", 5), usb("usb_address", "Device Address:", 5),
          usb("usb_bus", "Device Bus:", 5), usb("usb_version", "Chip Version:", 255)}},
        {"Shift Home Position",
         {{.key = "home_adjust_x",
           .fallback = Value(std::int64_t{0}),
           .kind = ControlKind::Integer,
           .label = "X",
           .tooltip = "Translate Home X",
           .unit = "mil",
           .min = -50000,
           .max = 50000},
          {.key = "home_adjust_y",
           .fallback = Value(std::int64_t{0}),
           .kind = ControlKind::Integer,
           .label = "Y",
           .tooltip = "Translate Home Y",
           .unit = "mil",
           .min = -50000,
           .max = 50000}}},
        {"Bed Dimensions",
         {{.key = "bed_width",
           .fallback = Value(std::int64_t{280}),
           .kind = ControlKind::Integer,
           .label = "Width",
           .tooltip = "Width of the laser bed.",
           .unit = "mm",
           .min = 1,
           .max = 1000,
           .after = bed,
           .cut_decimals = true},
          {.key = "bed_height",
           .fallback = Value(std::int64_t{200}),
           .kind = ControlKind::Integer,
           .label = "Height",
           .tooltip = "Height of the laser bed.",
           .unit = "mm",
           .min = 1,
           .max = 1000,
           .after = bed,
           .cut_decimals = true}}},
        {"General Options",
         {check_row("autolock", true, "Automatically lock rail",
                    "Lock rail after operations are finished."),
          check_row("autohome", false, "Home after job complete",
                    "Home the machine after job is finished"),
          check_row("autobeep", false, "Beep after job complete",
                    "Beep after the job is finished.")}},
    };
    for (auto& row : boxes.front().second)
        if (row.key == "flip_x" || row.key == "flip_y" || row.key == "swap_xy")
            row.after = codes;
    return boxes;
}

std::int64_t PreferencesPresenter::whole(std::string_view key) {
    return boxes_.value(key).to_int().value_or(0);
}

void PreferencesPresenter::bed_changed() {
    if (hooks_.bed_size)
        hooks_.bed_size(whole("bed_width"), whole("bed_height"));
}

void PreferencesPresenter::set_current() {
    if (!hooks_.head)
        return;
    const auto [x, y] = hooks_.head();
    const HomeAdjust adjust = home_adjust_at(
        x, y, static_cast<double>(whole("bed_width")), static_cast<double>(whole("bed_height")),
        boxes_.value("home_right").truthy(), boxes_.value("home_bottom").truthy());
    boxes_.edit("home_adjust_x", Value(adjust.x));
    boxes_.edit("home_adjust_y", Value(adjust.y));
    boxes_.refill();
}

} // namespace vantrel::gui
