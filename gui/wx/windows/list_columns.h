#pragma once
// The columns of a report list as wide as their headers and texts: the widths a window's table
// gives are the least a column has, and a wider header (a translated one) or text (a device's
// name, a port's path) widens its column rather than being cut.
#include <span>

class wxListCtrl;

namespace vantrel::gui {

// `least` holds a width in pixels for each column, in order; columns beyond it keep theirs.
void fit_list_columns(wxListCtrl& list, std::span<const int> least);

} // namespace vantrel::gui
