/*
 * Serves the built-in icon set as bitmaps, with a process-wide dark-mode flag that GetBitmap
 * consults. The list of icons is built once from icon_data and looked up by name. Each icon's PNG
 * bytes are decoded again on every call.
 */
#include "gui/wx/icons.h"

#include "kernel/base/errors.h"

#include <atomic>
#include <string>
#include <vector>
#include <wx/mstream.h>
#include <wx/settings.h>

namespace vantrel::gui {
namespace {

// Atomic, so the flag may be set and read from different threads without a data race.
std::atomic<bool> dark{false};

const std::vector<InvertibleIcon>& all_icons() {
    // Built on first use and never changed afterwards, so the pointers returned by find_icon stay
    // valid for the whole program.
    static const std::vector<InvertibleIcon> icons = [] {
        std::vector<InvertibleIcon> list;
        for (const auto& data : icon_data)
            list.emplace_back(data);
        return list;
    }();
    return icons;
}

} // namespace

void set_dark_mode(bool on) {
    dark.store(on);
}
bool dark_mode() {
    return dark.load();
}

bool system_is_dark() {
    // A window background whose red part is 0 to 126 counts as dark.
    return wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW).Red() < 127;
}

InvertibleIcon::InvertibleIcon(const IconData& data)
    : data_(&data) {}

wxImage InvertibleIcon::image() const {
    // The PNG handler is registered on the first decode only.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(data_->png, data_->length);
    return wxImage(stream, wxBITMAP_TYPE_PNG);
}

void invert_black(wxImage& image) {
    image.Replace(0, 0, 0, 255, 255, 255);
}

wxBitmap InvertibleIcon::GetBitmap(bool invert) const {
    wxImage picture = image();
    if (invert && dark_mode())
        invert_black(picture);
    return wxBitmap(picture);
}

const InvertibleIcon* find_icon(std::string_view name) {
    // A linear search that returns the first entry whose name matches.
    for (const auto& entry : all_icons())
        if (name == entry.data().name)
            return &entry;
    return nullptr;
}

const InvertibleIcon& icon(std::string_view name) {
    if (auto* found = find_icon(name))
        return *found;
    throw LookupError("no icon named " + std::string(name));
}

} // namespace vantrel::gui
