/*
 * Builds the ribbon's row of position controls (X, Y, W, the lock toggle, H and a units choice)
 * and links it to the PositionFields kept in fields_. The controls report user actions to fields_:
 * each keystroke in a box, Enter, lock clicks and unit choices. PositionFields answers through the
 * view methods below to write box texts, read them back, enable the row, pick a unit and redraw
 * the lock.
 */
#include "gui/wx/frame/position_page.h"

#include "gui/wx/icons.h"
#include "gui/wx/text.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace vantrel::gui {

namespace {

// Builds the button face from the locked or unlocked icon, converting it to an image so it can be
// rescaled to 20 x 20 pixels.
wxBitmap lock_bitmap(bool locked) {
    return icon(locked ? "icons8_lock_50" : "icons8_padlock_50")
        .GetBitmap()
        .ConvertToImage()
        .Rescale(20, 20);
}

} // namespace

PositionPage::PositionPage(wxWindow* parent, PositionFields::BoundsSource bounds,
                           PositionFields::ConsoleWrite write)
    : wxPanel(parent)
    , fields_(*this, std::move(bounds), std::move(write)) {
    SetName("position");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Each box is stored in texts_ at its enum's index, so show, text and field can find it by
    // PositionField.
    const auto add_field = [&](PositionField which, const char* label) {
        row->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        auto* text = new wxTextCtrl(this, wxID_ANY, "0", wxDefaultPosition, wxSize(70, -1),
                                    wxTE_PROCESS_ENTER);
        text->SetName(label);
        texts_[static_cast<int>(which)] = text;
        row->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        // wxEVT_TEXT fires on every user edit, so fields_ sees each partial value; the frame's own
        // writes use ChangeValue, so they raise no event here.
        text->Bind(wxEVT_TEXT, [this, which, text](wxCommandEvent&) {
            fields_.typed(which, utf8(text->GetValue()));
        });
        text->Bind(wxEVT_TEXT_ENTER, [this, which](wxCommandEvent&) { fields_.enter(which); });
    };
    add_field(PositionField::x, "X:");
    add_field(PositionField::y, "Y:");
    add_field(PositionField::w, "W:");
    // The lock sits between W and H and starts pressed, which matches the locked icon it is given.
    lock_ = new wxBitmapToggleButton(this, wxID_ANY, lock_bitmap(true));
    lock_->SetValue(true);
    lock_->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { fields_.lock_clicked(); });
    row->Add(lock_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    add_field(PositionField::h, "H:");
    row->Add(new wxStaticText(this, wxID_ANY, tr("Units:")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT,
             4);
    // The order here defines the indices used by units_chosen and set_units: 0 is mm and 4 is %.
    const wxString units[] = {"mm", "cm", "inch", "mil", "%"};
    units_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 5, units);
    units_->SetSelection(0);
    units_->Bind(wxEVT_CHOICE,
                 [this](wxCommandEvent& event) { fields_.units_chosen(event.GetSelection()); });
    row->Add(units_, 0, wxALIGN_CENTER_VERTICAL);
    SetSizerAndFit(row);
    // The row starts disabled; set_enabled changes only the four boxes and the lock, so the units
    // choice stays usable.
    set_enabled(false);
}

void PositionPage::show(PositionField field, const std::string& text) {
    // ChangeValue sends no text event, so the frame's own writes are never typing.
    texts_[static_cast<int>(field)]->ChangeValue(wx_text(text));
}

std::string PositionPage::text(PositionField field) const {
    return utf8(texts_[static_cast<int>(field)]->GetValue());
}

void PositionPage::set_enabled(bool enabled) {
    for (wxTextCtrl* text : texts_)
        text->Enable(enabled);
    lock_->Enable(enabled);
}

void PositionPage::set_units(int index) {
    units_->SetSelection(index);
}

void PositionPage::set_locked_icon(bool locked) {
    lock_->SetBitmap(lock_bitmap(locked));
    lock_->SetValue(locked);
}

} // namespace vantrel::gui
