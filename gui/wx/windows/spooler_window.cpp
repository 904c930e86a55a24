/*
 * Shows the device's spool queue in a report list that refresh rebuilds from a fresh snapshot on
 * every queue signal, with one extra row on top for the job being sent while progress signals
 * describe it. shown_ keeps the jobs of the last rebuild, and queue_row maps a list row onto them
 * past the progress row. That way a right click's menu, made by popup, names the job the user saw
 * even if the queue moves before the choice. The choice goes to the spooler and the list is
 * rebuilt. A chooser set by tests replaces the pop-up under the pointer.
 */
#include "gui/wx/windows/spooler_window.h"

#include "devices/link/line_progress.h"
#include "gui/window_names.h"
#include "gui/windows/spooler_rows.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/list_columns.h"
#include "gui/wx/windows/window_factories.h"
#include "kernel/spooler.h"

#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/sizer.h>

namespace vantrel::gui {

SpoolerWindow::SpoolerWindow(Device&, const OpenArgs& args)
    : ToolWindow(window_names::JobSpooler, args) {
    auto* list = new wxListCtrl(frame(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
    list->SetName("spooler_list");
    list->SetToolTip(tr("List and modify the queued operations"));
    // Columns are numbered in the order spooler_columns gives them; each starts at its spec's
    // width, which fit_columns later keeps as the least width.
    int column = 0;
    for (const auto& spec : spooler_columns())
        list->InsertColumn(column++, tr(spec.title), wxLIST_FORMAT_LEFT, spec.width);
    // list_ is a weak reference, so every method reads it through get() and does nothing once the
    // control is gone.
    list_ = list;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list, 1, wxEXPAND);
    frame()->SetSizer(sizer);
    fit_columns();
    // The event's index is a list row, not a queue row; popup converts it.
    list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK,
               [this](wxListEvent& event) { popup(event.GetIndex()); });
}

void SpoolerWindow::on_open(Channel&) {
    // The listener also gets the queue signal last delivered; until one comes the list stays
    // empty.
    listeners().listen(owner(), SPOOLER_QUEUE_SIGNAL, [this](const SignalArgs&) { refresh(); });
    listeners().listen(owner(), link::PROGRESS_SIGNAL,
                       [this](const SignalArgs& args) { show_progress(args); });
}

void SpoolerWindow::show_progress(std::span<const Value> values) {
    const auto figures = link::progress_figures(values);
    auto texts = figures ? progress_texts(*figures,
                                          [](std::string_view english) { return tr_utf8(english); })
                         : std::nullopt;
    // Only a full refresh adds or drops the top row: the first signal with texts while none is
    // shown gives true, as does a signal without texts while one is shown.
    const bool row_comes_or_goes = texts.has_value() != progress_.has_value();
    progress_ = std::move(texts);
    wxListCtrl* list = list_.get();
    // An empty list goes through refresh too, because it has no row 0 to fill in place.
    if (row_comes_or_goes || !list || list->GetItemCount() == 0) {
        refresh();
        return;
    }
    // Otherwise only the top row's cells are rewritten, and the queue rows below are left as they
    // are.
    if (progress_ && device())
        fill_row(0, spooler_progress_row(*progress_, tr_utf8("Sending"), owner().device_name()));
}

void SpoolerWindow::fill_row(long item, const SpoolerRow& row) {
    wxListCtrl* list = list_.get();
    // Sets only the cells whose text differs from what is shown.
    for (std::size_t column = 0; column < row.size(); ++column)
        if (list->GetItemText(item, static_cast<int>(column)) != wx_text(row[column]))
            list->SetItem(item, static_cast<int>(column), wx_text(row[column]));
}

void SpoolerWindow::refresh() {
    wxListCtrl* list = list_.get();
    if (!list || !device())
        return;
    auto spooler = spooler_of(owner());
    // Without a spooler, shown_ becomes empty and only the progress row, if any, is listed.
    shown_ = spooler ? spooler->snapshot() : std::vector<SpoolJobPtr>{};
    list->DeleteAllItems();
    auto rows = spooler_rows(shown_, owner().device_name());
    // Putting the progress row first moves every queue row down by one, which queue_row undoes.
    if (progress_)
        rows.insert(rows.begin(),
                    spooler_progress_row(*progress_, tr_utf8("Sending"), owner().device_name()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // InsertItem fills the first column; SetItem fills the remaining ones.
        long item = list->InsertItem(static_cast<long>(i), wx_text(rows[i][0]));
        for (std::size_t column = 1; column < rows[i].size(); ++column)
            list->SetItem(item, static_cast<int>(column), wx_text(rows[i][column]));
    }
    fit_columns();
}

void SpoolerWindow::fit_columns() {
    wxListCtrl* list = list_.get();
    if (!list)
        return;
    std::vector<int> least;
    for (const auto& spec : spooler_columns())
        least.push_back(spec.width);
    fit_list_columns(*list, least);
}

void SpoolerWindow::remove_row(long row) {
    // queue_row turns a list row into an index into shown_; the progress row becomes -1, for which
    // no menu comes.
    if (auto menu = SpoolerRowMenu::of_row(shown_, queue_row(row)))
        remove(*menu);
}

void SpoolerWindow::remove(const SpoolerRowMenu& menu) {
    if (!device())
        return;
    // Even without a spooler the list is rebuilt.
    if (auto spooler = spooler_of(owner()))
        menu.remove(*spooler);
    refresh();
}

void SpoolerWindow::clear_all() {
    if (!device())
        return;
    if (auto spooler = spooler_of(owner()))
        spooler->clear_queue();
    refresh();
}

void SpoolerWindow::popup(long row) {
    // The job is taken now: while the menu is open, queue signals show the list afresh.
    const auto row_menu = SpoolerRowMenu::of_row(shown_, queue_row(row));
    if (!row_menu || !frame())
        return;
    wxMenu menu;
    // Fresh ids on each pop-up cannot clash with ids already in use.
    const int remove_id = wxWindow::NewControlId();
    const int clear_id = wxWindow::NewControlId();
    menu.Append(remove_id, wx_text(row_menu->remove_label()));
    menu.Append(clear_id, tr("Clear All"));
    // Any other result, such as wxID_NONE, does nothing.
    const int chosen = choose_ ? choose_(menu) : frame()->GetPopupMenuSelectionFromUser(menu);
    if (chosen == remove_id)
        remove(*row_menu);
    else if (chosen == clear_id)
        clear_all();
}

std::shared_ptr<Object> make_spooler_window(Device& device, const OpenArgs& args) {
    return make_window<SpoolerWindow>(device, args);
}

} // namespace vantrel::gui
