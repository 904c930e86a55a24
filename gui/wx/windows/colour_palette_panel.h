#pragma once
// The stroke and fill palette of the path and text windows: "Stroke Color" and "Fill Color"
// side by side, each a column of the eight buttons of palette_entries(). A press reports the
// box and the button's colour (nothing for "None").
#include "gui/windows/colour_palette.h"

#include <functional>
#include <wx/panel.h>

namespace vantrel::gui {

class ColourPalettePanel final : public wxPanel {
public:
    using Chosen = std::function<void(PaintBox, const std::optional<geom::Color>&)>;
    ColourPalettePanel(wxWindow* parent, Chosen chosen);

    // The button of a box and entry (0 "None" to 7 black), for tests.
    wxWindow* button(PaintBox box, std::size_t entry) const;

private:
    wxWindow* buttons_[2][8] = {};
};

} // namespace vantrel::gui
