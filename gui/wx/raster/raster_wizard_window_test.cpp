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
    void TearDown() override {
        if (auto w = window())
            if (w->frame())
                w->frame()->Close(true);
        testing::pump_for(50ms);
        GuiFixture::TearDown();
    }

    std::shared_ptr<Object> open(const std::string& script) {
        OpenArgs args;
        args.positional.emplace_back(static_cast<wxWindow*>(nullptr));
        if (!script.empty())
            args.positional.emplace_back(script);
        return device->open("window", window_names::RasterWizard, args);
    }
    std::shared_ptr<RasterWizardWindow> window() const {
        return std::dynamic_pointer_cast<RasterWizardWindow>(
            device->find("window", window_names::RasterWizard));
    }
    bool picture_shown() {
        auto w = window();
        return w && w->panel() && !w->panel()->runner().running() &&
               w->panel()->runner().output().picture;
    }
};

TEST_F(RasterWizardWindowTest, AnUnknownScriptIsRefusedBeforeAnyFrame) {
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
    ASSERT_TRUE(testing::pump_until([&] { return picture_shown(); }, 20s));
    const RasterWizardWindow* first = window().get();
    open("Xin");
    EXPECT_EQ(window().get(), first) << "the one window";
    EXPECT_EQ(window()->panel()->step_list()->GetCount(), 5u);
    EXPECT_EQ(window()->panel()->rules().image(), photo) << "the image is kept";
    EXPECT_THROW(open("Nope"), WindowArgumentError);
    EXPECT_EQ(window()->panel()->rules().script_name(), "Xin");
}

TEST_F(RasterWizardWindowTest, ASliderSignalRedrawsAndApplyChangesTheElementAndCloses) {
    open("Simple");
    ASSERT_TRUE(testing::pump_until([&] { return picture_shown(); }, 20s));
    RasterWizardPanel* panel = window()->panel();
    const std::uint64_t serial = panel->runner().output().serial;
    panel->select_step(1);
    panel->step_panel()->user_moved_slider(0, 250); // the signal goes through the device
    ASSERT_TRUE(testing::pump_until(
        [&] { return picture_shown() && window()->panel()->runner().output().serial > serial; },
        20s));
    const auto expected = planning::RasterScripts::wizard_image(*photo, panel->rules().steps());
    window()->process();
    EXPECT_TRUE(photo->image()->image->same_pixels(expected.picture));
    EXPECT_EQ(*photo->values.find("raster_step"), "3");
    EXPECT_EQ(*photo->values.find("lock"), "True");
    EXPECT_TRUE(testing::pump_until([&] { return !window(); })) << "Apply closes the window";
}

} // namespace
} // namespace vantrel::gui
