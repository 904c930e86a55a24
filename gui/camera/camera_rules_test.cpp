#include "gui/camera/camera_rules.h"
#include "gui/camera/testing/fake_camera_backend.h"
#include "gui/picture_message.h"
#include "gui/testing/scripted_prompts.h"
#include "kernel/testing/eventually.h"
#include "kernel/testing/signal_capture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace vantrel::gui {
namespace {

using vantrel::testing::eventually;

class RecordingCameraView final : public CameraView {
public:
    void enable_controls(bool on) override { enabled = on; }
    void show_settings(bool f, bool p, int rate, int index) override {
        fisheye = f, perspective = p, fps = rate, camera = index;
    }
    void show_picture(std::shared_ptr<const image::Image> p, int w, int h) override {
        picture = std::move(p);
        width = w, height = h;
        ++pictures;
    }
    void redraw() override { ++redraws; }

    std::optional<bool> enabled;
    bool fisheye = false, perspective = false;
    int fps = -1, camera = -99;
    std::shared_ptr<const image::Image> picture;
    int width = 0, height = 0, pictures = 0, redraws = 0;
};

class CameraRulesTest : public ::testing::Test {
protected:
    void TearDown() override {
        rules.reset();
        for (auto& t : threads)
            t.join();
    }

    std::unique_ptr<CameraRules> make(std::shared_ptr<CameraBackend> with) {
        return std::make_unique<CameraRules>(
            device, view, prompts, std::move(with),
            [this](std::function<void()> body) { threads.emplace_back(std::move(body)); },
            [this](std::function<void()> fn) {
                std::lock_guard lock(posted_mutex);
                posted.push_back(std::move(fn));
            });
    }
    void open(std::shared_ptr<CameraBackend> with) {
        rules = make(std::move(with));
        rules->open();
    }
    // Hands the frames the capture thread signalled to the rules, as the hub would.
    bool deliver_frame() {
        if (!eventually([&] { return !signals.of(CAMERA_FRAME_SIGNAL).empty(); }))
            return false;
        rules->on_frame(*signals.last(CAMERA_FRAME_SIGNAL));
        return true;
    }
    void run_posted() {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard lock(posted_mutex);
            calls.swap(posted);
        }
        for (auto& fn : calls)
            fn();
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& asked : prompts.asked())
            texts.push_back(asked.text);
        return texts;
    }

    Device device;
    vantrel::testing::SignalCapture signals{device};
    RecordingCameraView view;
    testing::ScriptedPrompts prompts;
    std::shared_ptr<testing::FakeCameraBackend> backend =
        std::make_shared<testing::FakeCameraBackend>();
    std::vector<std::thread> threads;
    std::mutex posted_mutex;
    std::vector<std::function<void()>> posted;
    std::unique_ptr<CameraRules> rules;
};

TEST_F(CameraRulesTest, WithoutTheCameraLibraryTheWindowSaysSoAndDisablesItself) {
    open(nullptr);
    EXPECT_EQ(view.enabled, false);
    ASSERT_EQ(prompts.count("message"), 1u);
    EXPECT_EQ(prompts.asked()[0].title, "Interface Requires OpenCV.");
    // Nothing to press does anything.
    rules->update_image();
    rules->detect();
    rules->choose_camera(-1);
    EXPECT_TRUE(signals.of(BACKGROUND_SIGNAL).empty());
}

TEST_F(CameraRulesTest, SettingsAreDeclaredAndShown) {
    device.set_attr("camera_fps", Value(7));
    device.set_attr("camera_index", Value(2));
    open(backend);
    EXPECT_EQ(view.fps, 7);
    EXPECT_EQ(view.camera, 2);
    for (const char* key :
         {"camera_correction_fisheye", "camera_correction_perspective", "fisheye", "perspective",
          "camera_uri1", "camera_uri2", "camera_uri3", "draw_mode"})
        EXPECT_TRUE(device.get_attr(key)) << key;
    EXPECT_TRUE(device.device_root().get_attr("mouse_zoom_invert"));
    ASSERT_TRUE(eventually([&] { return backend->opened().size() == 1; }));
    EXPECT_EQ(std::get<LocalCamera>(backend->opened()[0]).index, 2);
}

