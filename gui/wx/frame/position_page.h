#pragma once
// The ribbon's position fields on the toolkit: X, Y, W, H, the aspect lock and the units. The
// logic is the wx-free PositionFields; this page only shows and reports.
#include "gui/position_fields.h"

#include <array>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/wx.h>

namespace vantrel::gui {

class PositionPage final : public wxPanel, public PositionFieldsView {
public:
    PositionPage(wxWindow* parent, PositionFields::BoundsSource bounds,
                 PositionFields::ConsoleWrite write);

    PositionFields& fields() { return fields_; }
    wxTextCtrl* field(PositionField which) const { return texts_[static_cast<int>(which)]; }

    void show(PositionField field, const std::string& text) override;
    std::string text(PositionField field) const override;
    void set_enabled(bool enabled) override;
    void set_units(int index) override;
    void set_locked_icon(bool locked) override;

private:
    std::array<wxTextCtrl*, 4> texts_{};
    wxBitmapToggleButton* lock_ = nullptr;
    wxChoice* units_ = nullptr;
    PositionFields fields_;
};

} // namespace vantrel::gui
