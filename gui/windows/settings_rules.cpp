/*
 * Maps a pixels-per-inch value to its drop-down entry; 96 matches entry 0, never Custom.
 */
#include "gui/windows/settings_rules.h"

namespace vantrel::gui {

int svg_ppi_entry(double ppi) {
    for (int i = 0; i < SVG_PPI_CUSTOM; ++i)
        if (SVG_PPI_CHOICES[i].ppi == ppi)
            return i;
    return SVG_PPI_CUSTOM;
}

} // namespace vantrel::gui
