#pragma once
// The spooler window: the device's queue, read afresh on every queue signal, with "Remove"
// and "Clear All" on a right click.
#include "gui/wx/windows/tool_window.h"
#include "kernel/spool_job.h"

#include <vector>

class wxListCtrl;

namespace vantrel::gui {

class SpoolerWindow final : public ToolWindow {
public:
    SpoolerWindow(Device& device, const OpenArgs& args);

    wxListCtrl* list() const { return list_.get(); }
    // The queue's rows again.
    void refresh();
    // The pop-up's actions on row `row` of the list as last shown.
    void remove_row(long row);
    void clear_all();

private:
    void on_open(Channel& channel) override;
    void popup(long row);

    wxWeakRef<wxListCtrl> list_;
    // The queue as last shown: the pop-up's item is looked up here and removed by identity.
    std::vector<SpoolJobPtr> shown_;
};

} // namespace vantrel::gui
