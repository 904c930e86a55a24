#pragma once
// A panel that shows a picture the user can pan and zoom: an off-screen picture of the panel's
// size (at least 1 x 1, made anew on every resize) that the owner's painter draws into, paints
// that only copy it (background erasing suppressed), and the mouse rules of
// ZoomPanNavigation: left or middle drag pans, the wheel zooms about the pointer. The raster
// wizard's preview and the camera's picture are both one of these.
//
// Everything here runs on the GUI thread; a worker hands its results over and asks the owner,
// who posts a redraw() through the kernel's run_later.
#include "gui/raster/zoom_pan_navigation.h"
#include "gui/wx/offscreen_panel.h"

#include <functional>
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/string.h>

namespace vantrel::gui {

class ZoomPanView : public OffscreenPanel {
public:
    // Draws the owner's content onto the off-screen picture, already cleared to white, under
    // the view (picture pixels to window pixels).
    using Painter = std::function<void(wxDC& dc, const ViewMatrix& view)>;

    explicit ZoomPanView(wxWindow* parent, wxWindowID id = wxID_ANY);

    void set_painter(Painter painter) { painter_ = std::move(painter); }
    // The kernel's mouse_zoom_invert: the wheel's two directions swapped.
    void set_zoom_invert(bool invert) { zoom_invert_ = invert; }

    // Every mouse event goes here first; true takes it (the camera's corner dragging), false
    // leaves it to the pan and zoom.
    std::function<bool(wxMouseEvent& event)> on_mouse_first;
    // After a pan or zoom changed the view (the view is redrawn already).
    std::function<void()> on_view_changed;
    // The right button went down at that window point.
    std::function<void(wxPoint at)> on_right_click;

    ZoomPanNavigation& navigation() { return navigation_; }
    const ViewMatrix& view() const { return navigation_.view(); }
    // Fits box (picture pixels) into the panel's present size.
    void fit(const geom::BBox& box, double buffer = 0.0);

private:
    void draw(wxDC& dc) override;
    void on_mouse(wxMouseEvent& event);
    void end_drag();

    ZoomPanNavigation navigation_;
    Painter painter_;
    bool zoom_invert_ = false;
};

// Draws the picture with its top left at the picture's (0, 0) under the view, each pixel a
// crisp block (a one-bit picture shows its dots when zoomed in). `stands_for` is the size of the
// picture the view measures when `image` is a shrunk copy of it. Only the part inside the
// window is scaled, so a large picture costs what the window shows. A view that turns or skews
// is drawn through a graphics context instead.
void draw_under_view(wxDC& dc, const wxImage& image, const ViewMatrix& view,
                     wxSize stands_for = wxDefaultSize);

// A line of bold 14-point black text at the window's (0, 0): "Processing...", "No image...".
void draw_status_text(wxDC& dc, const wxString& text);

} // namespace vantrel::gui
