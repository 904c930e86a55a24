/*
 * Checks the step panels and the tone curve editor against the built-in raster scripts. It covers
 * which panel each step name gets, where slider defaults stand in their ranges, and how a StepForm
 * bound to a copied step writes fields, rewrites grouped sliders, resets and signals as its table
 * says. A Recorder counts the form's change signals, and BoundStep drives the form by row key as
 * its controls would. The tone curve tests press and drag in field coordinates (y = 255 - grey)
 * and read back the step's "values" and the table made from them.
 */
#include "gui/raster/step_panels.h"
#include "gui/raster/tone_curve_editor.h"
#include "gui/windows/slider_row.h"
#include "kernel/base/textform.h"
#include "planning/tone_curves.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

using planning::ScriptStep;

// An unknown script name throws std::out_of_range, so a test fails at once instead of reading an
// empty script.
const planning::RasterScript& script(const std::string& name) {
    for (const auto& [n, s] : planning::RasterScripts::built_in())
        if (n == name)
            return s;
    throw std::out_of_range(name);
}

// Returns a copy of the named step, so a test may change its fields without touching the built-in
// script.
ScriptStep step_of(const std::string& script_name, const std::string& step_name) {
    for (const ScriptStep& s : script(script_name))
        if (s.name == step_name)
            return s;
    throw std::out_of_range(step_name);
}

TEST(StepPanels, EachStepOfEveryScriptHasItsPanel) {
    const std::vector<std::pair<std::string, PanelKind>> cases = {
        {"crop", PanelKind::crop},           {"resample", PanelKind::resample},
        {"grayscale", PanelKind::grayscale}, {"tone", PanelKind::tone},
        {"gamma", PanelKind::gamma},         {"unsharp_mask", PanelKind::sharpen},
        {"dither", PanelKind::dither},       {"output", PanelKind::output},
        {"contrast", PanelKind::contrast},   {"halftone", PanelKind::halftone},
        {"edge_enhance", PanelKind::basic},  {"auto_contrast", PanelKind::basic}};
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(panel_kind(name), kind) << name;
        // Every table, the basic one included, must lead with the step's own flag.
        EXPECT_EQ(panel_table(kind).rows.front().key, "enable") << name;
    }
    // Every slider's default stands within its range, where the slider can show it.
    for (const auto& [name, kind] : cases)
        for (const SettingRow& row : panel_table(kind).rows)
            if (row.kind == ControlKind::ReadOutSlider) {
                // The default is held in field units; times the row's scale it is in slider units.
                // For example, a factor of 3.5 at a scale of 100 stands at 350, which must lie
                // within the slider's range.
                const double position = *row.fallback.to_real() * row.slider_scale;
                EXPECT_TRUE(slider_low(row) <= position && position <= slider_high(row)) << row.key;
            }
}

struct Recorder {
    // Counts calls of the change callback; fn captures this, so the Recorder must outlive every
    // form given its function.
    int signals = 0;
    std::function<void()> fn() {
        return [this] { ++signals; };
    }
};

// A panel's form bound to a step, read and edited by the rows' keys as its controls would.
class BoundStep {
public:
    BoundStep(PanelKind kind, ScriptStep& step, Recorder& recorder)
        : form_(panel_table(kind), recorder.fn()) {
        form_.bind(&step);
    }
    StepForm& form() { return form_; }
    // A key missing from the table makes index() throw, as row_of gives no value to take.
    const SettingRow& row(std::string_view key) { return form_.table().rows.at(index(key)); }
    int position(std::string_view key) {
        // Read from the form's value for the row, so it shows where the bound form placed the
        // slider, not the raw field.
        return slider_position(row(key), form_.form().value(index(key)));
    }
    std::string text(std::string_view key) { return str_of(form_.form().value(index(key))); }
    bool ticked(std::string_view key) { return form_.form().value(index(key)).truthy(); }
    bool move(std::string_view key, int position) {
        // Turns a slider position back into a field value through the row's scale, as a drag
        // would; true when the form takes the edit.
        return form_.form().edit(index(key), slider_value(row(key), position));
    }
    bool tick(std::string_view key, bool ticked) {
        return form_.form().edit(index(key), Value(ticked));
    }

private:
    std::size_t index(std::string_view key) { return form_.form().row_of(key).value(); }
    StepForm form_;
};

