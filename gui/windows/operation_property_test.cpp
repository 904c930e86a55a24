/*
 * Drives OperationProperty through a FakeView, which keeps the last value of each view call, and
 * through RecordingFormViews, which record what each row shows. The hooks count announcements and
 * collect forwarded raster directions. The tests cover opening an operation, taken and refused
 * text edits, the kind switch, the advanced half, check boxes, passes, the colour prompt,
 * rebinding to another operation and the preview cache.
 */
#include "gui/testing/scripted_prompts.h"
#include "gui/windows/operation_property.h"
#include "gui/windows/testing/recording_form_view.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

// Keeps only the most recent call's arguments, except redraws, which counts calls.
struct FakeView final : OperationPropertyView {
    void show_kind(int index) override { kind = index; }
    void show_kind_effects(const KindEffects& e) override { effects = e; }
    void show_colour(std::optional<geom::Color> c) override { colour = c; }
    void show_advanced(bool shown, FrameSize size) override {
        advanced = shown;
        // Only the width is kept, as it is what tells the advanced frame from the plain one.
        width = size.width;
    }
    void enable_acceleration(bool on) override { acceleration = on; }
    void enable_passes(bool on) override { passes = on; }
    void redraw_preview() override { ++redraws; }

    int kind = -1;
    KindEffects effects;
    std::optional<geom::Color> colour;
    bool advanced = false, acceleration = false, passes = false;
    int width = 0, redraws = 0;
};

struct OperationPropertyTest : ::testing::Test {
    // Gives each box its own recording view by index, so rows needs at least as many entries as
    // there are boxes.
    OperationPropertyTest() {
        for (std::size_t i = 0; i < window.boxes().size(); ++i)
            window.boxes().box(i).form.set_view(&rows[i]);
        // op starts as a Cut at 600 mm/s, so a test can see both once show() fills the rows.
        op->operation = "Cut";
        op->speed = 600.0;
    }
    testing::RecordingFormView& view_of(const char* key) {
        // Finds the recording view of the box holding the key by comparing form addresses, and
        // throws when no form matches.
        auto& form = window.boxes().find(key).form;
        for (std::size_t i = 0; i < window.boxes().size(); ++i)
            if (&window.boxes().box(i).form == &form)
                return rows[i];
        throw std::out_of_range(key);
    }
    std::size_t row(const char* key) { return window.boxes().find(key).row; }
    // .at throws when the row has shown nothing, which is how a test notices a value that was not
    // shown again.
    Value shown(const char* key) { return view_of(key).shown.at(row(key)); }

    FakeView view;
    testing::ScriptedPrompts prompts;
    std::array<testing::RecordingFormView, 10> rows;
    int changes = 0;
    std::vector<std::int64_t> directions;
    // Declared after view, prompts and the counters its hooks write into, so those are constructed
    // before it.
    OperationProperty window{
        view,
        prompts,
        {.changed = [this](const auto&) { ++changes; },
         .direction_chosen = [this](std::int64_t d) { directions.push_back(d); }}};
    elements::OperationPtr op = elements::LaserOperation::make();
};

TEST_F(OperationPropertyTest, OpeningFillsTheRowsAndAnnouncesOnlyTheKind) {
    op->advanced = true;
    window.show(op);
    // Only the kind written back by apply_kind announces; filling the rows does not.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(shown("speed"), Value(600.0));
    EXPECT_EQ(shown("overscan"), Value(std::int64_t{20}));
    // Index 1 is "Cut" in OPERATION_KINDS. 612 is the advanced frame's width, and Cut shows no
    // raster box.
    EXPECT_EQ(view.kind, 1);
    EXPECT_TRUE(view.advanced);
    EXPECT_EQ(view.width, 612);
    EXPECT_FALSE(view.effects.raster_box_shown);

    // A kind outside the list takes the one the choice shows.
    auto other = elements::LaserOperation::make();
    window.show(other);
    EXPECT_EQ(other->operation, "Cut");
    // Each show announces its kind once, so the second opening brings the count to 2.
    EXPECT_EQ(changes, 2);
}

TEST_F(OperationPropertyTest, FieldsTakeWhatTheProgramCanUseAndShowTheOldValueOtherwise) {
    window.show(op);
    changes = 0;
    struct Case {
        const char* key;
        const char* text;
        bool taken;
    };
    const Case cases[] = {
        {"speed", "12.5x", false},   {"speed", "0", false},          {"speed", "12.5", true},
        {"raster_step", "0", false}, {"raster_step", "12.5", false}, {"raster_step", "3", true},
        {"passes", "12.5", false},   {"overscan", "5%", true},       {"overscan", "5x", false},
        {"power", "500", true},
    };
    int taken = 0;
    for (const auto& c : cases) {
        // The row's shown value is cleared first, so any value found afterwards was shown by this
        // edit.
        view_of(c.key).shown.erase(row(c.key));
        // speed "0" is refused by its check, raster step by its whole-number and at-least-1 rules,
        // and passes "12.5" as not whole. Overscan takes "5%" but not "5x".
        EXPECT_EQ(window.boxes().edit_text(c.key, c.text), c.taken) << c.key << " " << c.text;
        taken += c.taken;
        if (!c.taken) {
            EXPECT_TRUE(view_of(c.key).shown.count(row(c.key))) << "old value shown: " << c.key;
        }
    }
    // One announcement per taken edit, and none for refused ones.
    EXPECT_EQ(changes, taken);
    EXPECT_EQ(op->speed, 12.5);
    EXPECT_EQ(op->raster_step, 3);
    EXPECT_EQ(op->passes, 1);
    EXPECT_EQ(op->overscan, elements::OverscanValue{std::string("5%")});
    EXPECT_EQ(shown("overscan"), Value("5%"));
    // Only the taken raster step redrew the preview; the two refused steps did not.
    EXPECT_EQ(view.redraws, 1);
}

