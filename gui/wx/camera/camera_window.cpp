/*
 * Builds the camera tool window: a row of buttons, check boxes and a frame-rate slider above a
 * zoom-and-pan picture panel, plus a "Camera" menu. Every user action is forwarded to a
 * CameraRules object made in the constructor, and the rules call back through the CameraView
 * overrides (enable_controls, show_settings, show_picture, redraw) to change what is shown.
 * on_open subscribes to the device's frame signals and then opens the rules; on_close closes them.
 * Painting draws the latest bitmap under the panel's view, mirrored or inverted as the device's
 * draw mode asks, and overlays the corners the rules report. Left presses go to the rules first,
 * so they can claim a drag of one corner.
 */
#include "gui/wx/camera/camera_window.h"

#include "gui/render/draw_mode.h"
#include "gui/scene/scene_settings.h"
#include "gui/window_names.h"
#include "gui/wx/app.h"
#include "gui/wx/camera/camera_windows.h"
#include "gui/wx/gui_module.h"
#include "gui/wx/icons.h"
#include "gui/wx/key_bindings.h"
#include "gui/wx/text.h"
#include "gui/wx/wx_canvas.h"
#include "gui/wx/zmatrix.h"
#include "kernel/console_line.h"
#include "kernel/elements/elemental.h"
#include "kernel/kernel.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/sizer.h>

namespace vantrel::gui {

namespace {

// The camera menu's items and the camera index each stands for. They act as a radio group,
// but as check items: the toolkit reports no choice of a radio item that is already on, and
// after "No Webcam found." the user retries (or edits the address of) the camera chosen.
constexpr std::array<std::pair<const char*, int>, 8> camera_items{{{"Set IP Camera 1", -1},
                                                                   {"Set IP Camera 2", -2},
                                                                   {"Set IP Camera 3", -3},
                                                                   {"Set Camera 0", 0},
                                                                   {"Set Camera 1", 1},
                                                                   {"Set Camera 2", 2},
                                                                   {"Set Camera 3", 3},
                                                                   {"Set Camera 4", 4}}};
constexpr int ID_RESET_PERSPECTIVE = wxID_HIGHEST + 1;
constexpr int ID_RESET_FISHEYE = wxID_HIGHEST + 2;
constexpr int ID_FIRST_CAMERA = wxID_HIGHEST + 10;

// Throws when the device has no GUI module, so the constructor fails before any control is made.
Prompts& prompts_of(Device& device) {
    auto module = gui_module(device);
    if (!module)
        throw std::runtime_error("The camera window needs the GUI.");
    return module->prompts();
}

wxBitmap button_icon(const char* name) {
    return icon(name).GetBitmap();
}

} // namespace

CameraWindow::CameraWindow(Device& device, const OpenArgs& args,
                           std::shared_ptr<CameraBackend> backend)
    : ToolWindow(window_names::CameraInterface, args) {
    // The rules get this window as their view and two runners. The first runs a body on the
    // device's threaded worker named "camera". The second hands a function back to the GUI thread.
    rules_ = std::make_unique<CameraRules>(
        device, *this, prompts_of(device), std::move(backend),
        [&device](std::function<void()> body) { device.threaded(std::move(body), "camera"); },
        [](std::function<void()> fn) { run_on_gui(std::move(fn)); });

    // Layout: one row holding the two buttons, the stacked check boxes, the slider and the detect
    // button, with the picture below it taking ten parts of the height to the row's one.
    wxFrame* frame = this->frame();
    auto* panel = new wxPanel(frame);
    update_button_ = new wxBitmapButton(panel, wxID_ANY, button_icon("icons8_camera_50"));
    update_button_->SetToolTip(tr("Update Image"));
    export_button_ = new wxBitmapButton(panel, wxID_ANY,
                                        button_icon("icons8_picture_in_picture_alternative_50"));
    export_button_->SetToolTip(tr("Export Snapsnot"));
    fisheye_box_ = new wxCheckBox(panel, wxID_ANY, tr("Correct Fisheye"));
    perspective_box_ = new wxCheckBox(panel, wxID_ANY, tr("Correct Perspective"));
    // Range 0 to 24, starting at 1; show_settings later sets the value the rules hold.
    rate_slider_ = new wxSlider(panel, wxID_ANY, 1, 0, 24, wxDefaultPosition, wxDefaultSize,
                                wxSL_HORIZONTAL | wxSL_LABELS | wxSL_AUTOTICKS);
    detect_button_ = new wxBitmapButton(panel, wxID_ANY, button_icon("icons8_detective_50"));
    detect_button_->SetToolTip(tr("Detect Distortions/Calibration"));
    picture_ = new ZoomPanView(panel);

    auto* checks = new wxBoxSizer(wxVERTICAL);
    checks->Add(fisheye_box_, 0, 0, 0);
    checks->Add(perspective_box_, 0, 0, 0);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(update_button_, 0, 0, 0);
    row->Add(export_button_, 0, 0, 0);
    row->Add(checks, 1, wxEXPAND, 0);
    row->Add(rate_slider_, 1, wxEXPAND, 0);
    row->Add(detect_button_, 0, 0, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 1, wxEXPAND, 0);
    column->Add(picture_, 10, wxEXPAND, 0);
    panel->SetSizer(column);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(panel, 1, wxEXPAND, 0);
    frame->SetSizer(outer);
    build_menu();

    update_button_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { press_update_image(); });
    export_button_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { press_export_snapshot(); });
    // Detection is left wholly to the rules; the window only forwards the press.
    detect_button_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { rules_->detect(); });
    fisheye_box_->Bind(wxEVT_CHECKBOX,
                       [this](wxCommandEvent& e) { rules_->set_fisheye(e.IsChecked()); });
    perspective_box_->Bind(wxEVT_CHECKBOX,
                           [this](wxCommandEvent& e) { rules_->set_perspective(e.IsChecked()); });
    rate_slider_->Bind(wxEVT_SLIDER,
                       [this](wxCommandEvent&) { rules_->set_rate(rate_slider_->GetValue()); });
    // The panel calls paint with its current view on each redraw. on_mouse_first sees mouse events
    // before the panel's own handling. When it returns false the event goes on to the panel, which
    // then pans as usual.
    picture_->set_painter([this](wxDC& dc, const ViewMatrix& view) { paint(dc, view); });
    picture_->on_mouse_first = [this](wxMouseEvent& event) { return on_mouse(event); };
}