TEST(StepPanels, TheGrayscaleSlidersAreWrittenTogether) {
    ScriptStep step = step_of("Gold", "grayscale");
    // Not a multiple of 1/500: 0.3337 * 500 = 166.85 stands at 166, so a rewrite from the slider
    // shows as 0.332.
    step.fields.set("green", Value(0.3337));
    Recorder r;
    BoundStep panel(PanelKind::grayscale, step, r);
    // Bound: each slider at its field times 500, whole part.
    EXPECT_EQ(panel.position("red"), 500);
    EXPECT_EQ(panel.text("red"), "1.0");
    EXPECT_EQ(panel.position("green"), 166);
    // Red takes 250 / 500 = 0.5, and because this table writes all sliders, green, blue and
    // lightness are written from their positions too, all with one signal.
    EXPECT_TRUE(panel.move("red", 250));
    EXPECT_EQ(step.field("red")->as_real(), 0.5);
    EXPECT_EQ(step.field("green")->as_real(), 166 / 500.0) << "rewritten from its slider";
    EXPECT_EQ(step.field("blue")->as_real(), 1.0);
    EXPECT_EQ(step.field("lightness")->as_real(), 1.0);
    EXPECT_EQ(panel.text("red"), "0.5");
    EXPECT_EQ(r.signals, 1);
    // A weight written from its slider stays where the slider stands, however its product
    // with the scale rounds.
    for (int position = -1000; position <= 1000; position += 7) {
        ASSERT_TRUE(panel.move("green", position));
        ASSERT_TRUE(panel.move("red", 250));
        ASSERT_EQ(step.field("green")->as_real(), position / 500.0) << position;
    }
    EXPECT_TRUE(panel.tick("invert", true));
    EXPECT_TRUE(step.field("invert")->as_bool());
    // The first red move and the tick give one signal each; the loop adds two per pass, and -1000
    // up to 995 in steps of 7 is 286 passes.
    EXPECT_EQ(r.signals, 2 + 2 * 286);
}

TEST(StepPanels, GammaShowsItsFactorAndResetsTo3Point5) {
    ScriptStep step = step_of("Stipo", "gamma");
    step.fields.set("factor", Value(1.237));
    Recorder r;
    BoundStep panel(PanelKind::gamma, step, r);
    // 1.237 at a scale of 100 is 123.7, so the slider stands at 123 while the read-out keeps the
    // field as held.
    EXPECT_EQ(panel.position("factor"), 123);
    EXPECT_EQ(panel.text("factor"), "1.237");
    EXPECT_TRUE(panel.move("factor", 250));
    EXPECT_EQ(step.field("factor")->as_real(), 2.5);
    // Reset writes the table's factor of 3.5 and shows the rows again; with the move before it
    // that makes two signals.
    panel.form().reset();
    EXPECT_EQ(panel.position("factor"), 350);
    EXPECT_EQ(panel.text("factor"), "3.5");
    EXPECT_EQ(r.signals, 2);
}

TEST(StepPanels, HalftoneResetWritesItsFiveFieldsWithOneSignal) {
    ScriptStep step = step_of("Newsy", "halftone");
    // Cleared first to show that reset leaves the flag alone: "enable" is not among the fields it
    // writes.
    step.enable = false;
    Recorder r;
    BoundStep panel(PanelKind::halftone, step, r);
    panel.form().reset();
    EXPECT_FALSE(step.field("black")->as_bool());
    EXPECT_EQ(step.field("sample")->as_int(), 10);
    EXPECT_TRUE(step.field("angle")->is_real());
    EXPECT_EQ(step.field("angle")->as_real(), 22.0);
    EXPECT_EQ(panel.text("angle"), "22.0") << "the read-out shows the field as it is held";
    EXPECT_EQ(step.field("oversample")->as_int(), 2);
    EXPECT_EQ(step.field("scale")->as_int(), 2);
    EXPECT_FALSE(panel.ticked("enable")) << "the enable box shows the step's flag again";
    EXPECT_EQ(r.signals, 1);
    // Whole-number sliders write whole numbers.
    EXPECT_TRUE(panel.move("sample", 0));
    EXPECT_TRUE(step.field("sample")->is_int());
    EXPECT_EQ(step.field("sample")->as_int(), 0);
}

TEST(StepPanels, TheOutputPanelAsksForNoPictureAndAMissingFieldTakesItsInitial) {
    // A step with no fields: each row shows its own fallback.
    ScriptStep step{"output", true, {}};
    Recorder r;
    BoundStep panel(PanelKind::output, step, r);
    EXPECT_TRUE(panel.ticked("replace")) << "no replace field: the box stays ticked";
    EXPECT_TRUE(panel.tick("enable", false));
    EXPECT_FALSE(step.enable);
    // The output table is silent, so even an accepted edit gives no signal.
    EXPECT_EQ(r.signals, 0);
    ScriptStep sharpen{"unsharp_mask", true, {}};
    BoundStep sharp(PanelKind::sharpen, sharpen, r);
    // With no fields, percent and radius show their rows' fallbacks: the slider at 500, the
    // read-out "20".
    EXPECT_EQ(sharp.position("percent"), 500);
    EXPECT_EQ(sharp.text("radius"), "20");
    // No pattern given, so the default "Enable %s" takes the step's name.
    EXPECT_EQ(basic_enable_label(ScriptStep{"edge_enhance", true, {}}), "Enable edge_enhance");
}