TEST_F(OperationPropertyTest, KindSwitchKeepsTheRasterStep) {
    op->raster_step = 4;
    window.show(op);
    // Image shows "Pass Through" and disables the step field, but the stored step is untouched.
    window.kind_chosen(KIND_IMAGE);
    EXPECT_EQ(op->operation, "Image");
    EXPECT_TRUE(view.effects.raster_step_pass_through);
    EXPECT_FALSE(view.effects.raster_step_enabled);
    // Cleared so that the check below sees the value refill shows on returning to Raster.
    view_of("raster_step").shown.clear();
    window.kind_chosen(KIND_RASTER);
    EXPECT_EQ(op->operation, "Raster");
    EXPECT_TRUE(view.effects.raster_step_enabled);
    EXPECT_EQ(shown("raster_step"), Value(std::int64_t{4}));
    EXPECT_EQ(op->raster_step, 4);
    // One announcement from show plus one for each kind chosen.
    EXPECT_EQ(changes, 3);
}

TEST_F(OperationPropertyTest, AdvancedResizesWithoutAnEdit) {
    window.show(op);
    changes = 0;
    EXPECT_TRUE(window.boxes().edit("advanced", Value(true)));
    EXPECT_TRUE(view.advanced);
    // The frame is 612 wide with the advanced half and 350 without, and neither toggle announces.
    EXPECT_EQ(view.width, 612);
    window.boxes().edit("advanced", Value(false));
    EXPECT_EQ(view.width, 350);
    EXPECT_EQ(changes, 0);
}

TEST_F(OperationPropertyTest, ChecksEnableTheirFieldsAndTheDirectionReachesTheKernel) {
    window.show(op);
    window.boxes().edit("dratio_custom", Value(true));
    EXPECT_TRUE(view.effects.dratio_enabled);
    window.boxes().edit("acceleration_custom", Value(true));
    EXPECT_TRUE(view.acceleration);
    // Index 4 is "Crosshatch". It is written into the operation and also forwarded to the hook.
    window.boxes().edit_choice("raster_direction", 4);
    EXPECT_EQ(op->raster_direction, 4);
    EXPECT_EQ(directions, std::vector<std::int64_t>{4});
}

// The passes change the cut, so the window shows them and takes a new count like any field.
TEST_F(OperationPropertyTest, PassesAreShownAndEditedWithTheirCheck) {
    op->passes_custom = true;
    op->passes = 2;
    window.show(op);
    EXPECT_EQ(shown("passes_custom"), Value(true));
    EXPECT_EQ(shown("passes"), Value(std::int64_t{2}));
    EXPECT_TRUE(view.passes);
    EXPECT_FALSE(operation_row_shown_only("passes"));
    EXPECT_FALSE(operation_row_shown_only("passes_custom"));
    changes = 0;
    EXPECT_TRUE(window.boxes().edit_text("passes", "3"));
    // The passes row has min 1, so 0 is refused and the count stays 3.
    EXPECT_FALSE(window.boxes().edit_text("passes", "0")) << "at least one pass";
    EXPECT_EQ(op->passes, 3);
    EXPECT_TRUE(window.boxes().edit("passes_custom", Value(false)));
    EXPECT_FALSE(op->passes_custom);
    EXPECT_FALSE(view.passes);
    // The taken count and the check box announce; the refused "0" does not.
    EXPECT_EQ(changes, 2);
}

TEST_F(OperationPropertyTest, TheColourDialogAnnouncesEvenWhenCancelled) {
    op->color = geom::Color::from_rgb(0, 0, 255);
    window.show(op);
    changes = 0;
    // No answer is scripted, so the dialog is cancelled and the colour stays blue, yet the click
    // still announces.
    window.colour_clicked();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(op->color, geom::Color::from_rgb(0, 0, 255));
    // The prompt is asked with the current colour as decimal text: 0x0000ff is "255".
    EXPECT_EQ(prompts.asked().back().text, std::to_string(0x0000ff));

    prompts.colour_answer = 0xff0000;
    window.colour_clicked();
    // The answer 0xff0000 becomes both the operation's colour and the button's.
    EXPECT_EQ(op->color, geom::Color::from_rgb(255, 0, 0));
    EXPECT_EQ(view.colour, geom::Color::from_rgb(255, 0, 0));
    EXPECT_EQ(changes, 2);
}

TEST_F(OperationPropertyTest, RestoreRetargetsTheRows) {
    window.show(op);
    auto second = elements::LaserOperation::make();
    second->speed = 33.0;
    window.show(second);
    EXPECT_EQ(shown("speed"), Value(33.0));
    // The rows now write into second, and op keeps its 600.
    window.boxes().edit_text("speed", "40");
    EXPECT_EQ(second->speed, 40.0);
    EXPECT_EQ(op->speed, 600.0);
}

TEST_F(OperationPropertyTest, PreviewLinesAreKeptUntilTheStepChanges) {
    op->raster_step = 5;
    window.show(op);
    // Step 5 gives 20 / 5 = 4 lines, each with a tick, so 8 segments.
    EXPECT_EQ(window.preview(200, 240).size(), 8u);
    window.boxes().edit_text("raster_step", "25");
    // Step 25 gives 20 / 25 = 0 lines. The empty result shows the cache was dropped when the step
    // changed.
    EXPECT_TRUE(window.preview(200, 240).empty());
}

} // namespace
} // namespace vantrel::gui