CameraWindow::~CameraWindow() = default;

// The two reset items have fixed ids. The camera items take consecutive ids from ID_FIRST_CAMERA,
// so id ID_FIRST_CAMERA + i stands for camera_items[i]. For example, +0 is IP camera 1 (index -1)
// and +3 is "Set Camera 0" (index 0).
void CameraWindow::build_menu() {
    camera_menu_ = new wxMenu();
    camera_menu_->Append(ID_RESET_PERSPECTIVE, tr("Reset Perspective"));
    camera_menu_->Append(ID_RESET_FISHEYE, tr("Reset Fisheye"));
    camera_menu_->AppendSeparator();
    for (std::size_t i = 0; i < camera_items.size(); ++i)
        camera_menu_->AppendCheckItem(ID_FIRST_CAMERA + static_cast<int>(i),
                                      tr(camera_items[i].first));
    auto* bar = new wxMenuBar();
    bar->Append(camera_menu_, tr("Camera"));
    frame()->SetMenuBar(bar);
    // Bound on the frame, this sees every menu event; ids it does not know are skipped so other
    // handlers still get them.
    frame()->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        const int id = event.GetId();
        if (id == ID_RESET_PERSPECTIVE)
            rules_->reset_perspective();
        else if (id == ID_RESET_FISHEYE)
            rules_->reset_fisheye();
        else if (id >= ID_FIRST_CAMERA &&
                 id < ID_FIRST_CAMERA + static_cast<int>(camera_items.size())) {
            // check_camera runs first so that only the chosen item stays ticked. This also
            // re-ticks an item the toolkit just unticked because it was clicked while already on.
            const int camera = camera_items[static_cast<std::size_t>(id - ID_FIRST_CAMERA)].second;
            check_camera(camera);
            rules_->choose_camera(camera);
        } else
            event.Skip();
    });
}

// The frame listeners are in place before the rules open, so frames signalled from then on reach
// the rules.
void CameraWindow::on_open(Channel&) {
    Device& device = owner();
    listeners().listen(device, CAMERA_FRAME_SIGNAL,
                       [this](const SignalArgs& args) { rules_->on_frame(args); });
    listeners().listen(device, CAMERA_FRAME_RAW_SIGNAL,
                       [this](const SignalArgs& args) { rules_->on_raw_frame(args); });
    rules_->open();
    // The zoom direction is read from the scene settings once, at opening.
    picture_->set_zoom_invert(scene_settings::mouse_zoom_invert.get(device.device_root()));
    install_main_keys();
}

