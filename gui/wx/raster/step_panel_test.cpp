/*
 * Tests the step panels one at a time on a bare frame, each bound to a copy of a built-in script's
 * step so the test can read back the fields the panel writes. `signals` counts the change
 * callbacks, which shows which user actions ask for a new picture and which do not. The user_*
 * handlers and the tone field's press, drag and release stand in for real mouse and keyboard
 * events.
 */
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/raster/step_panel.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace vantrel::gui {
namespace {

using planning::ScriptStep;

// Copies the named step out of the named built-in script; throws std::out_of_range when either is
// missing.
ScriptStep step_of(const std::string& script_name, const std::string& step_name) {
    for (const auto& [n, s] : planning::RasterScripts::built_in())
        if (n == script_name)
            for (const ScriptStep& step : s)
                if (step.name == step_name)
                    return step;
    throw std::out_of_range(step_name);
}

class StepPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "panels", wxDefaultPosition, wxSize(400, 600));
    }
    // Destroying the frame also destroys the panels made as its children.
    void TearDown() override { frame->Destroy(); }

    template <class Panel = StepPanel>
    Panel* bind(const std::string& name, ScriptStep& step, elements::ElementPtr image = {}) {
        auto* panel = make_step_panel(frame, name);
        panel->set_operation(
            step, [this] { ++signals; }, image);
        // Null when the panel made for that name is not of the requested class, which the
        // ASSERT_TRUE checks catch.
        return dynamic_cast<Panel*>(panel);
    }

    wxFrame* frame = nullptr;
    int signals = 0;
};

TEST_F(StepPanelTest, TheStepAndDpiDropDownsKeepInStep) {
    ScriptStep step = step_of("Xin", "resample");
    auto* panel = bind<ResamplePanel>("resample", step);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->step_choice()->GetSelection(), 1);
    EXPECT_EQ(panel->dpi_choice()->GetString(5), "167") << "the wizard rounds";
    EXPECT_EQ(panel->dpi_choice()->GetString(6), "143");
    // Entry 3 writes a step of 4 with "250" in the DPI drop-down; choosing it again is not a
    // change and sends no signal.
    panel->user_chose_step(3);
    EXPECT_EQ(step.field("step")->as_int(), 4);
    EXPECT_EQ(panel->dpi_choice()->GetStringSelection(), "250");
    EXPECT_EQ(signals, 1);
    panel->user_chose_step(3);
    EXPECT_EQ(signals, 1);
    // The entry is found by its text: "200" goes with step 5, and the step drop-down follows to
    // "5".
    panel->user_chose_dpi(panel->dpi_choice()->FindString("200"));
    EXPECT_EQ(step.field("step")->as_int(), 5);
    EXPECT_EQ(panel->step_choice()->GetStringSelection(), "5");
    EXPECT_EQ(signals, 2);
}

TEST_F(StepPanelTest, ResampleShowsThePicturesSizeInItsUnits) {
    ScriptStep step = step_of("Gold", "resample");
    // A 100 by 50 grey picture filled white gives the pixel text and a width of 100 in the first
    // units.
    image::Image grey(100, 50, image::Mode::grey);
    grey.writable_pixels().setTo(255);
    auto e = elements::Element::make(
        elements::ImagePayload{std::make_shared<const image::Image>(grey), std::nullopt});
    auto* panel = bind<ResamplePanel>("resample", step, e);
    EXPECT_EQ(panel->pixels_text()->GetValue(), "100 x 50 pixels");
    EXPECT_EQ(panel->width_text()->GetValue(), "100");
    // In units entry 2 the 100 by 50 picture shows as "0.1" by "0.05"; the units field is written,
    // but the signal count stays 0.
    panel->user_chose_units(2);
    EXPECT_EQ(panel->width_text()->GetValue(), "0.1");
    EXPECT_EQ(panel->height_text()->GetValue(), "0.05");
    EXPECT_EQ(step.field("units")->as_int(), 2);
    EXPECT_EQ(signals, 0) << "units ask for no new picture";
}

