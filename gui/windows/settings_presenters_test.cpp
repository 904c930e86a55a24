/*
 * Drives the three presenters against Preferences objects that act as device and kernel.
 * FakeSettingsView records the SVG entry and the scale state, and RecordingFormView records the
 * values each form shows. The tests cover unit writes and signals, keeping the SVG field and
 * drop-down in step, the language hook, rotary scale checks, device values taking precedence over
 * row defaults, edit effects, and set_current.
 */
#include "gui/windows/settings_presenters.h"
#include "gui/windows/testing/recording_form_view.h"
#include "kernel/preferences.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

// A missing key reads as an empty Value, so comparisons against it stay valid.
Value attr(const Preferences& p, const char* key) {
    return p.get_attr(key).value_or(Value());
}

struct FakeSettingsView final : SettingsView, RotaryView {
    void select_svg_entry(int e) override { entry = e; }
    void enable_scales(bool on) override { scales = on; }
    // entry starts at -1 and scales at true, the opposite of the expected results, so a missing
    // call shows as a failure.
    int entry = -1;
    bool scales = true;
};

TEST(SettingsPresenter, UnitsGoToTheKernelWithOneSignal) {
    Preferences kernel;
    FakeSettingsView view;
    int signals = 0;
    SettingsPresenter window(view, {.units_changed = [&] { ++signals; }});
    // One Preferences serves as both the device and the kernel.
    window.bind(&kernel, &kernel);
    // Binding alone already holds "mm" and 10, the defaults of the hidden units rows.
    EXPECT_EQ(attr(kernel, "units_name"), Value("mm"));
    EXPECT_EQ(attr(kernel, "units_marks"), Value(std::int64_t{10}));

    // Index 2 is inch: convert 1000, marks 1, and a single signal.
    window.device_boxes().edit_choice("units_index", 2);
    EXPECT_EQ(attr(kernel, "units_convert"), Value(1000.0));
    EXPECT_EQ(attr(kernel, "units_name"), Value("inch"));
    EXPECT_EQ(attr(kernel, "units_marks"), Value(std::int64_t{1}));
    EXPECT_EQ(attr(kernel, "units_index"), Value(std::int64_t{2}));
    EXPECT_EQ(signals, 1);
    window.device_boxes().edit_choice("units_index", 0);
    // The millimetre factor is the rounded 39.37.
    EXPECT_EQ(attr(kernel, "units_convert"), Value(39.37));
    EXPECT_EQ(signals, 2);
}

TEST(SettingsPresenter, SvgFieldAndListFollowEachOther) {
    Preferences kernel, device;
    // The kernel holds 72 before binding, so binding selects entry 1 and the field shows 72.
    kernel.set_attr("svg_ppi", Value(72.0));
    FakeSettingsView view;
    testing::RecordingFormView field;
    SettingsPresenter window(view, {});
    window.kernel_form().set_view(&field);
    window.bind(&device, &kernel);
    EXPECT_EQ(view.entry, 1);
    EXPECT_EQ(field.shown.at(0), Value(72.0));

    EXPECT_TRUE(window.kernel_form().edit_text(0, "150"));
    EXPECT_EQ(attr(kernel, "svg_ppi"), Value(150.0));
    EXPECT_EQ(view.entry, SVG_PPI_CUSTOM);
    // -1 is refused by the positive check, and the kernel keeps 150.
    EXPECT_FALSE(window.kernel_form().edit_text(0, "-1"));
    EXPECT_EQ(attr(kernel, "svg_ppi"), Value(150.0));

    // "Custom" gives 96, which selects its own entry again.
    window.svg_entry_chosen(SVG_PPI_CUSTOM);
    EXPECT_EQ(attr(kernel, "svg_ppi"), Value(96.0));
    EXPECT_EQ(view.entry, 0);
    EXPECT_EQ(field.shown.at(0), Value(96.0));
    // The mouse rows live on the window's device.
    EXPECT_EQ(attr(device, "mouse_wheel_pan"), Value(false));
    EXPECT_FALSE(kernel.get_attr("mouse_wheel_pan"));
}

TEST(SettingsPresenter, LanguageGoesThroughTheApplication) {
    Preferences kernel;
    FakeSettingsView view;
    std::vector<int> asked;
    SettingsPresenter window(view, {.update_language = [&](int i) { asked.push_back(i); }});
    window.bind(&kernel, &kernel);
    window.device_boxes().edit_choice("language", 1);
    EXPECT_EQ(asked, std::vector<int>{1});
}