void CameraWindow::install_main_keys() {
    // The bindings answer over every control: one the toolkit gives the keyboard to (a button)
    // keeps the keys no binding takes.
    std::vector<wxWindow*> windows;
    // Collects the frame and all its descendants, leaving out other top-level windows such as
    // dialogs.
    std::function<void(wxWindow*)> add = [&](wxWindow* window) {
        windows.push_back(window);
        for (wxWindow* child : window->GetChildren())
            if (!child->IsTopLevel())
                add(child);
    };
    add(frame());
    // A weak pointer keeps the key handlers from holding the window alive. Once it is gone, or is
    // not a Module, device_of gives null: key lookups then answer nothing and console lines are
    // dropped.
    std::weak_ptr<Object> self = weak_from_this();
    auto device_of = [self]() -> Device* {
        auto module = std::dynamic_pointer_cast<Module>(self.lock());
        return module ? module->device() : nullptr;
    };
    install_key_bindings(
        *frame(), windows,
        [device_of](std::string_view key) -> std::optional<std::string> {
            Device* device = device_of();
            if (!device)
                return std::nullopt;
            // The key is looked up among the bindings of the device root, taken here as the
            // Kernel.
            return static_cast<Kernel&>(device->device_root()).binding(key);
        },
        [device_of](const std::string& line, bool) {
            if (Device* device = device_of())
                console_line(*device, line);
        });
}

void CameraWindow::on_close(Channel&) {
    rules_->close();
}

// Switches all six controls together; the menu and the picture panel are left as they are.
void CameraWindow::enable_controls(bool enabled) {
    for (wxWindow* control :
         std::initializer_list<wxWindow*>{update_button_, export_button_, detect_button_,
                                          fisheye_box_, perspective_box_, rate_slider_})
        control->Enable(enabled);
}

// Shows the rules' values in the controls. Setting a wx check box or slider value this way sends
// no event, so nothing is echoed back to the rules.
void CameraWindow::show_settings(bool fisheye, bool perspective, int fps, int camera_index) {
    fisheye_box_->SetValue(fisheye);
    perspective_box_->SetValue(perspective);
    rate_slider_->SetValue(fps);
    check_camera(camera_index);
}

// An index with no menu item, such as 5, leaves every camera item unticked.
void CameraWindow::check_camera(int camera_index) {
    for (std::size_t i = 0; i < camera_items.size(); ++i)
        camera_menu_->Check(ID_FIRST_CAMERA + static_cast<int>(i),
                            camera_items[i].second == camera_index);
}

// Converts the frame to a bitmap on the GUI thread and rescales it only when the size asked for
// differs from the image's size. For example, a 640×480 image asked for at 620×420 is resized with
// bilinear filtering.
void CameraWindow::show_picture(std::shared_ptr<const image::Image> picture, int width,
                                int height) {
    // Read before bitmap_ is replaced, since the new bitmap would always be valid.
    const bool first = !bitmap_.IsOk();
    wxImage image = to_wx_image(*picture);
    if (width != picture->width() || height != picture->height())
        image.Rescale(width, height, wxIMAGE_QUALITY_BILINEAR);
    bitmap_ = wxBitmap(image);
    picture_width_ = width;
    picture_height_ = height;
    // The first frame is fitted with a margin, so the corner marks lie inside the panel.
    if (first)
        picture_->fit({0, 0, static_cast<double>(width), static_cast<double>(height)}, 0.03);
    picture_->redraw();
}

void CameraWindow::redraw() {
    picture_->redraw();
}

void CameraWindow::press_update_image() {
    rules_->update_image();
}

void CameraWindow::press_export_snapshot() {
    if (auto store = elements::elements_of(owner()))
        rules_->export_snapshot(*store);
}

// Zero when the window has no device, the attribute is absent, or it does not convert to an
// integer.
std::int64_t CameraWindow::draw_mode() const {
    auto mode = device() ? owner().get_attr("draw_mode") : std::nullopt;
    return mode ? mode->to_int().value_or(0) : 0;
}

void CameraWindow::paint(wxDC& dc, const ViewMatrix& view) {
    if (!(draw_mode() & DRAW_MODE_INVERT))
        return paint_picture(dc, view);
    // Inverted in the pixels themselves: a raster operation on the toolkit's drawing context is
    // not to be trusted on every platform.
    const wxSize size = picture_->GetClientSize();
    // At least 1×1, since a collapsed panel reports a zero size and a bitmap needs a positive one.
    wxBitmap buffer(std::max(1, size.x), std::max(1, size.y));
    {
        // The memory DC lives in this scope so the bitmap is released from it before
        // ConvertToImage.
        wxMemoryDC memory(buffer);
        memory.SetBackground(*wxWHITE_BRUSH);
        memory.Clear();
        paint_picture(memory, view);
    }
    wxImage image = buffer.ConvertToImage();
    unsigned char* data = image.GetData();
    // The image holds three bytes per pixel (RGB), and each one is flipped; for example, 200
    // becomes 55.
    for (int i = 0, n = image.GetWidth() * image.GetHeight() * 3; i < n; ++i)
        data[i] = static_cast<unsigned char>(255 - data[i]);
    dc.DrawBitmap(wxBitmap(image), 0, 0);
}

