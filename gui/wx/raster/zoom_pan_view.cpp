/*
 * Implements the pan-and-zoom panel and two drawing helpers for it. The constructor sends the
 * mouse events it binds to on_mouse. on_mouse first offers each event to the owner's
 * on_mouse_first hook, then turns presses, releases, motion and the wheel into calls on the
 * ZoomPanNavigation member. Only a motion or wheel that reports a change brings a redraw and the
 * on_view_changed call. draw, the OffscreenPanel override, hands the off-screen DC and the
 * navigation's current view to the owner's painter. draw_under_view paints an image under such a
 * view: for an upright view with positive scales it crops and block-scales only the visible
 * pixels, and for any other view it goes through a graphics context.
 */
#include "gui/wx/raster/zoom_pan_view.h"

#include "gui/wx/zmatrix.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

namespace vantrel::gui {

namespace {

// Window positions are whole pixels; navigation works in doubles.
geom::Point point_of(const wxPoint& p) {
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}

} // namespace

ZoomPanView::ZoomPanView(wxWindow* parent, wxWindowID id)
    : OffscreenPanel(parent, id, wxDefaultSize, wxTAB_TRAVERSAL | wxWANTS_CHARS) {
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_RIGHT_DOWN,
          wxEVT_MOTION, wxEVT_MOUSEWHEEL, wxEVT_ENTER_WINDOW})
        Bind(type, &ZoomPanView::on_mouse, this);
    // Losing the mouse to a menu or a dialog ends the drag; handling the event keeps the
    // toolkit's capture count in balance.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { navigation_.release(); });
}

void ZoomPanView::fit(const geom::BBox& box, double buffer) {
    const wxSize size = GetClientSize();
    // Each client dimension is raised to at least 1, so a panel that is not laid out yet (0 x 0)
    // still gives the fit a nonzero size. Fitting does not redraw; the caller asks for that.
    navigation_.fit(
        box, {static_cast<double>(std::max(1, size.x)), static_cast<double>(std::max(1, size.y))},
        buffer);
}

void ZoomPanView::draw(wxDC& dc) {
    // With no painter set, nothing is drawn over the picture.
    if (painter_)
        painter_(dc, navigation_.view());
}

void ZoomPanView::end_drag() {
    navigation_.release();
    // wxWidgets asserts when ReleaseMouse is called without holding the capture, so the capture is
    // checked first.
    if (HasCapture())
        ReleaseMouse();
}

void ZoomPanView::on_mouse(wxMouseEvent& event) {
    // When the owner's hook returns true, the event is not passed on to pan and zoom.
    if (on_mouse_first && on_mouse_first(event))
        return;
    const wxEventType type = event.GetEventType();
    const geom::Point at = point_of(event.GetPosition());
    bool changed = false;
    if (type == wxEVT_ENTER_WINDOW) {
        // Entering the window takes the keyboard focus, so key events reach the panel without a
        // click first.
        SetFocus();
    } else if (type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN) {
        navigation_.press(at);
        // Capturing keeps motion and button-up events coming while a drag leaves the window. The
        // check stops a second press (left then middle) from capturing twice, which would leave
        // one capture unreleased after end_drag.
        if (!HasCapture())
            CaptureMouse();
    } else if (type == wxEVT_LEFT_UP || type == wxEVT_MIDDLE_UP) {
        end_drag();
    } else if (type == wxEVT_MOTION) {
        changed = navigation_.move(at);
    } else if (type == wxEVT_MOUSEWHEEL) {
        changed = navigation_.wheel(event.GetWheelRotation(), at, zoom_invert_);
    } else if (type == wxEVT_RIGHT_DOWN) {
        // A right press ends any drag first, so a menu opened by on_right_click cannot leave a
        // press pending in the navigation.
        end_drag();
        if (on_right_click)
            on_right_click(event.GetPosition());
    }
    // Only motion and the wheel can set this; presses and releases never redraw or report a
    // change.
    if (changed) {
        redraw();
        if (on_view_changed)
            on_view_changed();
    }
}

void draw_under_view(wxDC& dc, const wxImage& image, const ViewMatrix& view, wxSize stands_for) {
    if (!image.IsOk() || image.GetWidth() < 1 || image.GetHeight() < 1)
        return;
    geom::Matrix m = view.matrix();
    // For example, a 100 x 50 shrunk copy standing for a 400 x 200 picture appends scaling(4, 4),
    // so each copy pixel covers four picture pixels under the view.
    if (stands_for.x > 0 && stands_for.y > 0)
        m = m * geom::Matrix::scaling(static_cast<double>(stands_for.x) / image.GetWidth(),
                                      static_cast<double>(stands_for.y) / image.GetHeight());
    // The fast path needs an upright view with positive scales. The negated comparisons also send
    // a NaN scale down the graphics path.
    if (m.b != 0 || m.c != 0 || !(m.a > 0) || !(m.d > 0)) {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::CreateFromUnknownDC(dc));
        if (!gc)
            return;
        gc->SetTransform(gc->CreateMatrix(ZMatrix(m)));
        gc->DrawBitmap(wxBitmap(image), 0, 0, image.GetWidth(), image.GetHeight());
        return;
    }
    const wxSize window = dc.GetSize();
    // The source pixels whose blocks reach into the window, one more on each side.
    const auto first = [](double window_edge, double offset, double scale) {
        // Gives the index of the source pixel whose block covers that window coordinate along one
        // axis.
        return std::floor((window_edge - offset) / scale);
    };
    // Example: with a = 4, e = -10 and a window 100 wide, x0 = floor(10 / 4) = 2 and x1 =
    // floor(110 / 4) + 1 = 28, each clamped to the image's width.
    const int x0 = std::clamp(static_cast<int>(first(0, m.e, m.a)), 0, image.GetWidth());
    const int y0 = std::clamp(static_cast<int>(first(0, m.f, m.d)), 0, image.GetHeight());
    const int x1 = std::clamp(static_cast<int>(first(window.x, m.e, m.a)) + 1, 0, image.GetWidth());
    const int y1 =
        std::clamp(static_cast<int>(first(window.y, m.f, m.d)) + 1, 0, image.GetHeight());
    if (x1 <= x0 || y1 <= y0)
        return;
    // With the numbers above, left = -10 + 2 * 4 = -2 and the right edge is -10 + 28 * 4 = 102, so
    // 26 source pixels are scaled to 104 window pixels drawn from x = -2.
    const double left = m.e + x0 * m.a, top = m.f + y0 * m.d;
    const int width = static_cast<int>(std::lround(m.e + x1 * m.a - left));
    const int height = static_cast<int>(std::lround(m.f + y1 * m.d - top));
    if (width < 1 || height < 1)
        return;
    // Only the visible part is copied and scaled, so the cost follows the window's size, not the
    // picture's.
    const wxImage part = image.GetSubImage(wxRect(x0, y0, x1 - x0, y1 - y0));
    // Nearest-neighbour scaling keeps each source pixel a solid block; the last argument draws the
    // bitmap with its mask.
    dc.DrawBitmap(wxBitmap(part.Scale(width, height, wxIMAGE_QUALITY_NEAREST)),
                  static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)), true);
}

void draw_status_text(wxDC& dc, const wxString& text) {
    dc.SetFont(wxFont(wxFontInfo(14).Bold()));
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(text, 0, 0);
}

} // namespace vantrel::gui