TEST_F(CameraRulesTest, PerspectiveFramesAreTwicePixelsOfTheBed) {
    device.set_attr("camera_correction_perspective", Value(true));
    open(backend);
    ASSERT_TRUE(deliver_frame());
    EXPECT_EQ(view.width, 620);
    EXPECT_EQ(view.height, 420);
    EXPECT_EQ(view.picture->width(), 620);
    EXPECT_FALSE(rules->shown_corners()) << "corners are dragged on the uncorrected picture";
}

TEST_F(CameraRulesTest, UpdateImageAndSnapshotDoNothingBeforeTheFirstFrame) {
    device.set_attr("camera_index", Value(-1)); // no address stored: no camera opens
    open(backend);
    elements::Elemental store;
    rules->update_image();
    rules->export_snapshot(store);
    EXPECT_TRUE(signals.of(BACKGROUND_SIGNAL).empty());
    EXPECT_TRUE(store.elems().empty());
    EXPECT_TRUE(backend->opened().empty());
}

TEST_F(CameraRulesTest, UpdateImageSendsTheFrameAsBackgroundAndSnapshotAddsAnImage) {
    device.set_attr("camera_correction_perspective", Value(true));
    open(backend);
    ASSERT_TRUE(deliver_frame());
    rules->update_image();
    auto background = signals.last(BACKGROUND_SIGNAL);
    ASSERT_TRUE(background);
    auto picture = PictureMessage::picture_of(*background);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 620);
    EXPECT_EQ(picture->height(), 420);
    EXPECT_EQ(picture->color_at(5, 5).b, 255) << "blue stays blue";

    elements::Elemental store;
    rules->export_snapshot(store);
    ASSERT_EQ(store.elems().size(), 1u);
    const auto element = store.elems()[0];
    EXPECT_EQ(element->image()->image->width(), 620);
    EXPECT_EQ(*element->values.find("image_width"), "620");
    EXPECT_EQ(*element->values.find("image_height"), "420");
    EXPECT_FALSE(element->deco.selected);
    EXPECT_FALSE(element->deco.emphasized);
}

TEST_F(CameraRulesTest, DraggedCornerIsStoredAndRestoredOnReopen) {
    open(backend);
    ASSERT_TRUE(deliver_frame());
    ASSERT_TRUE(rules->shown_corners());
    EXPECT_EQ((*rules->shown_corners())[2], (PicturePoint{639, 479}));
    EXPECT_FALSE(rules->press({30, 30})) << "not within 12.5 of a corner: the view pans";
    EXPECT_FALSE(rules->drag_to({40, 40}));
    EXPECT_FALSE(rules->press({630, 470})) << "12.7 pixels away";
    ASSERT_TRUE(rules->press({632, 472}));
    ASSERT_TRUE(rules->drag_to({602, 452}));
    rules->release();
    EXPECT_EQ(device.get_attr("perspective")->as_text(),
              "([0.0, 0.0], [639.0, 0.0], [609.0, 459.0], [0.0, 479.0])");
    rules->close();
    rules.reset();
    open(backend);
    EXPECT_EQ((*rules->corners())[2], (PicturePoint{609, 459}));
    rules->reset_perspective();
    EXPECT_EQ(device.get_attr("perspective")->as_text(), "");
}

// With the correction on the corners are not drawn; a press where one lies pans the view and
// the stored corners stay as they were.
TEST_F(CameraRulesTest, HiddenCornersAreNotGrabbed) {
    const std::string stored = "([10.0, 10.0], [600.0, 12.0], [620.0, 460.0], [5.0, 470.0])";
    device.set_attr("perspective", Value(stored));
    device.set_attr("camera_correction_perspective", Value(true));
    open(backend);
    ASSERT_TRUE(deliver_frame());
    ASSERT_FALSE(rules->shown_corners());
    EXPECT_FALSE(rules->press({10, 10})) << "on a hidden corner";
    EXPECT_FALSE(rules->drag_to({100, 100}));
    rules->release();
    EXPECT_EQ(device.get_attr("perspective")->as_text(), stored);
    // Shown again, the same corner is grabbed.
    rules->set_perspective(false);
    EXPECT_TRUE(rules->press({10, 10}));
}

