#pragma once
// The GUI's one way to show a page in the user's browser: the main frame's Help and Webpage,
// the about window and the advertisement's pictures all come here. Tests put a recorder in the
// browser's place, so no test run ever starts one.
#include "gui/web_page.h"

#include <string>
#include <string_view>
#include <wx/window.h>

namespace vantrel::gui {

// Starts the browser on the address (the system's default browser unless a test replaced it).
bool open_in_browser(const std::string& url);
// Replaces the browser; an empty function puts the system's back.
void set_browser(OpenBrowser browser);

// Opens the page of the kernel's setting `key`. When nothing opens (no address set, not a web
// address, no browser), the sentence goes to the status bar of `near`'s frame, or of the
// program's main window when that frame has none.
void open_maker_page_from(wxWindow* near, const Device& kernel, std::string_view key);

// Help: the help address, or with none the user guide found beside the program; what could
// not be opened goes to the status bar as above.
void open_help_from(wxWindow* near, const Device& kernel);

} // namespace vantrel::gui