TEST_F(StepPanelTest, SlidersChecksAndResetsWriteTheStepAndSignal) {
    ScriptStep grey = step_of("Gold", "grayscale");
    auto* g = bind("grayscale", grey);
    EXPECT_EQ(g->slider(3)->GetValue(), 500);
    // Position 250 on slider 0 becomes red 0.5 in the step and "0.5" in the read-out, while
    // lightness keeps 1.0.
    g->user_moved_slider(0, 250);
    EXPECT_EQ(grey.field("red")->as_real(), 0.5);
    EXPECT_EQ(g->slider_text(0)->GetValue(), "0.5");
    EXPECT_EQ(grey.field("lightness")->as_real(), 1.0);
    // Unticking the enable box clears step.enable; that and the slider make two signals.
    g->user_ticked(0, false);
    EXPECT_FALSE(grey.enable);
    EXPECT_EQ(signals, 2);

    ScriptStep half = step_of("Newsy", "halftone");
    auto* h = bind("halftone", half);
    // A halftone panel keeps the plain table label; only basic panels add the step name.
    EXPECT_EQ(h->check(0)->GetLabel(), "Enable");
    EXPECT_TRUE(h->check(1)->GetValue()) << "Newsy's black dots";
    // Reset clears the black-dot box and puts slider 2 back to 2, with one signal.
    h->user_reset();
    EXPECT_FALSE(h->check(1)->GetValue());
    EXPECT_EQ(h->slider(2)->GetValue(), 2);
    EXPECT_EQ(signals, 3);

    ScriptStep output{"output", true, {}};
    auto* o = bind("output", output);
    // On the output panel check 1 is built disabled, and ticking check 0 sends no signal.
    EXPECT_FALSE(o->check(1)->IsEnabled());
    o->user_ticked(0, false);
    EXPECT_EQ(signals, 3) << "the output panel sends nothing";

    ScriptStep edge{"edge_enhance", false, {}};
    auto* b = bind("edge_enhance", edge);
    // A step name with no panel of its own falls back to the basic kind.
    EXPECT_EQ(b->kind(), PanelKind::basic);
    EXPECT_EQ(b->check(0)->GetLabel(), "Enable edge_enhance");
    EXPECT_FALSE(b->check(0)->GetValue());
}

TEST_F(StepPanelTest, TheToneCurveIsDrawnAndItsMiddlePointDragged) {
    ScriptStep tone = step_of("Stipo", "tone");
    auto* panel = bind<ToneCurvePanel>("tone", tone);
    ASSERT_TRUE(panel);
    frame->Show();
    frame->Layout();
    panel->field()->redraw();
    const wxImage before = panel->field()->picture().ConvertToImage();
    ASSERT_GE(before.GetWidth(), 256);
    // The curve passes through (100, 150): black at (100, 255 - 150).
    const auto table = ToneCurveEditor(tone).table();
    // The field's y grows downward, so a curve value v is drawn at row 255 - v; the pixel there is
    // dark and row 20 above it stays white.
    EXPECT_LT(before.GetRed(100, 255 - static_cast<int>(table[100])), 64);
    EXPECT_EQ(before.GetRed(100, 20), 255);
    // The press lands near the middle point, drawn at (100, 105). Dragging to (200, 55) moves that
    // point to x 200 and value 255 - 55 = 200, which the field checks confirm.
    panel->field()->press(110, 115);
    panel->field()->drag(200, 55);
    panel->field()->release();
    EXPECT_EQ(signals, 1);
    const auto& middle = tone.field("values")->as_list().items[1].as_list().items;
    EXPECT_EQ(middle[0].as_int(), 200);
    EXPECT_EQ(middle[1].as_int(), 200);
    // Reset puts the middle point's value back to 150 and signals once more.
    panel->user_reset();
    EXPECT_EQ(tone.field("values")->as_list().items[1].as_list().items[1].as_int(), 150);
    EXPECT_EQ(signals, 2);
}

} // namespace
} // namespace vantrel::gui
