#pragma once
// Geometry the DXF entities need beyond the geometry library: the object coordinate system,
// bulge arcs, splines as Beziers, the unit table and the colour index.
#include "io/dxf_model.h"
#include "platform/geom/matrix.h"
#include "platform/geom/path.h"

#include <optional>
#include <span>

namespace vantrel::io::dxf {

// The map from an entity's object coordinate system (extrusion N, elevation z) onto the
// world's x-y plane by the arbitrary axis algorithm. Identity for N = (0, 0, 1) and z = 0.
geom::Matrix ocs_to_world(const Vec3& extrusion, double elevation = 0.0);

// The path through the vertices, an arc wherever the bulge carried from the previous vertex
// is not 0; closed (with the last bulge's arc back to the first vertex) when asked. Drawing
// frame (y up): a positive bulge turns counter-clockwise.
geom::Path bulge_path(std::span<const Vertex> vertices, bool closed);

// A circular arc from start to end degrees, counter-clockwise in the y-up frame.
geom::Path arc_path(geom::Point centre, double radius, double start_degrees, double end_degrees);

// Cubic (or lower) Bezier pieces of a B-spline found by knot insertion, starting with a move
// to the first piece's start. Rational splines and degrees above 3 are approximated by 16
// lines per piece; a spline whose knots do not fit its control points gives lines through
// the control points. A spline of fit points alone is a cubic through them, along the
// entity's end tangents where it gives them.
geom::Path spline_path(const Spline& spline);

// Scene units (1/1000 inch) per drawing unit for an $INSUNITS code; nothing for 0 and for a
// code the table does not hold.
std::optional<double> scene_units_per_unit(int insunits);

// The ACI palette colour 0xRRGGBB, nothing for a number the palette does not hold.
std::optional<unsigned> aci_rgb(int aci);

} // namespace vantrel::io::dxf
