/*
 * Shows a device's Scene module in a wx panel and connects it to the toolkit. The constructor
 * opens the module, builds the widgets over the element store, and schedules a RedrawJob on the
 * device. That job's painter renders into buffer_ and forces a paint, and the paint only copies
 * the buffer. Mouse, magnify and zoom-gesture events are turned into MouseInfo, named by
 * scene_event_for, and passed to the scene at mirrored positions when the display is flipped.
 * detach must run before the device goes away; it stops the schedule, drops the painter and closes
 * the module once.
 */
#include "gui/wx/frame/scene_panel.h"

#include "gui/mouse_routing.h"
#include "gui/render/draw_mode.h"
#include "gui/scene/scene_settings.h"
#include "gui/wx/wx_canvas.h"
#include "kernel/kernel.h"

#include <algorithm>
#include <utility>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

namespace vantrel::gui {

namespace {

// Values outside the listed cases fall back to the arrow.
wxStockCursor stock_cursor(Cursor cursor) {
    switch (cursor) {
    case Cursor::arrow:
        return wxCURSOR_ARROW;
    case Cursor::sizing:
        return wxCURSOR_SIZING;
    case Cursor::size_we:
        return wxCURSOR_SIZEWE;
    case Cursor::size_ns:
        return wxCURSOR_SIZENS;
    case Cursor::size_nwse:
        return wxCURSOR_SIZENWSE;
    case Cursor::size_nesw:
        return wxCURSOR_SIZENESW;
    }
    return wxCURSOR_ARROW;
}

// Wheel and modifier fields are read for every kind; scene_event_for decides which of them matter.
MouseInfo mouse_info(const wxMouseEvent& event, MouseKind kind, bool captured) {
    MouseInfo m;
    m.kind = kind;
    m.captured = captured;
    m.horizontal = event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL;
    m.rotation = event.GetWheelRotation();
    m.dragging = event.Dragging();
    m.shift = event.ShiftDown();
    m.control = event.ControlDown();
    m.alt = event.AltDown();
    m.meta = event.MetaDown();
    return m;
}

// Types not listed give nullopt, and on_mouse then hands the event back to the toolkit.
std::optional<MouseKind> kind_of(const wxEventType type) {
    if (type == wxEVT_MOUSEWHEEL)
        return MouseKind::wheel;
    if (type == wxEVT_MIDDLE_DOWN)
        return MouseKind::middle_down;
    if (type == wxEVT_MIDDLE_UP)
        return MouseKind::middle_up;
    if (type == wxEVT_LEFT_DOWN)
        return MouseKind::left_down;
    if (type == wxEVT_LEFT_UP)
        return MouseKind::left_up;
    if (type == wxEVT_LEFT_DCLICK)
        return MouseKind::left_double;
    if (type == wxEVT_MOTION)
        return MouseKind::motion;
    if (type == wxEVT_RIGHT_DOWN)
        return MouseKind::right_down;
    if (type == wxEVT_RIGHT_UP)
        return MouseKind::right_up;
    return std::nullopt;
}

} // namespace

// When the device has no store, the initializer of context_ makes an empty one and keeps it in
// store_, so store_ is non-null from then on. This works because store_ and scene_ are declared
// before context_, and renderer_ and laser_path_ before widgets_.
ScenePanel::ScenePanel(wxWindow* parent, Device& device)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS)
    , device_(&device)
    , store_(elements::elements_of(device))
    , scene_(std::dynamic_pointer_cast<Scene>(
          device.open_class("module", "Scene",
                            ClassEntry{"Scene",
                                       [](Device& opener, const OpenArgs&) {
                                           // Each Scene built through this entry runs on the
                                           // opener's clock.
                                           return std::make_shared<Scene>(opener.clock());
                                       },
                                       {},
                                       {}})))
    , context_{device, store_ ? *store_ : *(store_ = std::make_shared<elements::Elemental>()),
               *this, tree_}
    , widgets_(std::make_unique<SceneWidgets>(*scene_, context_, renderer_, laser_path_))
    , background_(128, 128, 128)
    , next_frame_timer_(this) {
    SetName("scene");
    // With paint background style, wx does not erase the window; on_paint covers the whole client
    // area with the buffer.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ScenePanel::on_paint, this);
    Bind(wxEVT_SIZE, &ScenePanel::on_size, this);
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_MOUSEWHEEL, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP,
          wxEVT_LEFT_DCLICK, wxEVT_MOTION, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP})
        Bind(type, &ScenePanel::on_mouse, this);
    // Losing the mouse to another window (a menu, a dialog) ends the press; handling the event
    // keeps the toolkit's capture count in balance.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
    // A magnification reaches the scene only when scene_event_for gives it a name.
    Bind(wxEVT_MAGNIFY, [this](wxMouseEvent& event) {
        MouseInfo m;
        m.kind = MouseKind::magnify;
        m.magnification = event.GetMagnification();
        if (auto name = scene_event_for(m))
            send(event.GetPosition(), *name);
    });
    // Only the pinch: the toolkit reports every mouse drag as a pan gesture too, and those
    // steps would pan the view under a drag meant for the selection.
    EnableTouchEvents(wxTOUCH_ZOOM_GESTURE);
    Bind(wxEVT_GESTURE_ZOOM, [this](wxZoomGestureEvent& event) {
        MouseInfo m;
        // The start and end flags choose the kind; every other update is a step.
        m.kind = event.IsGestureStart() ? MouseKind::gesture_start
                 : event.IsGestureEnd() ? MouseKind::gesture_end
                                        : MouseKind::gesture_step;
        m.zoom_factor = event.GetZoomFactor();
        send(event.GetPosition(), *scene_event_for(m));
    });

    // The job only reaches the panel on the GUI thread, through the painter it is given here
    // and takes back in detach; a paint queued after that does nothing.
    Kernel* kernel = dynamic_cast<Kernel*>(&device.device_root());
    RedrawJob::RunLater run_later = [kernel](std::function<void()> fn) {
        if (kernel)
            kernel->run_later(std::move(fn));
    };
    job_ = std::make_shared<RedrawJob>(std::move(run_later));
    // Only one chained frame waits at a time: a new request replaces next_frame_ and restarts the
    // 1 ms timer.
    job_->set_run_next([this](std::function<void()> fn) {
        next_frame_ = std::move(fn);
        next_frame_timer_.StartOnce(1);
    });
    Bind(
        wxEVT_TIMER,
        [this](wxTimerEvent&) {
            // next_frame_ is cleared before the call, so the frame can queue the next one.
            if (auto fn = std::exchange(next_frame_, {}))
                fn();
        },
        next_frame_timer_.GetId());
    // Refresh(false) and Update make the freshly drawn buffer reach the screen at once, without
    // erasing first.
    job_->set_painter([this] {
        draw_buffer();
        Refresh(false);
        Update();
    });
    job_->set_fps(static_cast<double>(scene_settings::fps.get(device)));
    // The scheduled lambda holds the RedrawJob, not the panel, so it can outlive the panel; detach
    // empties the painter for that case.
    scheduled_ = device.add_job([job = job_] { job->refresh_scene(); }, job_->interval());
    request_refresh();
}