void CameraWindow::paint_picture(wxDC& dc, const ViewMatrix& view) {
    if (!bitmap_.IsOk())
        return;
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
    if (!gc)
        return;
    const wxSize size = picture_->GetClientSize();
    // The mirror is applied both to the bitmap, through the matrix, and to the corner points,
    // through to_window.
    const bool flip = draw_mode() & DRAW_MODE_FLIPXY;
    // Picture pixels to window pixels: the view, then the mirror in both axes when flipped.
    auto to_window = [&](PicturePoint p) {
        geom::Point w = view.TransformPoint({p.x, p.y});
        if (flip)
            w = {size.x - w.x, size.y - w.y};
        return wxPoint2DDouble(w.x, w.y);
    };
    // Translate then scale gives the mirror x → size.x − x and y → size.y − y. The view is
    // concatenated after it, so picture points go through the view first and then the mirror. For
    // example, with size.x = 800 a point the view puts at x = 100 lands at 700.
    wxGraphicsMatrix matrix = gc->CreateMatrix();
    if (flip) {
        matrix.Translate(size.x, size.y);
        matrix.Scale(-1, -1);
    }
    matrix.Concat(gc->CreateMatrix(ZMatrix(view)));
    gc->SetTransform(matrix);
    // No smoothing, so each picture pixel shows as a sharp block when zoomed in.
    gc->SetInterpolationQuality(wxINTERPOLATION_NONE);
    gc->DrawBitmap(bitmap_, 0, 0, picture_width_, picture_height_);
    // Back to identity: the outline and marks are drawn in window pixels through to_window, so
    // their lines stay one pixel wide at any zoom.
    gc->SetTransform(gc->CreateMatrix());

    // When the rules give no corners, only the picture is drawn.
    auto corners = rules_->shown_corners();
    if (!corners)
        return;
    std::array<wxPoint2DDouble, 5> outline;
    for (std::size_t i = 0; i < 4; ++i)
        outline[i] = to_window((*corners)[i]);
    // Repeating the first point closes the four-sided outline.
    outline[4] = outline[0];
    gc->SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SHORT_DASH));
    gc->StrokeLines(outline.size(), outline.data());
    // The marks are CORNER_SIZE picture pixels across, at the present zoom.
    const double mark = CORNER_SIZE * std::max(1e-6, std::abs(view.GetScaleX()));
    gc->SetPen(wxPen(*wxBLUE, 1));
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    for (std::size_t i = 0; i < 4; ++i) {
        const wxPoint2DDouble c = outline[i];
        gc->StrokeLine(c.m_x - mark / 2, c.m_y, c.m_x + mark / 2, c.m_y);
        gc->StrokeLine(c.m_x, c.m_y - mark / 2, c.m_x, c.m_y + mark / 2);
        gc->DrawEllipse(c.m_x - mark / 2, c.m_y - mark / 2, mark, mark);
    }
}

// The inverse of the mirror in paint_picture, so a click over a drawn corner maps back to that
// corner's picture point.
geom::Point CameraWindow::unflipped(wxPoint at) const {
    if (!(draw_mode() & DRAW_MODE_FLIPXY))
        return {static_cast<double>(at.x), static_cast<double>(at.y)};
    const wxSize size = picture_->GetClientSize();
    return {static_cast<double>(size.x - at.x), static_cast<double>(size.y - at.y)};
}

// The position is unmirrored and then taken through the panel's navigation into picture pixels. A
// left press is claimed only when the rules accept it as the grab of a corner. The mouse is then
// captured so the drag continues outside the panel. Until the release, motion is fed to the rules,
// and a left or middle button up ends the drag. Every other event returns false and is left to the
// panel.
bool CameraWindow::on_mouse(wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    const geom::Point picture_point =
        picture_->navigation().picture_point(unflipped(event.GetPosition()));
    const PicturePoint at{picture_point.x, picture_point.y};
    if (type == wxEVT_LEFT_DOWN) {
        dragging_corner_ = rules_->press(at);
        if (dragging_corner_) {
            picture_->SetCursor(wxCursor(wxCURSOR_HAND));
            if (!picture_->HasCapture())
                picture_->CaptureMouse();
        }
        return dragging_corner_;
    }
    if (!dragging_corner_)
        return false;
    if (type == wxEVT_MOTION) {
        rules_->drag_to(at);
        return true;
    }
    if (type == wxEVT_LEFT_UP || type == wxEVT_MIDDLE_UP) {
        dragging_corner_ = false;
        rules_->release();
        picture_->SetCursor(wxCursor(wxCURSOR_ARROW));
        if (picture_->HasCapture())
            picture_->ReleaseMouse();
        return true;
    }
    return false;
}

// Opens the window with the default backend.
std::shared_ptr<Object> make_camera_window(Device& device, const OpenArgs& args) {
    return make_window<CameraWindow>(device, args);
}

} // namespace vantrel::gui