TEST(ToneCurve, DraggingTheMiddlePointPastTheLastLeavesThePointsUnsorted) {
    ScriptStep step = step_of("Stipo", "tone");
    ToneCurveEditor editor(step);
    // The press at (110, 255 - 140) is nearest the middle point (100, 150).
    EXPECT_FALSE(editor.press(110, 115));
    ASSERT_EQ(editor.dragged(), 1u);
    // y 55 is grey 200; the point goes to (300, 200), past the last point's x and past 255, with
    // no clamp.
    EXPECT_TRUE(editor.drag(300, 55));
    editor.release();
    EXPECT_FALSE(editor.drag(10, 10)) << "released: nothing is dragged";
    const auto& items = step.field("values")->as_list().items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].as_list().items[0].as_int(), 300);
    EXPECT_EQ(items[1].as_list().items[1].as_int(), 200);
    EXPECT_EQ(items[2].as_list().items[0].as_int(), 255) << "not re-sorted";
    // The spline of the points in their stored order, the second's x beyond the third's.
    const auto table = planning::spline({{0, 0}, {300, 200}, {255, 255}});
    EXPECT_EQ(editor.table(), table);
    const auto curve = editor.curve();
    // A 256-entry table gives 255 segments, each drawn with y = 255 - grey.
    ASSERT_EQ(curve.size(), 255u);
    EXPECT_EQ(curve[10].y0, 255.0 - table[10]);
    EXPECT_EQ(curve[10].y1, 255.0 - table[11]);
}

TEST(ToneCurve, NearestPointTakesTheFirstOfEqualsAndTuplesStayTuples) {
    ScriptStep step = step_of("Gravy", "tone"); // a line through tuples
    const std::vector<Value> before = step.field("values")->as_list().items;
    const auto coordinate = [&](std::size_t point, std::size_t axis) {
        return static_cast<int>(before.at(point).as_list().items.at(axis).as_int());
    };
    ToneCurveEditor editor(step);
    const std::vector<long> table_before = editor.table();
    // Pressed exactly on point 0, at distance zero, so that point is taken.
    editor.press(coordinate(0, 0), 255 - coordinate(0, 1));
    EXPECT_EQ(editor.dragged(), 0u);
    ASSERT_LT(5, coordinate(1, 0)) << "the point moves within its own piece";
    // y 215 is grey 40.
    EXPECT_TRUE(editor.drag(5, 255 - 40));
    const auto& after = step.field("values")->as_list().items;
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(after[0].as_list().is_tuple);
    EXPECT_EQ(after[0].as_list().items[0].as_int(), 5);
    EXPECT_EQ(after[0].as_list().items[1].as_int(), 40);
    for (std::size_t i = 1; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << "point " << i << " stays";
    // The table follows the moved point: nothing below it, its grey at it, and the line from
    // the next point on as it was.
    const std::vector<long> table = editor.table();
    ASSERT_EQ(table.size(), table_before.size());
    for (std::size_t x = 0; x < 5; ++x)
        EXPECT_EQ(table[x], 0) << x;
    EXPECT_EQ(table[5], 40);
    for (auto x = static_cast<std::size_t>(coordinate(1, 0)); x < table.size(); ++x)
        EXPECT_EQ(table[x], table_before[x]) << x;
    // Equal distances: the first point wins.
    ScriptStep twin{"tone", true, {}};
    twin.fields.set("type", Value("spline"));
    twin.fields.set("values", Value::list({Value::list({Value(10), Value(10)}),
                                           Value::list({Value(30), Value(10)})}));
    ToneCurveEditor t(twin);
    // (20, 245) is grey 10; both points lie 10 away, and the strict comparison in press keeps the
    // first.
    t.press(20, 245);
    EXPECT_EQ(t.dragged(), 0u);
}

TEST(ToneCurve, PointTypeSetsTheEntryAtXAndIgnoresEntriesThatAreNotThere) {
    ScriptStep step{"tone", true, {}};
    step.fields.set("type", Value("point"));
    std::vector<Value> entries(4, Value::list({}));
    step.fields.set("values", Value::list(entries));
    ToneCurveEditor editor(step);
    // For the point type, x picks the entry itself: entry 2 becomes (2, 200) with no nearness
    // search.
    EXPECT_TRUE(editor.press(2, 55));
    EXPECT_EQ(step.field("values")->as_list().items[2].as_list().items[1].as_int(), 200);
    EXPECT_FALSE(editor.press(9, 55)) << "no entry 9";
    EXPECT_FALSE(editor.drag(300, 0)) << "past 255";
    EXPECT_FALSE(editor.drag(-1, 0));
    // y 0 is grey 255, so entry 3 becomes (3, 255).
    EXPECT_TRUE(editor.drag(3, 0));
    // Entries 0 and 1 are still empty lists and skipped, so the straight pieces run through (2,
    // 200) and (3, 255) only.
    EXPECT_EQ(editor.table().size(), 256u) << "empty entries are left out";
}

} // namespace
} // namespace vantrel::gui
