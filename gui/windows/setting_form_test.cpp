#include "gui/windows/setting_form.h"
#include "kernel/memory_store.h"
#include "kernel/preferences.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace vantrel::gui {
namespace {

struct RecordingView final : SettingFormView {
    std::map<std::size_t, Value> shown;
    int shows = 0;
    std::optional<bool> enabled;
    void show(std::size_t row, const Value& value) override {
        shown[row] = value;
        ++shows;
    }
    void set_enabled(bool on) override { enabled = on; }
};

std::vector<SettingRow> rows() {
    return {
        {.key = "autobeep", .fallback = Value(true), .kind = ControlKind::Check},
        {.key = "bed_width",
         .fallback = Value(std::int64_t{310}),
         .kind = ControlKind::Integer,
         .min = 1,
         .max = 4000},
        {.key = "angle", .fallback = Value(0.38), .kind = ControlKind::Real, .min = 0.1, .max = 10},
        {.key = "name", .fallback = Value(std::string("plotter")), .kind = ControlKind::Text},
        {.key = "type",
         .fallback = Value(std::string("HPGL")),
         .kind = ControlKind::Choice,
         .choices = {"HPGL", "DMPL"}},
        {.key = "jog",
         .fallback = Value(std::int64_t{0}),
         .kind = ControlKind::Choice,
         .choices = {"0", "1", "2"}},
        {.key = "units_index",
         .fallback = Value(std::int64_t{0}),
         .kind = ControlKind::Radio,
         .choices = {"mm", "cm"}},
        {.key = "mouse_wheel_pan", .fallback = Value(false), .kind = ControlKind::CheckList},
    };
}

struct SettingFormTest : ::testing::Test {
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    Preferences device{store, std::string("1")};
    RecordingView view;
    SettingForm form{rows()};
};

TEST_F(SettingFormTest, HeldAndStoredValuesWinOverTheDefaults) {
    device.set_attr("bed_width", Value(std::int64_t{500}));
    store->write_text("1/name", "cutter");
    form.set_view(&view);
    EXPECT_EQ(view.enabled, false);
    EXPECT_EQ(view.shown[1], Value(std::int64_t{310}));
    form.bind(&device);
    EXPECT_EQ(view.enabled, true);
    EXPECT_EQ(view.shown[0], Value(true));
    EXPECT_EQ(view.shown[1], Value(std::int64_t{500}));
    EXPECT_EQ(view.shown[3], Value(std::string("cutter")));
    EXPECT_EQ(device.get_attr("angle"), Value(0.38));
}

// One row per control kind: an accepted edit reaches the target; a refused one leaves it and
// shows the old value again.
TEST_F(SettingFormTest, EditsOfEveryKindAreTakenOrRefusedWithTheOldValueShown) {
    form.set_view(&view);
    form.bind(&device);
    struct Case {
        std::size_t row;
        std::string text;
        bool taken;
        Value after;
    };
    const Case cases[] = {
        {0, "false", true, Value(false)},
        {1, "400", true, Value(std::int64_t{400})},
        {1, "0", false, Value(std::int64_t{400})},
        {1, "12.5", false, Value(std::int64_t{400})},
        {1, "12x", false, Value(std::int64_t{400})},
        {2, "1.5", true, Value(1.5)},
        {2, "20", false, Value(1.5)},
        {2, "inf", false, Value(1.5)},
        {3, "knife", true, Value(std::string("knife"))},
        {4, "DMPL", true, Value(std::string("DMPL"))},
        {4, "GCODE", false, Value(std::string("DMPL"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(form.rows()[c.row].key + " <- " + c.text);
        int shows = view.shows;
        EXPECT_EQ(form.edit_text(c.row, c.text), c.taken);
        EXPECT_EQ(device.get_attr(form.rows()[c.row].key), c.after);
        EXPECT_EQ(view.shows, shows + (c.taken ? 0 : 1));
        EXPECT_EQ(view.shown[c.row], c.taken ? view.shown[c.row] : c.after);
    }
    EXPECT_TRUE(form.edit_choice(5, 2));
    EXPECT_EQ(device.get_attr("jog"), Value(std::int64_t{2}));
    EXPECT_FALSE(form.edit_choice(5, 3));
    // An index kept for a list is one of its entries, however it arrives.
    EXPECT_FALSE(form.edit(5, Value(std::int64_t{9})));
    EXPECT_TRUE(form.edit_choice(6, 1));
    EXPECT_FALSE(form.edit_choice(6, 2));
    EXPECT_FALSE(form.edit(6, Value(std::int64_t{-1})));
    EXPECT_EQ(device.get_attr("jog"), Value(std::int64_t{2}));
    EXPECT_EQ(device.get_attr("units_index"), Value(std::int64_t{1}));
    EXPECT_EQ(view.shown[6], Value(std::int64_t{1}));
    EXPECT_TRUE(form.edit(7, Value(true)));
    EXPECT_EQ(device.get_attr("mouse_wheel_pan"), Value(true));
    EXPECT_TRUE(form.edit(0, Value(true)));
    EXPECT_EQ(device.get_attr("autobeep"), Value(true));
}

TEST_F(SettingFormTest, AfterHookRunsOnTakenEditsAndUnboundEditsAreIgnored) {
    std::vector<Value> after;
    auto table = rows();
    table[1].after = [&](const Value& v) { after.push_back(v); };
    SettingForm hooked(table);
    hooked.set_view(&view);
    EXPECT_FALSE(hooked.edit_text(1, "400"));
    hooked.bind(&device);
    EXPECT_TRUE(hooked.edit_text(1, "400"));
    EXPECT_FALSE(hooked.edit_text(1, "-3"));
    EXPECT_EQ(after, (std::vector<Value>{Value(std::int64_t{400})}));
    EXPECT_EQ(hooked.row_of("type"), 4u);
    EXPECT_FALSE(hooked.row_of("nothing"));
}

} // namespace
} // namespace vantrel::gui
