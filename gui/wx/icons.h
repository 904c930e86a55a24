#pragma once
// The icon set as bitmaps. In dark mode (set by the application from the system's window
// colour) black pictograms are shown white; colour pictures are left alone because only pure
// black pixels change.
#include "gui/icons/icon_data.h"

#include <string_view>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/wx.h>

namespace vantrel::gui {

void set_dark_mode(bool dark);
bool dark_mode();
// The system's rule: a window background whose red part is below 127.
bool system_is_dark();

class InvertibleIcon {
public:
    explicit InvertibleIcon(const IconData& data);
    const IconData& data() const { return *data_; }
    wxImage image() const;
    // With `invert` and dark mode, pure black (0, 0, 0) becomes white; every other pixel,
    // its transparency included, is unchanged.
    wxBitmap GetBitmap(bool invert = true) const;

private:
    const IconData* data_;
};

// Black pixels to white, the rest unchanged.
void invert_black(wxImage& image);

// The icon of that name; throws LookupError for a name the set does not hold.
const InvertibleIcon& icon(std::string_view name);
const InvertibleIcon* find_icon(std::string_view name);

} // namespace vantrel::gui
