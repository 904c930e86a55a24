/*
 * Tests the camera window with a generated motion-JPEG file as its camera. The file is given as
 * the address of IP camera 1. The tests check the corrected frame size and the picture sent onto
 * the bed and into the design. They also check that a corner drag stores the perspective, that a
 * drag on the corrected picture pans instead, and what happens with no camera backend.
 */
#include "gui/picture_message.h"
#include "gui/window_names.h"
#include "gui/wx/camera/camera_window.h"
#include "gui/wx/camera/camera_windows.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/testing/screenshot.h"
#include "kernel/signaler.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace vantrel::gui::testing {
namespace {

class CameraWindowTest : public GuiFixture {
protected:
    // The fixture registers the camera window the way the program does, so the device can open it
    // by name.
    void SetUp() override {
        GuiFixture::SetUp();
        register_camera_windows(*kernel);
        video = folder / "bed.avi";
        // The camera of the test: the bed as ten frames of a motion-JPEG video, blue with a
        // white disc that moves from frame to frame.
        cv::VideoWriter writer(video.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10,
                               cv::Size(640, 480));
        for (int i = 0; i < 10; ++i) {
            cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(200, 80, 20));
            // The disc's centre moves from x = 120 to x = 480 in steps of 40 across the ten
            // frames.
            cv::circle(frame, {120 + 40 * i, 240}, 50, cv::Scalar::all(255), cv::FILLED);
            writer.write(frame);
        }
    }
    // The window is closed before the fixture tears down the GUI it lives in.
    void TearDown() override {
        if (device)
            device->close("window", window_names::CameraInterface);
        GuiFixture::TearDown();
    }
    // Index -1 selects "Set IP Camera 1", whose address camera_uri1 points at the test video. 24
    // fps is the slider's maximum.
    std::shared_ptr<CameraWindow> open_camera(bool perspective) {
        device->set_attr("camera_index", Value(-1));
        device->set_attr("camera_uri1", Value(video.string()));
        device->set_attr("camera_correction_perspective", Value(perspective));
        device->set_attr("camera_fps", Value(24));
        auto& main = open_frame();
        OpenArgs args;
        args.positional.emplace_back(static_cast<wxWindow*>(main.frame()));
        return std::dynamic_pointer_cast<CameraWindow>(
            device->open("window", window_names::CameraInterface, args));
    }
    std::filesystem::path video;
};

TEST_F(CameraWindowTest, VideoFileShowsCorrectedAndGoesOntoTheBedAndIntoTheDesign) {
    auto window = open_camera(true);
    ASSERT_TRUE(window);
    // Waits up to five seconds for the first corrected frame to reach the rules.
    ASSERT_TRUE(pump_until([&] { return window->rules().picture_width() == 620; },
                           std::chrono::milliseconds(5000)));
    EXPECT_EQ(window->rules().picture_height(), 420);
    pump_for(std::chrono::milliseconds(300));
    save_screenshot("camera_window");

    window->press_update_image();
    auto hub = kernel->signaler();
    // Update Image sends the frame as the "1;background" signal, read back here.
    ASSERT_TRUE(pump_until([&] { return hub->last_signal("1;background").has_value(); }));
    auto background = PictureMessage::picture_of(*hub->last_signal("1;background"));
    ASSERT_TRUE(background);
    EXPECT_EQ(background->width(), 620);
    EXPECT_EQ(background->height(), 420);

    auto store = elements::elements_of(*device);
    const std::size_t before = store->elems().size();
    window->press_export_snapshot();
    // Exporting adds exactly one element, an image of the same corrected size.
    ASSERT_EQ(store->elems().size(), before + 1);
    const auto image = store->elems().back()->image()->image;
    EXPECT_EQ(image->width(), 620);
    EXPECT_EQ(image->height(), 420);
}

