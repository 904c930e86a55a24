#pragma once
// The spooler window: the device's queue, read afresh on every queue signal, with "Remove"
// and "Clear All" on a right click.
#include "gui/windows/job_progress_text.h"
#include "gui/windows/spooler_menu.h"
#include "gui/windows/spooler_rows.h"
#include "gui/wx/windows/tool_window.h"
#include "kernel/spool_job.h"

#include <functional>
#include <vector>

class wxListCtrl;

namespace vantrel::gui {

class SpoolerWindow final : public ToolWindow {
public:
    SpoolerWindow(Device& device, const OpenArgs& args);

    wxListCtrl* list() const { return list_.get(); }
    // The queue's rows again, under the row of the job on the line while one runs.
    void refresh();
    // A `pipe;progress` signal's values.
    void show_progress(std::span<const Value> values);
    // The pop-up's actions on row `row` of the list as last shown.
    void remove_row(long row);
    void clear_all();
    // The pop-up of a row; the chooser shows it and gives the id chosen (wxID_NONE for none).
    void popup(long row);
    using MenuChooser = std::function<int(wxMenu&)>;
    // Tests choose for the user; by default the menu pops up under the pointer.
    void set_menu_chooser(MenuChooser chooser) { choose_ = std::move(chooser); }

private:
    void on_open(Channel& channel) override;
    void remove(const SpoolerRowMenu& menu);
    // The queue's row shown at `list_row` (the progress row, when shown, is above them).
    long queue_row(long list_row) const { return progress_ ? list_row - 1 : list_row; }
    void fill_row(long item, const SpoolerRow& row);
    void fit_columns();

    wxWeakRef<wxListCtrl> list_;
    // The queue as last shown: a pop-up's job is taken from here when the menu is made.
    std::vector<SpoolJobPtr> shown_;
    std::optional<ProgressTexts> progress_;
    MenuChooser choose_;
};

} // namespace vantrel::gui
