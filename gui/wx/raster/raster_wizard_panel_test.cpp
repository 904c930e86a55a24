#include "gui/wx/raster/raster_wizard_panel.h"
#include "gui/wx/raster/testing/photo_fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace vantrel::gui {
namespace {

// The wizard's contents in a plain frame, on device 1 of the GUI fixture, preparing the
// committed photograph. Signals are left out: the test calls what they would call.
class RasterWizardPanelTest : public testing::PhotoFixture {
protected:
    void SetUp() override {
        PhotoFixture::SetUp();
        frame =
            new wxFrame(nullptr, wxID_ANY, "Raster Wizard", wxDefaultPosition, wxSize(605, 636));
        panel = new RasterWizardPanel(
            frame, *device, [this] { ++asked; }, [this] { ++ready; });
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        testing::pump_until([this] { return panel->preview()->GetClientSize().y > 100; });
    }
    void TearDown() override {
        panel->detach();
        testing::pump_until([this] { return !panel->runner().running(); });
        frame->Destroy();
        testing::pump_for(std::chrono::milliseconds(20));
        PhotoFixture::TearDown();
    }

    // Waits for the pass that a change asked for and shows its picture.
    void finish_pass() {
        ASSERT_TRUE(testing::pump_until([this] { return !panel->runner().running(); },
                                        std::chrono::seconds(20)));
        panel->show_picture();
    }

