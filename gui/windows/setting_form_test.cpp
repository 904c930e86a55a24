/*
 * Tests SettingForm against a Preferences device backed by a MemoryStore, with a view that records
 * what the form shows. The tests cover where initial values come from, edits of every control
 * kind, the notes given for typed numbers, and the after hook.
 */
#include "gui/windows/row_checks.h"
#include "gui/windows/setting_form.h"
#include "kernel/memory_store.h"
#include "kernel/preferences.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace vantrel::gui {
namespace {

// Keeps the last value and note per row, the number of show calls and the last enabled state. This
// lets tests tell a re-shown value from an untouched one.
struct RecordingView final : SettingFormView {
    std::map<std::size_t, Value> shown;
    int shows = 0;
    std::optional<bool> enabled;
    void show(std::size_t row, const Value& value) override {
        shown[row] = value;
        ++shows;
    }
    void set_enabled(bool on) override { enabled = on; }
    std::map<std::size_t, std::string> notes;
    void explain(std::size_t row, const std::string& note) override { notes[row] = note; }
};

// Row indices used below: 0 autobeep, 1 bed_width, 2 angle, 3 name, 4 type (text choice), 5 jog
// (index choice), 6 units_index (radio), 7 mouse_wheel_pan (check list).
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
    // The device reads stored values under keys prefixed "1/", as the first test's "1/name" shows.
    Preferences device{store, std::string("1")};
    RecordingView view;
    SettingForm form{rows()};
};

