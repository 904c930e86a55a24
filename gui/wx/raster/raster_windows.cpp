/*
 * Puts the raster wizard's factory into the device's window registry under its window name.
 */
#include "gui/wx/raster/raster_windows.h"

#include "gui/window_names.h"
#include "gui/wx/windows/window_factories.h"

namespace vantrel::gui {

void register_raster_windows(Device& kernel) {
    add_window(kernel, window_names::RasterWizard, make_raster_wizard_window);
}

} // namespace vantrel::gui