TEST(RotaryPresenter, ScalesFollowTheCheckAndRefuseZero) {
    Preferences device;
    FakeSettingsView view;
    RotaryPresenter window(view);
    window.bind(&device);
    // The rotary default is off, so binding disables the scales.
    EXPECT_FALSE(view.scales);
    auto& form = window.form();
    form.edit(*form.row_of("rotary"), Value(true));
    EXPECT_TRUE(view.scales);
    const auto x = *form.row_of("scale_x");
    EXPECT_TRUE(form.edit_text(x, "1.5"));
    // "1.5a" does not parse and "0" is refused by the scale check; neither replaces 1.5.
    EXPECT_FALSE(form.edit_text(x, "1.5a"));
    EXPECT_FALSE(form.edit_text(x, "0"));
    EXPECT_EQ(attr(device, "scale_x"), Value(1.5));
}

struct PreferencesTest : ::testing::Test {
    PreferencesTest() {
        // What the plotter declares before the window opens.
        device.setting(ValueType::Text, "board", Value("Halvorn"));
        device.setting(ValueType::Bool, "autobeep", Value(true));
        device.setting(ValueType::Int, "bed_width", Value(std::int64_t{310}));
        device.setting(ValueType::Int, "bed_height", Value(std::int64_t{210}));
        // Views are attached before bind so the values bind fills in are recorded.
        for (std::size_t i = 0; i < window.boxes().size(); ++i)
            window.boxes().box(i).form.set_view(&rows[i]);
        window.bind(&device);
    }
    Value shown(const char* key) {
        // Finds which box holds the key by comparing form addresses, then reads that box's
        // recorded row.
        auto found = window.boxes().find(key);
        for (std::size_t i = 0; i < window.boxes().size(); ++i)
            if (&window.boxes().box(i).form == &found.form)
                return rows[i].shown.at(found.row);
        return Value();
    }

    Preferences device;
    std::array<testing::RecordingFormView, 5> rows;
    int codes = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> beds;
    // The head sits 5000 scene units along x, at y 0.
    std::pair<double, double> head{5000, 0};
    PreferencesPresenter window{{.update_codes = [this] { ++codes; },
                                 .bed_size = [this](auto w, auto h) { beds.emplace_back(w, h); },
                                 .head = [this] { return head; }}};
};

TEST_F(PreferencesTest, TheDevicesValuesWinOverTheWindowsDefaults) {
    EXPECT_EQ(shown("board"), Value("Halvorn"));
    EXPECT_EQ(attr(device, "autobeep"), Value(true));
    // The device did not declare autolock, so binding stored the row's default, true. usb_version
    // -1 and units_index 0 are defaults stored the same way.
    EXPECT_EQ(attr(device, "autolock"), Value(true));
    EXPECT_EQ(attr(device, "usb_version"), Value(std::int64_t{-1}));
    EXPECT_EQ(attr(device, "units_index"), Value(std::int64_t{0}));
}

TEST_F(PreferencesTest, EditsRunTheirEffects) {
    window.boxes().edit("flip_x", Value(true));
    // home_right is not one of the axis rows, so only the flip_x edit counts toward codes.
    window.boxes().edit("home_right", Value(true));
    EXPECT_EQ(codes, 1);
    EXPECT_TRUE(window.boxes().edit_text("bed_width", "400"));
    EXPECT_EQ(beds, (std::vector<std::pair<std::int64_t, std::int64_t>>{{400, 210}}));
    // 0 is below the bed minimum of 1 and 6 is above the USB index maximum of 5; neither edit
    // reaches the bed hook.
    EXPECT_FALSE(window.boxes().edit_text("bed_width", "0"));
    EXPECT_FALSE(window.boxes().edit_text("usb_index", "6"));
    EXPECT_EQ(beds.size(), 1u);
}

TEST_F(PreferencesTest, SetCurrentMakesTheHeadTheHomeCorner) {
    window.boxes().edit("home_right", Value(true));
    window.set_current();
    // 5000 - 12204, where 12204 is 310 mm cut to whole scene units.
    EXPECT_EQ(attr(device, "home_adjust_x"), Value(std::int64_t{-7204}));
    EXPECT_EQ(attr(device, "home_adjust_y"), Value(std::int64_t{0}));
    EXPECT_EQ(shown("home_adjust_x"), Value(std::int64_t{-7204}));
}

TEST(PreferencesPresenter, EditsAreIgnoredWhileNotAttached) {
    int beds = 0;
    PreferencesPresenter window({.bed_size = [&](auto, auto) { ++beds; }});
    // With no device bound, the edit is refused and no hook runs.
    EXPECT_FALSE(window.boxes().edit_text("bed_width", "400"));
    EXPECT_EQ(beds, 0);
}

} // namespace
} // namespace vantrel::gui
