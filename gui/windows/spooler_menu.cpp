/*
 * A row's pop-up keeps the job pointer found at that row, then labels and removes by that pointer,
 * not by position.
 */
#include "gui/windows/spooler_menu.h"

#include "gui/windows/spooler_rows.h"
#include "kernel/spooler.h"

namespace vantrel::gui {

std::optional<SpoolerRowMenu> SpoolerRowMenu::of_row(const std::vector<SpoolJobPtr>& shown,
                                                     long row) {
    // A negative row, a row past the end or a null slot gives no menu, so a menu's job_ is never
    // null.
    if (row < 0 || static_cast<std::size_t>(row) >= shown.size() ||
        !shown[static_cast<std::size_t>(row)])
        return std::nullopt;
    return SpoolerRowMenu(shown[static_cast<std::size_t>(row)]);
}

std::string SpoolerRowMenu::remove_label() const {
    return gui::remove_label(*job_);
}

void SpoolerRowMenu::remove(Spooler& spooler) const {
    spooler.remove(job_);
}

} // namespace vantrel::gui
