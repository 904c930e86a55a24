/*
 * Widens each report-list column to the widest of its header, its rows' text (only when the list
 * has rows) and its given least width.
 */
#include "gui/wx/windows/list_columns.h"

#include <algorithm>
#include <wx/listctrl.h>

namespace vantrel::gui {

void fit_list_columns(wxListCtrl& list, std::span<const int> least) {
    // Only columns that both the list and `least` have are fitted; the rest keep their widths.
    const int count = std::min(list.GetColumnCount(), static_cast<int>(least.size()));
    for (int column = 0; column < count; ++column) {
        list.SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
        int width = list.GetColumnWidth(column);
        if (list.GetItemCount() > 0) {
            list.SetColumnWidth(column, wxLIST_AUTOSIZE);
            width = std::max(width, list.GetColumnWidth(column));
        }
        list.SetColumnWidth(column, std::max(width, least[static_cast<std::size_t>(column)]));
    }
}

} // namespace vantrel::gui
