#include "gui/wx/windows/pending_edit.h"

#include <wx/event.h>
#include <wx/toplevel.h>

namespace vantrel::gui {

void commit_pending_edit(wxWindow& frame) {
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus || wxGetTopLevelParent(focus) != &frame)
        return;
    // Only the handlers of the control hear it: the toolkit's own focus is left as it is.
    wxFocusEvent leaving(wxEVT_KILL_FOCUS, focus->GetId());
    leaving.SetEventObject(focus);
    focus->GetEventHandler()->ProcessEvent(leaving);
}

} // namespace vantrel::gui
