/*
 * Builds two static boxes, stroke then fill, each with one button per palette entry. A press calls
 * the chosen callback with its box and the entry's colour. buttons_[box][entry] keeps each button
 * for lookup, with row 0 for stroke and row 1 for fill.
 */
#include "gui/wx/windows/colour_palette_panel.h"

#include "gui/wx/text.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace vantrel::gui {

namespace {
constexpr int PALETTE_BUTTON_HEIGHT = 22; // pixels
} // namespace

ColourPalettePanel::ColourPalettePanel(wxWindow* parent, Chosen chosen)
    : wxPanel(parent) {
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    const PaintBox boxes[] = {PaintBox::stroke, PaintBox::fill};
    const char* titles[] = {"Stroke Color", "Fill Color"};
    for (int b = 0; b < 2; ++b) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, tr(titles[b]));
        const auto& entries = palette_entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& entry = entries[i];
            wxString caption;
            // An entry without a colour is the None button: it gets a caption and keeps the
            // default background.
            if (!entry.colour)
                caption = tr("None");
            auto* button = new wxButton(box->GetStaticBox(), wxID_ANY, caption);
            if (entry.colour)
                button->SetBackgroundColour(
                    wxColour(entry.colour->red(), entry.colour->green(), entry.colour->blue()));
            button->SetToolTip(
                wx_text(entry.tooltip([](std::string_view english) { return tr_utf8(english); })));
            // The box and the optional colour are captured by value, so each button reports its
            // own pair.
            button->Bind(wxEVT_BUTTON, [chosen, box = boxes[b], colour = entry.colour](
                                           wxCommandEvent&) { chosen(box, colour); });
            // Eight buttons a column share the window's height: at the toolkit's own button
            // height the last ones would fall below the frame.
            button->SetMinSize(wxSize(-1, PALETTE_BUTTON_HEIGHT));
            box->Add(button, 1, wxEXPAND | wxALL, 1);
            // buttons_ has room for eight entries per box.
            buttons_[b][i] = button;
        }
        columns->Add(box, 1, wxEXPAND | wxALL, 2);
    }
    SetSizer(columns);
}

wxWindow* ColourPalettePanel::button(PaintBox box, std::size_t entry) const {
    // Entries 8 and above return nullptr rather than reading past the eight slots.
    return entry < 8 ? buttons_[box == PaintBox::stroke ? 0 : 1][entry] : nullptr;
}

} // namespace vantrel::gui
