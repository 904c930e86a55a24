#pragma once
// The settings and rotary windows' rules without the toolkit: the unit table, the SVG pixels
// per inch list and field, and the rotary scales.
#include "kernel/device_setting.h"
#include "platform/geom/scene_units.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::gui {

// One unit radio and the kernel values it sets. `convert` is scene units (1/1000 inch) per
// display unit; `marks` the grid spacing in display units. The millimetre factor is the
// rounded one the position fields use too, not the kernel's SCENE_UNITS_PER_MM default.
struct UnitChoice {
    const char* caption;
    double convert;
    const char* name;
    std::int64_t marks;
};
inline constexpr std::array<UnitChoice, 4> UNIT_CHOICES{{
    {"mm", geom::ROUNDED_SCENE_UNITS_PER_MM, "mm", 10},
    {"cm", geom::ROUNDED_SCENE_UNITS_PER_MM * 10, "cm", 1},
    {"inch", geom::SCENE_UNITS_PER_INCH, "inch", 1},
    {"mils", 1.0, "mil", 1000},
}};

// The SVG drop-down: its entries and the pixels per inch each gives ("Custom" gives 96).
struct SvgPpiChoice {
    const char* label;
    double ppi;
};
inline constexpr std::array<SvgPpiChoice, 4> SVG_PPI_CHOICES{{
    {"96 px/in Inkscape", 96.0},
    {"72 px/in Illustrator", 72.0},
    {"90 px/in Old Inkscape", 90.0},
    {"Custom", 96.0},
}};
inline constexpr int SVG_PPI_CUSTOM = 3;
// The kernel's pixels per inch of an SVG file that gives no size of its own.
inline const DeviceSetting<double> svg_ppi_setting{"svg_ppi", 96.0};

// The entry a value selects: 96, 72 and 90 their own, any other value "Custom".
int svg_ppi_entry(double ppi);
} // namespace vantrel::gui
