#pragma once
// The camera window's rules without the toolkit: its settings, the camera it opens, the frames
// it shows, the four perspective corners dragged on the picture, the calibration steps, and
// Update Image and Export Snapshot. The frame only shows what these rules say and reports the
// user's actions; the capture runs on the feed's own thread and its frames reach these rules
// as the device's "camera_frame" and "camera_frame_raw" signals, on the GUI thread.
#include "gui/camera/camera_backend.h"
#include "gui/camera/camera_feed.h"
#include "gui/prompts.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"
#include "kernel/signaler.h"
#include "platform/image/image.h"

#include <memory>
#include <optional>

namespace vantrel::gui {

// Picture pixels: the drawn size of a corner mark; a press within half of it grabs the corner.
inline constexpr double CORNER_SIZE = 25;

inline constexpr const char* CAMERA_FRAME_SIGNAL = "camera_frame";
inline constexpr const char* CAMERA_FRAME_RAW_SIGNAL = "camera_frame_raw";
inline constexpr const char* BACKGROUND_SIGNAL = "background";

class CameraView {
public:
    virtual ~CameraView() = default;
    virtual void enable_controls(bool enabled) = 0;
    // The check boxes, the rate slider and the chosen camera's menu item.
    virtual void show_settings(bool fisheye, bool perspective, int fps, int camera_index) = 0;
    // A new picture (red-green-blue) shown at width x height picture pixels.
    virtual void show_picture(std::shared_ptr<const image::Image> picture, int width,
                              int height) = 0;
    virtual void redraw() = 0;
};

class CameraRules {
public:
    // `backend` null: the program has no camera library, and the window says so.
    CameraRules(Device& device, CameraView& view, Prompts& prompts,
                std::shared_ptr<CameraBackend> backend, CameraFeed::StartThread start,
                RunLater to_gui);
    ~CameraRules();

    // The window opened: declares and reads the settings, then opens the camera.
    void open();
    // The window closes: lets go of the camera and sends "camera_frame_raw" with no value.
    void close();

    // The signals, on the GUI thread.
    void on_frame(const SignalArgs& args);
    void on_raw_frame(const SignalArgs& args);

    // Controls.
    void set_fisheye(bool on);
    void set_perspective(bool on);
    void set_rate(int fps);
    void update_image();
    void export_snapshot(elements::Elemental& store);
    void detect();
    void reset_perspective();
    void reset_fisheye();
    // A camera chosen in the menu: 0..4 local, -1..-3 network camera 1..3.
    void choose_camera(int camera_index);

    // The mouse on the picture, in picture pixels. press answers whether it grabbed a corner
    // (only shown corners are grabbed); drag_to moves the grabbed corner (false when none is
    // grabbed: the view pans instead).
    bool press(PicturePoint at);
    bool drag_to(PicturePoint at);
    void release();

    // The corners drawn over the picture: only while the perspective correction is off.
    std::optional<PerspectiveCorners> shown_corners() const;
    std::optional<PerspectiveCorners> corners() const { return corners_; }
    std::optional<FisheyeCalibration> calibration() const { return calibration_; }
    // -1 x -1 until the first frame.
    int picture_width() const { return width_; }
    int picture_height() const { return height_; }
    bool has_camera_library() const { return backend_ != nullptr; }
    bool camera_open() const { return feed_ && feed_->is_open(); }
    std::chrono::milliseconds frame_interval() const {
        return feed_ ? feed_->interval() : camera_interval(static_cast<int>(*camera_fps_));
    }

private:
    CorrectionSettings corrections() const;
    void open_camera();
    void camera_lost();
    void store_corners();
    std::shared_ptr<const image::Image> picture_at_shown_size() const;

    Device& device_;
    CameraView& view_;
    Prompts& prompts_;
    std::shared_ptr<CameraBackend> backend_;
    RunLater to_gui_;
    std::unique_ptr<CameraFeed> feed_;
    std::unique_ptr<CameraCalibrator> calibrator_;
    // Cleared when the rules go, so a hop posted by the capture thread finds nothing to do.
    std::shared_ptr<CameraRules*> alive_;

    Setting<std::int64_t> camera_index_;
    Setting<std::int64_t> camera_fps_;
    Setting<bool> fisheye_on_;
    Setting<bool> perspective_on_;
    Setting<std::string> fisheye_text_;
    Setting<std::string> perspective_text_;
    std::array<Setting<std::string>, 3> addresses_;
    Setting<std::int64_t> bed_width_;
    Setting<std::int64_t> bed_height_;

    std::optional<FisheyeCalibration> calibration_;
    std::optional<PerspectiveCorners> corners_;
    std::shared_ptr<const image::Image> last_frame_;
    int width_ = -1;
    int height_ = -1;
    std::optional<std::size_t> dragged_;
    PicturePoint last_point_;
};

} // namespace vantrel::gui