// Without perspective the corners are drawn on the picture; a drag by the mouse moves one and
// stores it at once.
TEST_F(CameraWindowTest, DraggingACornerStoresThePerspective) {
    auto window = open_camera(false);
    ASSERT_TRUE(pump_until([&] { return window->rules().picture_width() == 640; },
                           std::chrono::milliseconds(5000)));
    ZoomPanView* panel = window->picture_panel();
    // Picture point (639, 479) is the third stored corner, index 2. Its window position is where
    // the drag starts, and the drag then moves it by (−40, −30) window pixels.
    const geom::Point corner = panel->view().TransformPoint({639, 479});
    auto mouse = [&](wxEventType type, geom::Point at) {
        wxMouseEvent event(type);
        event.SetPosition(
            wxPoint(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y))));
        event.SetEventObject(panel);
        panel->GetEventHandler()->ProcessEvent(event);
    };
    mouse(wxEVT_LEFT_DOWN, corner);
    mouse(wxEVT_MOTION, {corner.x - 40, corner.y - 30});
    mouse(wxEVT_LEFT_UP, {corner.x - 40, corner.y - 30});
    const auto stored = parse_perspective_text(device->get_attr("perspective")->as_text());
    ASSERT_TRUE(stored);
    // The expected corner is the drop point taken back through the view. The two-pixel tolerance
    // covers the rounding of mouse positions to integers.
    const geom::Point moved = panel->view().InverseTransformPoint({corner.x - 40, corner.y - 30});
    EXPECT_NEAR((*stored)[2].x, moved.x, 2.0);
    EXPECT_NEAR((*stored)[2].y, moved.y, 2.0);
    EXPECT_EQ((*stored)[0], (PicturePoint{0, 0}));
    pump_for(std::chrono::milliseconds(200));
    save_screenshot("camera_window_corners");
}

// With the correction on the corners are hidden: a drag that starts where one lies (in the
// picture's pixels) pans the view and the stored corners stay as they were.
TEST_F(CameraWindowTest, APanOnTheCorrectedPictureKeepsThePerspective) {
    const std::string stored = "([0.0, 0.0], [639.0, 0.0], [639.0, 479.0], [0.0, 479.0])";
    device->set_attr("perspective", Value(stored));
    auto window = open_camera(true);
    ASSERT_TRUE(pump_until([&] { return window->rules().picture_width() == 620; },
                           std::chrono::milliseconds(5000)));
    ZoomPanView* panel = window->picture_panel();
    // Corner (0, 0) in window pixels; with correction on, no corner is drawn or claimed there.
    const geom::Point corner = panel->view().TransformPoint({0, 0});
    const geom::Point view_before = panel->view().TransformPoint({100, 100});
    auto mouse = [&](wxEventType type, geom::Point at) {
        wxMouseEvent event(type);
        event.SetPosition(
            wxPoint(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y))));
        event.SetEventObject(panel);
        // Marks the left button as held for the press and the motion, so the panel's own handling
        // sees a button drag.
        event.SetLeftDown(type != wxEVT_LEFT_UP);
        panel->GetEventHandler()->ProcessEvent(event);
    };
    mouse(wxEVT_LEFT_DOWN, corner);
    mouse(wxEVT_MOTION, {corner.x + 40, corner.y + 30});
    mouse(wxEVT_LEFT_UP, {corner.x + 40, corner.y + 30});
    EXPECT_EQ(device->get_attr("perspective")->as_text(), stored);
    const geom::Point view_after = panel->view().TransformPoint({100, 100});
    // The view moved by the drag's own offset, so the drag panned it.
    EXPECT_NEAR(view_after.x - view_before.x, 40, 1) << "the drag panned the view";
    EXPECT_NEAR(view_after.y - view_before.y, 30, 1);
}

// Registering a factory with a null backend replaces the default camera window for this test.
TEST_F(CameraWindowTest, WithoutTheCameraLibraryTheControlsAreOff) {
    ClassEntry entry;
    entry.class_name = "CameraWindow";
    entry.factory = [](Device& d, const OpenArgs& a) -> std::shared_ptr<Object> {
        return std::make_shared<CameraWindow>(d, a, nullptr);
    };
    kernel->register_class("window", window_names::CameraInterface, std::move(entry));
    auto window = open_camera(true);
    ASSERT_TRUE(window);
    // The last prompt raised on opening is the one that says the camera library is missing.
    EXPECT_EQ(prompts->asked().back().title, "Interface Requires OpenCV.");
    window->press_update_image();
    // With no backend, Update Image sends no background picture.
    EXPECT_FALSE(kernel->signaler()->last_signal("1;background"));
}

} // namespace
} // namespace vantrel::gui::testing
