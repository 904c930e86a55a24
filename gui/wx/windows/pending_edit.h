#pragma once
// The edit a window's focused field still holds. A field takes its text on Enter or when it
// loses the focus; a window that closes is neither, so the skeleton's close path hands the
// focused field the leaving it would have had, and the text it shows is stored first.
#include <wx/window.h>

namespace vantrel::gui {

// The focused control, when it stands in `frame`, is told it loses the focus. GUI thread only.
void commit_pending_edit(wxWindow& frame);

} // namespace vantrel::gui
