#pragma once
// The toolkit's key event as a KeyInfo, so the naming rules stay wx-free.
#include "gui/key_name.h"

#include <optional>
#include <string>
#include <wx/event.h>
#include <wx/wx.h>

namespace vantrel::gui {

KeyInfo key_info(const wxKeyEvent& event);
std::optional<std::string> get_key_name(const wxKeyEvent& event);

} // namespace vantrel::gui
