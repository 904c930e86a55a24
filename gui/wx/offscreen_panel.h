#pragma once
// A panel shown from an off-screen picture of its client size (at least 1 x 1, made anew when
// the size changes): a paint only copies the picture (background erasing suppressed), and
// redraw() clears it to white, lets the subclass draw into it and shows it. A resize redraws.
// GUI thread only; a worker asks its owner, who posts redraw() through run_later.
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/panel.h>

namespace vantrel::gui {

class OffscreenPanel : public wxPanel {
public:
    OffscreenPanel(wxWindow* parent, wxWindowID id, const wxSize& size, long style);

    // Draws the off-screen picture again now and shows it.
    void redraw();
    const wxBitmap& picture() const { return picture_; }

protected:
    // Draws the content onto the picture, already cleared to white (pixels of the panel).
    virtual void draw(wxDC& dc) = 0;

private:
    wxBitmap picture_;
};

} // namespace vantrel::gui