    void screenshot(const std::string& name) {
        std::filesystem::create_directories(VANTREL_SCREENS_DIR);
        testing::pump_for(std::chrono::milliseconds(50));
        wxClientDC dc(frame);
        const wxSize size = frame->GetClientSize();
        wxBitmap shot(size);
        wxMemoryDC mem(shot);
        mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
        mem.SelectObject(wxNullBitmap);
        shot.SaveFile(std::string(VANTREL_SCREENS_DIR) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
    }

    wxFrame* frame = nullptr;
    RasterWizardPanel* panel = nullptr;
    std::atomic<int> asked{0}, ready{0};
};

TEST_F(RasterWizardPanelTest, EachScriptShowsItsPictureOfThePhotograph) {
    for (const std::string name : {"Gold", "Stipo", "Gravy", "Xin", "Newsy", "Simple"}) {
        panel->load_script(name);
        panel->emphasis_changed(*store);
        finish_pass();
        EXPECT_EQ(panel->step_list()->GetCount(), panel->rules().steps().size()) << name;
        ASSERT_TRUE(panel->step_panel()) << name;
        EXPECT_EQ(panel->step_panel()->kind(), PanelKind::dither) << "the last step's panel";
        const auto out = panel->runner().output();
        ASSERT_TRUE(out.picture) << name;
        EXPECT_EQ(out.picture->mode(), image::Mode::one_bit) << name;
        // The preview shows black and white pixels of the fitted picture.
        const wxImage shown = panel->preview()->picture().ConvertToImage();
        const geom::Point centre = panel->preview()->view().TransformPoint(
            {out.picture->width() / 2.0, out.picture->height() / 2.0});
        EXPECT_NEAR(centre.x, shown.GetWidth() / 2.0, shown.GetWidth() / 4.0) << name;
        screenshot("raster_wizard_" + name);
    }
}

TEST_F(RasterWizardPanelTest, AStepChangeRedrawsThePreviewAndApplyTakesThePicture) {
    panel->load_script("Simple");
    panel->emphasis_changed(*store);
    finish_pass();
    const wxImage before = panel->preview()->picture().ConvertToImage();
    panel->select_step(0);
    auto* resample = dynamic_cast<ResamplePanel*>(panel->step_panel());
    ASSERT_TRUE(resample);
    resample->user_chose_step(0);
    EXPECT_EQ(asked, 1) << "the panel asks for a new picture";
    panel->picture_wanted();
    finish_pass();
    const wxImage after = panel->preview()->picture().ConvertToImage();
    EXPECT_NE(
        std::memcmp(before.GetData(), after.GetData(), before.GetWidth() * before.GetHeight() * 3),
        0);
    EXPECT_EQ(panel->runner().output().step, 1);

    const auto expected = planning::RasterScripts::wizard_image(*photo, panel->rules().steps());
    const auto old_picture = photo->image()->image;
    ASSERT_TRUE(panel->apply(*store).applied);
    EXPECT_TRUE(photo->image()->image->same_pixels(expected.picture));
    EXPECT_EQ(*photo->values.find("lock"), "True");
    EXPECT_EQ(*photo->values.find("raster_step"), "1");
    EXPECT_EQ(old_picture->mode(), image::Mode::rgb) << "the old picture is left as it was";
    EXPECT_EQ(panel->script_menu(),
              (std::vector<std::string>{"Gold", "Stipo", "Gravy", "Xin", "Newsy", "Simple"}));
    EXPECT_LT(panel->longest_busy(), std::chrono::milliseconds(200));
}

// Every step panel of every script, bound to its step of the committed photograph: a picture
// of each under build/screens/, to be looked at and compared whenever the panels change.
TEST_F(RasterWizardPanelTest, EveryStepPanelIsPictured) {
    panel->emphasis_changed(*store);
    for (const std::string& name : panel->script_menu()) {
        panel->load_script(name);
        finish_pass();
        for (unsigned step = 0; step < panel->step_list()->GetCount(); ++step) {
            panel->select_step(static_cast<int>(step));
            ASSERT_TRUE(panel->step_panel()) << name << ", step " << step;
            frame->Layout();
            // The toolkit's state changes fade in: the picture waits for them to end.
            testing::pump_for(std::chrono::milliseconds(300));
            screenshot(fmt::format("raster_wizard_{}_step_{}_{}", name, step,
                                   panel->rules().steps()[step].name));
        }
    }
}

// The tone curve's field is as tall as the room under the preview: its group box ends inside
// the window, and showing it leaves the preview's size as it was.
TEST_F(RasterWizardPanelTest, TheTonePanelFitsUnderThePreview) {
    panel->load_script("Stipo");
    panel->emphasis_changed(*store);
    finish_pass();
    const wxSize preview_before = panel->preview()->GetSize();
    panel->select_step(2);
    ASSERT_EQ(panel->step_panel()->kind(), PanelKind::tone);
    frame->Layout();
    testing::pump_for(std::chrono::milliseconds(50));
    EXPECT_EQ(panel->preview()->GetSize(), preview_before) << "the layout was pushed";
    // The panel is given the room there is; what it needs must fit in it.
    const wxSize needs = panel->step_panel()->GetBestSize(), has = panel->step_panel()->GetSize();
    EXPECT_LE(needs.y, has.y) << "the group box is cut at the bottom";
    EXPECT_LE(needs.x, has.x);
    const wxRect tone = panel->step_panel()->GetScreenRect();
    const wxRect window(frame->ClientToScreen(wxPoint(0, 0)), frame->GetClientSize());
    EXPECT_LE(tone.GetBottom(), window.GetBottom());
    screenshot("raster_wizard_tone_panel");
}

// The photograph placed large enough for a quick pass (some 2600 full-size pixels wide at
// raster step 2): the preview is fitted to the whole picture, shows the quick picture, and
// zoomed in until a full-size pixel covers a window pixel it shows the full picture's own
// black and white pixels.
TEST_F(RasterWizardPanelTest, APicturePrintedLargeIsFittedWholeAndZoomsToItsOwnPixels) {
    {
        const auto lock = elements::lock_model();
        photo->matrix = geom::Matrix::scaling(10, 10);
    }
    panel->load_script("Xin");
    panel->emphasis_changed(*store);
    finish_pass();
    const WizardOutput out = panel->runner().output();
    ASSERT_TRUE(out.picture);
    ASSERT_TRUE(out.thumbnail);
    EXPECT_LT(out.thumbnail->width() * 2, out.picture->width()) << "a quick pass ran";
    EXPECT_NEAR(out.shown_width, out.picture->width(), out.picture->width() / 50.0);
    const wxSize size = panel->preview()->GetClientSize();
    const geom::Point top_left = panel->preview()->view().TransformPoint({0, 0});
    const geom::Point bottom_right = panel->preview()->view().TransformPoint(
        {double(out.picture->width()), double(out.picture->height())});
    EXPECT_GE(top_left.x, -1);
    EXPECT_GE(top_left.y, -1);
    EXPECT_LE(bottom_right.x, size.x + 1);
    EXPECT_LE(bottom_right.y, size.y + 1);
    screenshot("raster_wizard_print_size_fitted");

    // Two full-size pixels a window pixel, about the centre.
    ViewMatrix zoomed;
    zoomed.PostTranslate(-out.picture->width() / 2.0, -out.picture->height() / 2.0);
    zoomed.PostScale(2);
    zoomed.PostTranslate(size.x / 2.0, size.y / 2.0);
    panel->preview()->navigation().set_view(zoomed);
    panel->preview()->redraw();
    testing::pump_for(std::chrono::milliseconds(50));
    const wxImage shown = panel->preview()->picture().ConvertToImage();
    const image::Image& full = *out.picture;
    int differing = 0;
    for (int y = 0; y < size.y; y += 7)
        for (int x = 0; x < size.x; x += 7) {
            const geom::Point at = zoomed.InverseTransformPoint({x + 0.5, y + 0.5});
            const int v = full.color_at(static_cast<int>(at.x), static_cast<int>(at.y)).r;
            differing += std::abs(shown.GetRed(x, y) - v) > 0;
        }
    EXPECT_EQ(differing, 0) << "the full picture's own pixels";
    screenshot("raster_wizard_print_size_zoomed");
}

TEST_F(RasterWizardPanelTest, AHalftoneSampleOfZeroEndsThePassWithAMessage) {
    panel->load_script("Newsy");
    panel->emphasis_changed(*store);
    finish_pass();
    ASSERT_TRUE(panel->runner().output().picture);
    panel->select_step(3);
    ASSERT_EQ(panel->step_panel()->kind(), PanelKind::halftone);
    panel->step_panel()->user_moved_slider(0, 0);
    panel->picture_wanted();
    finish_pass();
    const auto out = panel->runner().output();
    EXPECT_NE(out.error.find("halftone sample"), std::string::npos);
    EXPECT_TRUE(out.picture) << "the last picture stays on show";
    screenshot("raster_wizard_halftone_sample_0");
}

} // namespace
} // namespace vantrel::gui