ScenePanel::~ScenePanel() {
    detach();
}

// The steps run in this order: cancel the schedule, empty the painter, then take the device. The
// exchange means only the first call closes the module, so the destructor's call after an explicit
// detach does nothing.
void ScenePanel::detach() {
    if (scheduled_)
        scheduled_->cancel();
    scheduled_.reset();
    if (job_)
        job_->set_painter({});
    if (Device* device = device_.exchange(nullptr); device && scene_)
        device->close("module", "Scene");
}

bool ScenePanel::refresh_allowed() {
    Device* device = device_;
    if (!device)
        return false;
    // The draw mode is read again on every request, so a change to its refresh bit takes effect
    // with the next request.
    job_->set_refresh_off((draw_mode_of(*device) & DRAW_MODE_REFRESH) != 0);
    return true;
}

void ScenePanel::request_refresh() {
    if (refresh_allowed())
        job_->request_refresh();
}

void ScenePanel::request_refresh_at_once() {
    if (refresh_allowed())
        job_->request_refresh_at_once();
}

void ScenePanel::set_fps(double fps) {
    job_->set_fps(fps);
    // The running schedule picks up the interval that the new rate gives.
    if (scheduled_)
        scheduled_->set_interval(job_->interval());
}

void ScenePanel::set_cursor(Cursor cursor) {
    SetCursor(wxCursor(stock_cursor(cursor)));
}

geom::Point ScenePanel::window_size() const {
    const wxSize size = GetClientSize();
    return {static_cast<double>(size.x), static_cast<double>(size.y)};
}

void ScenePanel::set_interpreter_mode(std::int64_t mode) {
    background_ = mode == 0 ? wxColour(128, 128, 128) : wxColour(255, 0, 0);
    request_refresh();
}

