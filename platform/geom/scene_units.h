#pragma once
// The scene's unit: 1/1000 inch. Elements, the bed and every device's coordinates are counted
// in it; settings give the bed in millimetres.
namespace vantrel::geom {

inline constexpr double SCENE_UNITS_PER_INCH = 1000.0;
// Exact: drawings that name their unit (a DXF's millimetres, an SVG's mm) convert at full
// precision, 1000 / 25.4 scene units a millimetre.
inline constexpr double MM_PER_INCH = 25.4;
// Millimetres to scene units (1000 / 25.4 = 39.37007..., to the four places the stored
// settings and the devices' output were always worked out with).
inline constexpr double SCENE_UNITS_PER_MM = 39.3701;
// The rounded figure that the units the user picks (the position fields and the settings
// window's unit table, 393.7 per cm) and the transform dialog's bed lengths have always used.
// Shown lengths are worked out with it; changing it would move what stored files and typed
// lengths mean by a few parts in a million.
inline constexpr double ROUNDED_SCENE_UNITS_PER_MM = 39.37;

} // namespace vantrel::geom
