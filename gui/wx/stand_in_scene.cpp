/*
 * Paints a simple scene panel. It clears to grey, draws the device's bed as a white rectangle
 * scaled and centred to fit the panel, then outlines each element's transformed bounding box in
 * its stroke colour, or black without one. The bed size comes from the device's bed_width and
 * bed_height attributes, defaulting to 310 by 210, multiplied by MILS_IN_MM. A resize refreshes
 * the whole panel. Once detach() clears the device pointer, painting shows only the grey
 * background.
 */
#include "gui/wx/stand_in_scene.h"

#include "gui/wx/gui_module.h"
#include "gui/wx/text.h"
#include "kernel/elements/elemental.h"
#include "kernel/elements/model_lock.h"

#include <algorithm>
#include <wx/dcbuffer.h>
#include <wx/graphics.h>

namespace vantrel::gui {
namespace {

// Accepts an integer or real attribute; a missing attribute or any other type gives the fallback.
double setting_or(Device& device, const char* key, double fallback) {
    auto value = device.get_attr(key);
    if (value && value->is_int())
        return static_cast<double>(value->as_int());
    if (value && value->is_real())
        return value->as_real();
    return fallback;
}

} // namespace

StandInScene::StandInScene(wxWindow* parent, Device& device)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS)
    , device_(&device) {
    // wxAutoBufferedPaintDC requires the wxBG_STYLE_PAINT background style, and the paint handler
    // clears the background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &StandInScene::on_paint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // The whole layout depends on the size, so every resize repaints everything; Skip lets the
        // default size handling run too.
        Refresh();
        event.Skip();
    });
}

void StandInScene::on_paint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxColour(128, 128, 128)));
    dc.Clear();
    if (!device_)
        return;
    wxSize size = GetClientSize();
    double bed_w = setting_or(*device_, "bed_width", 310) * MILS_IN_MM;
    double bed_h = setting_or(*device_, "bed_height", 210) * MILS_IN_MM;
    if (size.x < 10 || size.y < 10 || bed_w <= 0 || bed_h <= 0)
        return;
    // The bed fills the panel with a tenth of margin, as the real scene starts.
    double scale = std::min(size.x / (bed_w * 1.2), size.y / (bed_h * 1.2));
    double left = (size.x - bed_w * scale) / 2;
    double top = (size.y - bed_h * scale) / 2;
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc)
        return;
    gc->SetBrush(*wxWHITE_BRUSH);
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->DrawRectangle(left, top, bed_w * scale, bed_h * scale);
    auto store = elements::elements_of(*device_);
    if (!store)
        return;
    // The lock is held through the whole loop, so the element list and each box are read under it.
    auto lock = elements::lock_model();
    for (const auto& element : store->elems()) {
        auto box = element->transformed_bbox();
        // Elements that give no box are left out.
        if (!box)
            continue;
        wxColour colour(0, 0, 0);
        if (element->has_stroke_value()) {
            colour =
                wxColour(element->stroke->red(), element->stroke->green(), element->stroke->blue());
        }
        gc->SetPen(wxPen(colour, 1));
        gc->SetBrush(*wxTRANSPARENT_BRUSH);
        // Boxes are scaled and offset exactly as the bed is, so they are placed relative to the
        // bed's top-left corner.
        gc->DrawRectangle(left + box->min_x * scale, top + box->min_y * scale,
                          (box->max_x - box->min_x) * scale, (box->max_y - box->min_y) * scale);
    }
}

} // namespace vantrel::gui
