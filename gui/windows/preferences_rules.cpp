/*
 * Gives the head position relative to the home corner, in whole scene units.
 */
#include "gui/windows/preferences_rules.h"

#include "kernel/elements/laser_operation.h"
#include "platform/geom/scene_units.h"

#include <cmath>

namespace vantrel::gui {

HomeAdjust home_adjust_at(double head_x, double head_y, double bed_width_mm, double bed_height_mm,
                          bool home_right, bool home_bottom) {
    // A far corner subtracts the bed's length converted to scene units and truncated. A near
    // corner subtracts nothing, so the head position is only truncated.
    const auto corner = [](double mm, bool far) {
        return far ? std::trunc(mm * geom::SCENE_UNITS_PER_MM) : 0.0;
    };
    return {static_cast<std::int64_t>(std::trunc(head_x - corner(bed_width_mm, home_right))),
            static_cast<std::int64_t>(std::trunc(head_y - corner(bed_height_mm, home_bottom)))};
}

} // namespace vantrel::gui