TEST_F(CameraRulesTest, CalibrationStepsSayHowItWent) {
    FisheyeCalibration lens{{400, 0, 320, 0, 400, 240, 0, 0, 1}, {0.1, 0.01, 0, 0}};
    backend->calibration_script = {{CalibrationStep::Result::pattern_not_found, 0, {}},
                                   {CalibrationStep::Result::success, 1, lens},
                                   {CalibrationStep::Result::ill_conditioned, 1, {}},
                                   {CalibrationStep::Result::success, 2, lens}};
    open(backend);
    rules->on_raw_frame({}); // the close of another window: no value, no step
    auto raw =
        PictureMessage::value(std::make_shared<const image::Image>(640, 480, image::Mode::rgb));
    for (int i = 0; i < 4; ++i)
        rules->on_raw_frame({raw});
    EXPECT_EQ(messages(), (std::vector<std::string>{"Checkerboard 6x9 pattern not found.",
                                                    "Success. 1 images so far.",
                                                    "Ill-conditioned Matrix. Keep trying.",
                                                    "Success. 2 images so far."}));
    EXPECT_EQ(parse_fisheye_text(device.get_attr("fisheye")->as_text()), lens);
    rules->reset_fisheye();
    EXPECT_EQ(device.get_attr("fisheye")->as_text(), "");
}

TEST_F(CameraRulesTest, NetworkCameraAsksItsAddressWithTheLoginMasked) {
    open(backend);
    device.set_attr("camera_uri2", Value("rtsp://admin:swordfish@127.0.0.1:8554/live"));
    prompts.answer_texts({"rtsp://***@127.0.0.1:8554/other"});
    rules->choose_camera(-2);
    ASSERT_EQ(prompts.count("text"), 1u);
    const auto asked = prompts.asked().back();
    EXPECT_EQ(asked.title, "Webcam URI Update");
    EXPECT_EQ(asked.text, "Enter the HTTP or RTSP uri for the webcam #2");
    EXPECT_EQ(asked.preset, "rtsp://***@127.0.0.1:8554/live");
    EXPECT_EQ(device.get_attr("camera_uri2")->as_text(),
              "rtsp://admin:swordfish@127.0.0.1:8554/other");
    EXPECT_EQ(device.get_attr("camera_index")->as_int(), -2);
    // The first camera's thread and this one's run in either order.
    ASSERT_TRUE(eventually([&] { return backend->opened().size() == 2; }));
    const auto opened = backend->opened();
    const auto network = std::find_if(opened.begin(), opened.end(), [](const CameraTarget& t) {
        return std::holds_alternative<NetworkCamera>(t);
    });
    ASSERT_NE(network, opened.end());
    EXPECT_EQ(std::get<NetworkCamera>(*network).address,
              "rtsp://admin:swordfish@127.0.0.1:8554/other");

    rules->choose_camera(-3); // cancelled
    EXPECT_EQ(messages().back(), "No Webcam found.");
    EXPECT_FALSE(rules->camera_open());

    device.set_attr("camera_uri1", Value("ftp://u:secret@127.0.0.1/x"));
    prompts.answer_texts({"ftp://u:secret@127.0.0.1/x"});
    rules->choose_camera(-1);
    EXPECT_EQ(messages().back().find("secret"), std::string::npos) << messages().back();
    EXPECT_FALSE(rules->camera_open()) << "only http, https and rtsp are opened";
}

TEST_F(CameraRulesTest, LostCameraSaysNoWebcamFoundOnTheGuiThread) {
    backend->frames_left = 0;
    open(backend);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(posted_mutex);
        return !posted.empty();
    }));
    EXPECT_EQ(prompts.count("message"), 0u) << "nothing is shown from the capture thread";
    run_posted();
    EXPECT_EQ(messages(), std::vector<std::string>{"No Webcam found."});
    EXPECT_EQ(view.enabled, false);
}

TEST_F(CameraRulesTest, RateSetsTheSettingAndTheInterval) {
    open(backend);
    rules->set_rate(0);
    EXPECT_EQ(device.get_attr("camera_fps")->as_int(), 0);
    EXPECT_EQ(rules->frame_interval(), std::chrono::seconds(5));
    rules->set_rate(99);
    EXPECT_EQ(device.get_attr("camera_fps")->as_int(), 24);
}

TEST_F(CameraRulesTest, ClosingSendsTheRawFrameSignalWithNoValue) {
    open(backend);
    rules->close();
    auto raw = signals.last(CAMERA_FRAME_RAW_SIGNAL);
    ASSERT_TRUE(raw);
    EXPECT_TRUE(raw->empty());
    EXPECT_FALSE(rules->camera_open());
}

} // namespace
} // namespace vantrel::gui