TEST_F(SettingFormTest, HeldAndStoredValuesWinOverTheDefaults) {
    device.set_attr("bed_width", Value(std::int64_t{500}));
    store->write_text("1/name", "cutter");
    form.set_view(&view);
    // Before a target is bound, the view is disabled and shows the row defaults.
    EXPECT_EQ(view.enabled, false);
    EXPECT_EQ(view.shown[1], Value(std::int64_t{310}));
    form.bind(&device);
    EXPECT_EQ(view.enabled, true);
    EXPECT_EQ(view.shown[0], Value(true));
    EXPECT_EQ(view.shown[1], Value(std::int64_t{500}));
    EXPECT_EQ(view.shown[3], Value(std::string("cutter")));
    // bind declared angle on the device with its default, so the device now holds 0.38.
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
    // Row 1 refuses "0" by its min of 1, "12.5" as not whole, and "12x" as a word. Row 2 refuses
    // "20" above its max of 10 and "inf". Row 4 refuses "GCODE" as not offered.
    for (const auto& c : cases) {
        SCOPED_TRACE(form.rows()[c.row].key + " <- " + c.text);
        int shows = view.shows;
        EXPECT_EQ(form.edit_text(c.row, c.text), c.taken);
        EXPECT_EQ(device.get_attr(form.rows()[c.row].key), c.after);
        // A refused edit shows exactly once; a taken one is not shown again, since the field
        // already holds it.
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
    // The refused index edits left jog at 2.
    EXPECT_EQ(device.get_attr("jog"), Value(std::int64_t{2}));
    EXPECT_EQ(device.get_attr("units_index"), Value(std::int64_t{1}));
    EXPECT_EQ(view.shown[6], Value(std::int64_t{1}));
    // A CheckList row takes a bool like a Check row.
    EXPECT_TRUE(form.edit(7, Value(true)));
    EXPECT_EQ(device.get_attr("mouse_wheel_pan"), Value(true));
    EXPECT_TRUE(form.edit(0, Value(true)));
    EXPECT_EQ(device.get_attr("autobeep"), Value(true));
}

// The number fields' rule in a form: what a user types into a bed row of millimetres, a row of
// other whole numbers and a row with a rule of its own either is stored, cut to its whole part,
// or leaves the old value, shown again with the reason beside it; never the row's minimum.
TEST_F(SettingFormTest, TypedNumbersAreStoredCutOrRefusedWithTheReason) {
    // bed_height cuts decimals, buffer_max refuses them, and speed has no min, so zero is refused
    // only by speed_check.
    SettingForm typed({{.key = "bed_height",
                        .fallback = Value(std::int64_t{210}),
                        .kind = ControlKind::Integer,
                        .min = 1,
                        .max = 4000,
                        .cut_decimals = true},
                       {.key = "buffer_max",
                        .fallback = Value(std::int64_t{1500}),
                        .kind = ControlKind::Integer,
                        .min = 1,
                        .max = 100000},
                       {.key = "speed",
                        .fallback = Value(20.0),
                        .kind = ControlKind::Real,
                        .max = 10000,
                        .check = speed_check}});
    typed.set_view(&view);
    typed.bind(&device);
    struct Case {
        std::size_t row;
        std::string text;
        Value stored;
        std::string note;
    };
    const Value height(std::int64_t{210});
    const Value buffer(std::int64_t{1500});
    // "1e9" reaches the bounds after speed_check takes it, so the note names the max. "0" passes
    // the bounds, and its refusal by speed_check is reported as "not taken here".
    const Case cases[] = {
        {0, "", height, "The field was empty: it keeps its value."},
        {0, "abc", height, "\"abc\" is not a number: the field keeps its value."},
        {0, "-5", height, "-5 is not from 1 to 4000: the field keeps its value."},
        {0, "99999999999999999999", height,
         "99999999999999999999 is not from 1 to 4000: the field keeps its value."},
        {0, "310.7", Value(std::int64_t{310}),
         "310.7 is taken as 310: this field holds whole numbers."},
        {0, "400", Value(std::int64_t{400}), ""},
        {1, "  ", buffer, "The field was empty: it keeps its value."},
        {1, "-5", buffer, "-5 is not from 1 to 100000: the field keeps its value."},
        {1, "12.5", buffer, "12.5 is not a whole number: the field keeps its value."},
        {1, "900", Value(std::int64_t{900}), ""},
        {2, "", Value(20.0), "The field was empty: it keeps its value."},
        {2, "0", Value(20.0), "0 is not taken here: the field keeps its value."},
        {2, "fast", Value(20.0), "\"fast\" is not a number: the field keeps its value."},
        {2, "1e9", Value(20.0), "1e9 is above 10000: the field keeps its value."},
        {2, "33", Value(33.0), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(typed.rows()[c.row].key + " <- '" + c.text + "'");
        // Clears the last note so a note left by an earlier case cannot satisfy this one.
        view.notes.erase(c.row);
        // Taken means no note, except "310.7", which is taken as 310 with a note.
        EXPECT_EQ(typed.edit_text(c.row, c.text), c.note.empty() || c.text == "310.7");
        EXPECT_EQ(device.get_attr(typed.rows()[c.row].key), c.stored);
        // A text taken as typed stays as it stands in the field; any other is shown anew.
        if (!c.note.empty()) {
            EXPECT_EQ(view.shown[c.row], c.stored);
        }
        EXPECT_EQ(view.notes[c.row], c.note);
    }
}

TEST_F(SettingFormTest, AfterHookRunsOnTakenEditsAndUnboundEditsAreIgnored) {
    std::vector<Value> after;
    auto table = rows();
    table[1].after = [&](const Value& v) { after.push_back(v); };
    SettingForm hooked(table);
    hooked.set_view(&view);
    // Before binding, the edit is refused and the hook does not run.
    EXPECT_FALSE(hooked.edit_text(1, "400"));
    hooked.bind(&device);
    EXPECT_TRUE(hooked.edit_text(1, "400"));
    EXPECT_FALSE(hooked.edit_text(1, "-3"));
    // Only the taken "400" reached the hook; the refused "-3" did not.
    EXPECT_EQ(after, (std::vector<Value>{Value(std::int64_t{400})}));
    EXPECT_EQ(hooked.row_of("type"), 4u);
    EXPECT_FALSE(hooked.row_of("nothing"));
}

} // namespace
} // namespace vantrel::gui