void ScenePanel::draw_buffer() {
    Device* device = device_;
    if (!device)
        return;
    const std::int64_t mode = draw_mode_of(*device);
    // Each side is clamped to at least 1, so a zero-sized panel still gets a valid bitmap. The
    // bitmap is rebuilt only when the size changes.
    const wxSize size(std::max(1, GetClientSize().x), std::max(1, GetClientSize().y));
    if (!buffer_.IsOk() || buffer_.GetSize() != size)
        buffer_ = wxBitmap(size);
    wxMemoryDC dc(buffer_);
    dc.SetBackground(wxBrush(background_));
    dc.Clear();
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc)
        return;
    if (mode & DRAW_MODE_FLIPXY) {
        // The translate and scale map (x, y) to (w - x, h - y); on an 800 x 600 panel, (10, 20) is
        // drawn at (790, 580).
        gc->Translate(size.x, size.y);
        gc->Scale(-1, -1);
    }
    WxCanvas canvas(gc.get());
    scene_->draw(canvas);
    if (mode & DRAW_MODE_INVERT) {
        // White under the difference composition turns every pixel v into 255 - v.
        gc->SetTransform(gc->CreateMatrix());
        gc->SetCompositionMode(wxCOMPOSITION_DIFF);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(*wxWHITE_BRUSH);
        gc->DrawRectangle(0, 0, size.x, size.y);
    }
}

void ScenePanel::on_paint(wxPaintEvent&) {
    // A paint that comes before the job's first frame draws the buffer itself.
    if (!buffer_.IsOk())
        draw_buffer();
    wxPaintDC dc(this);
    if (buffer_.IsOk())
        dc.DrawBitmap(buffer_, 0, 0);
}

void ScenePanel::on_size(wxSizeEvent& event) {
    event.Skip();
    const wxSize size = GetClientSize();
    // The bed is fitted once, as soon as the panel is larger than 10 x 10; later resizes keep the
    // user's view.
    if (!fitted_ && size.x > 10 && size.y > 10) {
        fitted_ = true;
        widgets_->focus_bed(window_size());
    }
    request_refresh();
}

void ScenePanel::send(const wxPoint& at, const std::string& name) {
    Device* device = device_;
    if (!device)
        return;
    geom::Point p{static_cast<double>(at.x), static_cast<double>(at.y)};
    // The mirrored display takes mirrored pointer positions, so a click lands where it shows.
    if (draw_mode_of(*device) & DRAW_MODE_FLIPXY) {
        const geom::Point size = window_size();
        // This inverts the mapping used in draw_buffer: on 800 x 600, a click at (790, 580)
        // reaches the scene as (10, 20).
        p = {size.x - p.x, size.y - p.y};
    }
    scene_->event(p, name);
}

void ScenePanel::on_mouse(wxMouseEvent& event) {
    const std::optional<MouseKind> kind = kind_of(event.GetEventType());
    if (!kind)
        return event.Skip();
    // Capture is read before this event changes it, so a press reports the state before the press.
    const bool captured = HasCapture();
    const std::optional<std::string> name = scene_event_for(mouse_info(event, *kind, captured));
    switch (*kind) {
    case MouseKind::left_down:
    case MouseKind::middle_down:
        SetFocus();
        // Left and middle presses hold the mouse so a drag keeps reporting outside the panel;
        // right presses only take the focus.
        if (!HasCapture())
            CaptureMouse();
        break;
    case MouseKind::left_up:
    case MouseKind::middle_up:
        if (HasCapture())
            ReleaseMouse();
        break;
    case MouseKind::right_down:
        SetFocus();
        break;
    default:
        break;
    }
    if (name)
        send(event.GetPosition(), *name);
    // The toolkit still needs the presses for focus and double clicks.
    if (*kind != MouseKind::wheel)
        event.Skip();
}

void ScenePanel::zoom(double factor) {
    const geom::Point size = window_size();
    ViewMatrix view = scene_->view();
    // The panel centre stays fixed: with factor 2 on 800 x 600, (400, 300) does not move.
    view.PostScale(factor, factor, size.x / 2, size.y / 2);
    scene_->set_view(view);
    request_refresh();
}

void ScenePanel::zoom_to_size() {
    // min and max order the bound values, so the box is valid whichever corners the store reports.
    // With no bounds, the bed is focused instead, with 0.0 as its second argument.
    if (const std::optional<elements::Bounds> b = store_->bounds())
        focus_viewport_scene(*scene_,
                             geom::BBox(std::min((*b)[0], (*b)[2]), std::min((*b)[1], (*b)[3]),
                                        std::max((*b)[0], (*b)[2]), std::max((*b)[1], (*b)[3])),
                             window_size());
    else
        widgets_->focus_bed(window_size(), 0.0);
    request_refresh();
}

} // namespace vantrel::gui
