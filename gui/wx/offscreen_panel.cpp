/*
 * Keeps the panel's content in an off-screen bitmap, so a paint only copies it. redraw() rebuilds
 * the bitmap through the subclass's draw(), and each resize calls redraw().
 */
#include "gui/wx/offscreen_panel.h"

#include <algorithm>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

namespace vantrel::gui {

OffscreenPanel::OffscreenPanel(wxWindow* parent, wxWindowID id, const wxSize& size, long style)
    : wxPanel(parent, id, wxDefaultPosition, size, style) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Erasing is swallowed so nothing is painted on screen between the bitmap copies.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        if (picture_.IsOk())
            dc.DrawBitmap(picture_, 0, 0);
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        redraw();
        // Skip lets the toolkit's own size handling run after the redraw.
        event.Skip();
    });
}

void OffscreenPanel::redraw() {
    const wxSize client = GetClientSize();
    // Sides are kept at least 1, so a collapsed 0 x 30 client gets a 1 x 30 bitmap.
    const wxSize size(std::max(1, client.x), std::max(1, client.y));
    if (!picture_.IsOk() || picture_.GetSize() != size)
        picture_ = wxBitmap(size);
    {
        wxMemoryDC dc(picture_);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        draw(dc);
    }
    // false: the bitmap covers the client, so no erase is asked.
    Refresh(false);
}

} // namespace vantrel::gui
