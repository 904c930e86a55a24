#pragma once
// The camera window ("CameraInterface"): the bed seen through a camera, pan and zoom on the
// picture, the four perspective corners dragged onto the bed's corners, and the buttons that
// put the corrected frame on the bed or into the design. Its rules are CameraRules; this frame
// only shows them and reports what the user does. Frames come from the rules' capture thread
// as image buffers; the bitmap is made here, on the GUI thread.
#include "gui/camera/camera_rules.h"
#include "gui/wx/raster/zoom_pan_view.h"
#include "gui/wx/windows/tool_window.h"

#include <array>
#include <memory>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/slider.h>

namespace vantrel::gui {

class CameraWindow final : public ToolWindow, public CameraView {
public:
    // `backend` as make_camera_backend() gives it (null without the camera library).
    CameraWindow(Device& device, const OpenArgs& args,
                 std::shared_ptr<CameraBackend> backend = make_camera_backend());
    ~CameraWindow() override;

    void enable_controls(bool enabled) override;
    void show_settings(bool fisheye, bool perspective, int fps, int camera_index) override;
    void show_picture(std::shared_ptr<const image::Image> picture, int width, int height) override;
    void redraw() override;

    // For tests: the rules, and the controls as the user presses them.
    CameraRules& rules() { return *rules_; }
    ZoomPanView* picture_panel() const { return picture_; }
    void press_update_image();
    void press_export_snapshot();

private:
    void on_open(Channel& channel) override;
    void on_close(Channel& channel) override;
    void build_menu();
    // The main frame's key bindings, answered over this window too.
    void install_main_keys();
    // The menu item of that camera ticked, every other one cleared.
    void check_camera(int camera_index);
    void paint(wxDC& dc, const ViewMatrix& view);
    void paint_picture(wxDC& dc, const ViewMatrix& view);
    bool on_mouse(wxMouseEvent& event);
    // The window point under the view, mirrored back when the picture is shown flipped.
    geom::Point unflipped(wxPoint at) const;
    std::int64_t draw_mode() const;

    std::unique_ptr<CameraRules> rules_;
    ZoomPanView* picture_ = nullptr;
    wxBitmapButton* update_button_ = nullptr;
    wxBitmapButton* export_button_ = nullptr;
    wxBitmapButton* detect_button_ = nullptr;
    wxCheckBox* fisheye_box_ = nullptr;
    wxCheckBox* perspective_box_ = nullptr;
    wxSlider* rate_slider_ = nullptr;
    wxMenu* camera_menu_ = nullptr;
    wxBitmap bitmap_;
    int picture_width_ = 0;
    int picture_height_ = 0;
    bool dragging_corner_ = false;
};

} // namespace vantrel::gui
