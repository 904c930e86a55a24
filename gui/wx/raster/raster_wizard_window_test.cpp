/*
 * Drives the RasterWizard window through the device on top of the photo fixture. Each test opens
 * the window with an optional script word, then pumps events until the panel's runner has finished
 * a pass that left a picture. It then works the step panels and the process button and checks the
 * element's picture and values, the prompts asked, and whether the window is still open. The
 * window is looked up by name on every use rather than held, since a closed window is no longer
 * found on the device.
 */
#include "gui/window_names.h"
#include "gui/windows/window_args.h"
#include "gui/wx/raster/raster_wizard_window.h"
#include "gui/wx/raster/testing/photo_fixture.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

using namespace std::chrono_literals;

class RasterWizardWindowTest : public testing::PhotoFixture {
protected:
    // Closes any frame still open and pumps events for a while, so the frame's destruction runs
    // before the GUI fixture tears down.
    void TearDown() override {
        if (auto w = window())
            if (w->frame())
                w->frame()->Close(true);
        testing::pump_for(50ms);
        GuiFixture::TearDown();
    }

    std::shared_ptr<Object> open(const std::string& script) {
        OpenArgs args;
        // The first positional argument is the parent window, null here. The script word follows
        // it only when given, so open("") passes no script and the window takes its default.
        args.positional.emplace_back(static_cast<wxWindow*>(nullptr));
        if (!script.empty())
            args.positional.emplace_back(script);
        return device->open("window", window_names::RasterWizard, args);
    }
    // Found afresh on each call; null when no RasterWizard window is registered on the device or
    // the one found is of another type.
    std::shared_ptr<RasterWizardWindow> window() const {
        return std::dynamic_pointer_cast<RasterWizardWindow>(
            device->find("window", window_names::RasterWizard));
    }
    // True only when a window and its panel exist, no pass is running, and the runner's last
    // output holds a picture; the tests wait on this before reading the output's serial.
    bool picture_shown() {
        auto w = window();
        return w && w->panel() && !w->panel()->runner().running() &&
               w->panel()->runner().output().picture;
    }
};

TEST_F(RasterWizardWindowTest, AnUnknownScriptIsRefusedBeforeAnyFrame) {
    // Counting top-level windows before the open makes any frame built and left behind by the
    // refused open show up as a difference.
    const auto frames_before = wxTopLevelWindows.GetCount();
    EXPECT_THROW(open("Nope"), WindowArgumentError);
    EXPECT_FALSE(window());
    testing::pump_for(50ms);
    EXPECT_EQ(wxTopLevelWindows.GetCount(), frames_before) << "no half-built frame is left";
}

TEST_F(RasterWizardWindowTest, ASecondOpenSwitchesTheOneWindowsScript) {
    open("");
    ASSERT_TRUE(window());
    EXPECT_EQ(window()->panel()->rules().script_name(), "Gold");
    // open("") gave no script word, so the window runs "Gold"; the wait lets that first pass
    // finish before the switch.
    ASSERT_TRUE(testing::pump_until([&] { return picture_shown(); }, 20s));
    // Kept only to compare identity after the second open, never dereferenced.
    const RasterWizardWindow* first = window().get();
    open("Xin");
    EXPECT_EQ(window().get(), first) << "the one window";
    // After the switch the step list is expected to be rebuilt from Xin's script, five entries.
    EXPECT_EQ(window()->panel()->step_list()->GetCount(), 5u);
    EXPECT_EQ(window()->panel()->rules().image(), photo) << "the image is kept";
    // A refused word leaves the open window on the script it already had.
    EXPECT_THROW(open("Nope"), WindowArgumentError);
    EXPECT_EQ(window()->panel()->rules().script_name(), "Xin");
}

