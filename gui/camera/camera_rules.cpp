#include "gui/camera/camera_rules.h"

#include "gui/camera/camera_pipeline.h"
#include "gui/camera/camera_settings.h"
#include "gui/picture_message.h"
#include "gui/scene/scene_settings.h"
#include "kernel/base/address_text.h"
#include "kernel/device_setting.h"
#include "kernel/elements/model_lock.h"
#include "platform/image/geometry.h"

#include <cmath>
#include <fmt/format.h>

namespace vantrel::gui {

namespace {

constexpr const char* NO_WEBCAM = "No Webcam found.";

std::shared_ptr<const image::Image> rgb_picture(cv::Mat rgb) {
    return std::make_shared<const image::Image>(
        image::Image::from_pixels(std::move(rgb), image::Mode::rgb));
}

} // namespace

CameraRules::CameraRules(Device& device, CameraView& view, Prompts& prompts,
                         std::shared_ptr<CameraBackend> backend, CameraFeed::StartThread start,
                         RunLater to_gui)
    : device_(device)
    , view_(view)
    , prompts_(prompts)
    , backend_(std::move(backend))
    , to_gui_(std::move(to_gui))
    , alive_(std::make_shared<CameraRules*>(this)) {
    if (!backend_)
        return;
    calibrator_ = backend_->calibrator();
    // The hooks run on the capture thread and touch only the device (its settings and its
    // signals, both safe from any thread) and the posting hop.
    CameraFeed::Hooks hooks;
    hooks.corrections = [this] { return corrections(); };
    hooks.frame = [&device](cv::Mat rgb, bool raw) {
        device.signal(raw ? CAMERA_FRAME_RAW_SIGNAL : CAMERA_FRAME_SIGNAL,
                      {PictureMessage::value(rgb_picture(std::move(rgb)))});
    };
    hooks.lost = [this, alive = std::weak_ptr<CameraRules*>(alive_)] {
        to_gui_([alive] {
            if (auto rules = alive.lock(); rules && *rules)
                (*rules)->camera_lost();
        });
    };
    feed_ = std::make_unique<CameraFeed>(backend_, std::move(hooks), std::move(start));
}

CameraRules::~CameraRules() {
    *alive_ = nullptr;
    // The feed's hooks see this object: they are cut off before it goes.
    feed_.reset();
}

void CameraRules::open() {
    draw_mode_setting.on(device_);
    camera_index_ = camera_settings::camera_index.on(device_);
    camera_fps_ = camera_settings::camera_fps.on(device_);
    scene_settings::mouse_zoom_invert.on(device_.device_root());
    fisheye_on_ = camera_settings::fisheye_on.on(device_);
    perspective_on_ = camera_settings::perspective_on.on(device_);
    fisheye_text_ = camera_settings::fisheye.on(device_);
    perspective_text_ = camera_settings::perspective.on(device_);
    for (int i = 0; i < 3; ++i)
        addresses_[static_cast<std::size_t>(i)] = device_.setting(camera_address_key(-(i + 1)), "");
    bed_width_ = settings::bed_width.on(device_);
    bed_height_ = settings::bed_height.on(device_);

    calibration_ = parse_fisheye_text(*fisheye_text_);
    corners_ = parse_perspective_text(*perspective_text_);
    const int fps = static_cast<int>(std::clamp<std::int64_t>(*camera_fps_, 0, 24));
    view_.show_settings(*fisheye_on_, *perspective_on_, fps, static_cast<int>(*camera_index_));
    if (!backend_) {
        view_.enable_controls(false);
        prompts_.message("Interface Requires OpenCV.",
                         "The camera needs OpenCV's capture and calibration modules, which this "
                         "build of the program does not have.",
                         PromptIcon::Error);
        return;
    }
    open_camera();
}

void CameraRules::close() {
    if (feed_)
        feed_->close();
    // Listeners of the raw frame (a calibration in another window) learn that none will come.
    device_.signal(CAMERA_FRAME_RAW_SIGNAL);
}

void CameraRules::open_camera() {
    std::array<std::string, 3> stored;
    for (std::size_t i = 0; i < 3; ++i)
        stored[i] = *addresses_[i];
    auto target = camera_target(static_cast<int>(*camera_index_), stored);
    if (!target)
        return;
    if (auto* refused = std::get_if<RefusedAddress>(&*target)) {
        prompts_.message("Error", refused->message, PromptIcon::Error);
        return;
    }
    view_.enable_controls(true);
    feed_->open(std::get<CameraTarget>(*target), camera_interval(static_cast<int>(*camera_fps_)));
}

void CameraRules::camera_lost() {
    if (feed_)
        feed_->close();
    view_.enable_controls(false);
    prompts_.message("Error", NO_WEBCAM, PromptIcon::Error);
}

CorrectionSettings CameraRules::corrections() const {
    CorrectionSettings settings;
    settings.fisheye = *fisheye_on_;
    if (settings.fisheye)
        settings.calibration = parse_fisheye_text(*fisheye_text_);
    settings.perspective = *perspective_on_;
    if (settings.perspective)
        settings.corners = parse_perspective_text(*perspective_text_);
    settings.bed_width = static_cast<int>(std::clamp<std::int64_t>(*bed_width_, -1, 100000));
    settings.bed_height = static_cast<int>(std::clamp<std::int64_t>(*bed_height_, -1, 100000));
    return settings;
}

void CameraRules::on_frame(const SignalArgs& args) {
    auto picture = PictureMessage::picture_of(args);
    if (!picture)
        return;
    last_frame_ = picture;
    width_ = picture->width();
    height_ = picture->height();
    const CorrectionSettings settings = corrections();
    if (settings.perspective && settings.bed_width >= 1 && settings.bed_height >= 1) {
        width_ = CAMERA_PIXELS_PER_MM * settings.bed_width;
        height_ = CAMERA_PIXELS_PER_MM * settings.bed_height;
    }
    if (!settings.perspective && !corners_)
        corners_ = picture_corners(width_, height_);
    view_.show_picture(picture, width_, height_);
}

void CameraRules::on_raw_frame(const SignalArgs& args) {
    // The close sends the signal with no value; a reopened window gets that message first.
    auto picture = PictureMessage::picture_of(args);
    if (!picture || !calibrator_)
        return;
    const CalibrationStep step = calibrator_->add_view(picture->pixels());
    switch (step.result) {
    case CalibrationStep::Result::pattern_not_found:
        prompts_.message("Pattern not found.", "Checkerboard 6x9 pattern not found.",
                         PromptIcon::Warning);
        return;
    case CalibrationStep::Result::ill_conditioned:
        prompts_.message("Matrix.", "Ill-conditioned Matrix. Keep trying.", PromptIcon::Warning);
        return;
    case CalibrationStep::Result::success:
        break;
    }
    calibration_ = step.calibration;
    if (calibration_)
        fisheye_text_.set(fisheye_text(*calibration_));
    prompts_.message("Image Captured", fmt::format("Success. {} images so far.", step.samples),
                     PromptIcon::Information);
}

void CameraRules::set_fisheye(bool on) {
    fisheye_on_.set(on);
}

void CameraRules::set_perspective(bool on) {
    perspective_on_.set(on);
    if (!on && !corners_ && width_ > 0)
        corners_ = picture_corners(width_, height_);
    view_.redraw();
}

void CameraRules::set_rate(int fps) {
    fps = std::clamp(fps, 0, 24);
    camera_fps_.set(fps);
    if (feed_)
        feed_->set_interval(camera_interval(fps));
}

std::shared_ptr<const image::Image> CameraRules::picture_at_shown_size() const {
    if (!last_frame_)
        return nullptr;
    if (last_frame_->width() == width_ && last_frame_->height() == height_)
        return last_frame_;
    return std::make_shared<const image::Image>(
        image::resample(*last_frame_, width_, height_, image::Resampling::bilinear));
}

void CameraRules::update_image() {
    // Before the first frame there is nothing to show on the bed.
    if (auto picture = picture_at_shown_size())
        device_.signal(BACKGROUND_SIGNAL, {PictureMessage::value(picture)});
}

void CameraRules::export_snapshot(elements::Elemental& store) {
    auto picture = picture_at_shown_size();
    if (!picture)
        return;
    auto element = elements::Element::make(elements::ImagePayload{picture, std::nullopt});
    element->values.set("image_width", std::to_string(width_));
    element->values.set("image_height", std::to_string(height_));
    auto lock = elements::lock_model();
    store.add_elem(element);
}

void CameraRules::detect() {
    if (feed_)
        feed_->fetch_raw();
}

void CameraRules::reset_perspective() {
    corners_.reset();
    perspective_text_.set("");
    if (!*perspective_on_ && width_ > 0)
        corners_ = picture_corners(width_, height_);
    view_.redraw();
}

void CameraRules::reset_fisheye() {
    calibration_.reset();
    fisheye_text_.set("");
}

void CameraRules::choose_camera(int camera_index) {
    if (camera_index < MIN_CAMERA_INDEX || camera_index > MAX_CAMERA_INDEX || !backend_)
        return;
    camera_index_.set(camera_index);
    feed_->close();
    if (camera_index < 0) {
        // The question is asked with no lock held and no capture open: nothing waits on it.
        Setting<std::string>& stored = addresses_[static_cast<std::size_t>(-camera_index - 1)];
        auto answer = prompts_.text_entry(
            "Webcam URI Update",
            fmt::format("Enter the HTTP or RTSP uri for the webcam #{}", -camera_index),
            mask_address_credentials(*stored));
        if (!answer) {
            prompts_.message("Error", NO_WEBCAM, PromptIcon::Error);
            return;
        }
        stored.set(address_from_dialog(*answer, *stored));
    }
    open_camera();
}

bool CameraRules::press(PicturePoint at) {
    last_point_ = at;
    dragged_.reset();
    // Only the corners on show can be grabbed: with the correction on they are hidden, and a
    // press there starts a pan.
    const std::optional<PerspectiveCorners> shown = shown_corners();
    if (!shown)
        return false;
    for (std::size_t i = 0; i < shown->size(); ++i) {
        const PicturePoint& c = (*shown)[i];
        if (std::hypot(c.x - at.x, c.y - at.y) < CORNER_SIZE / 2) {
            dragged_ = i;
            return true;
        }
    }
    return false;
}

bool CameraRules::drag_to(PicturePoint at) {
    if (!dragged_ || !corners_)
        return false;
    PicturePoint& corner = (*corners_)[*dragged_];
    corner.x += at.x - last_point_.x;
    corner.y += at.y - last_point_.y;
    last_point_ = at;
    store_corners();
    view_.redraw();
    return true;
}

void CameraRules::release() {
    dragged_.reset();
}

void CameraRules::store_corners() {
    if (corners_)
        perspective_text_.set(perspective_text(*corners_));
}

std::optional<PerspectiveCorners> CameraRules::shown_corners() const {
    if (*perspective_on_)
        return std::nullopt;
    return corners_;
}

} // namespace vantrel::gui