TEST_F(RasterWizardWindowTest, ASliderSignalRedrawsAndApplyChangesTheElementAndCloses) {
    open("Simple");
    ASSERT_TRUE(testing::pump_until([&] { return picture_shown(); }, 20s));
    RasterWizardPanel* panel = window()->panel();
    // The serial is taken before the slider moves, so the wait below needs a higher serial, i.e.
    // the pass the slider caused, not the picture already shown.
    const std::uint64_t serial = panel->runner().output().serial;
    panel->select_step(1);
    panel->step_panel()->user_moved_slider(0, 250); // the signal goes through the device
    ASSERT_TRUE(testing::pump_until(
        [&] { return picture_shown() && window()->panel()->runner().output().serial > serial; },
        20s));
    // Computed from the photo and the panel's own copy of the steps, so process must put on the
    // element exactly what the wizard's settings make.
    const auto expected = planning::RasterScripts::wizard_image(*photo, panel->rules().steps());
    window()->process();
    EXPECT_TRUE(photo->image()->image->same_pixels(expected.picture));
    // After process the element carries these values, and pump_until then waits, with its default
    // time, for the window to be gone.
    EXPECT_EQ(*photo->values.find("raster_step"), "3");
    EXPECT_EQ(*photo->values.find("lock"), "True");
    EXPECT_TRUE(testing::pump_until([&] { return !window(); })) << "Apply closes the window";
}

// The image chosen, the script loaded, the replayed "emphasized" and the window's own
// "RasterWizard-Image" each ask for a picture; they are one pass.
TEST_F(RasterWizardWindowTest, OpeningRunsTheScriptOnce) {
    open("Stipo");
    ASSERT_TRUE(testing::pump_until([&] { return picture_shown(); }, 20s));
    // The extra wait gives a second pass time to start; the serial of 1 then shows only one pass
    // ran since opening.
    testing::pump_for(300ms);
    ASSERT_TRUE(picture_shown()) << "no second pass started";
    EXPECT_EQ(window()->panel()->runner().output().serial, 1u);
}

// Apply is refused, saying why, whenever the picture on show is not what the settings make or
// has nowhere to go: after a failed pass (a halftone sample of 0), and once the element has
// left the design. The element keeps its picture and the window stays open.
TEST_F(RasterWizardWindowTest, ApplyIsRefusedWithTheReasonWhenNoPictureCanBeApplied) {
    open("Newsy");
    ASSERT_TRUE(testing::pump_until([&] { return picture_shown(); }, 20s));
    RasterWizardPanel* panel = window()->panel();
    const auto original = photo->image()->image;
    const std::uint64_t serial = panel->runner().output().serial;
    panel->select_step(3);
    ASSERT_EQ(panel->step_panel()->kind(), PanelKind::halftone);
    // A halftone sample of 0 makes the pass fail; the wait still needs picture_shown, so a picture
    // stays on show after the failure.
    panel->step_panel()->user_moved_slider(0, 0);
    ASSERT_TRUE(testing::pump_until(
        [&] { return picture_shown() && panel->runner().output().serial > serial; }, 20s));
    window()->process();
    testing::pump_for(50ms);
    ASSERT_TRUE(window()) << "the window stays open";
    // Pointer comparison: the element still holds the very image it had before the refused Apply.
    EXPECT_EQ(photo->image()->image, original);
    EXPECT_FALSE(photo->values.find("lock"));
    auto asked = prompts->asked();
    // Exactly one prompt, a message carrying the failure's text.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, "message");
    EXPECT_NE(asked[0].text.find("halftone sample must be at least 1 pixel"), std::string::npos)
        << asked[0].text;

    // A sample that works again; then the element is deleted before Apply.
    const std::uint64_t failed = panel->runner().output().serial;
    panel->step_panel()->user_moved_slider(0, 12);
    ASSERT_TRUE(testing::pump_until(
        [&] { return picture_shown() && panel->runner().output().serial > failed; }, 20s));
    {
        // The model lock is held for the removal, as the fixture holds it to add the photo, and is
        // released at the end of the block before process runs.
        const auto lock = elements::lock_model();
        store->remove_elements({photo});
    }
    window()->process();
    testing::pump_for(50ms);
    ASSERT_TRUE(window());
    EXPECT_EQ(photo->image()->image, original);
    asked = prompts->asked();
    // The second refusal adds a second prompt, this time with the deleted-element reason.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].text, "The picture is gone: its element was deleted from the design.");
}

} // namespace
} // namespace vantrel::gui
