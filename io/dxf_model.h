#pragma once
// A DXF drawing as read, before any conversion: header values, layers, blocks and entities in
// file order. Coordinates are the file's own (drawing units, y up); entities that live in an
// object coordinate system keep their extrusion so the converter can bring them into world
// coordinates.
#include "kernel/elements/boxed.h"

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantrel::io::dxf {

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
    constexpr bool operator==(const Vec3&) const = default;
};

struct Line {
    Vec3 start, end;
};
struct Circle { // OCS
    Vec3 centre;
    double radius = 0.0;
};
struct Arc { // OCS; angles in degrees, counter-clockwise
    Vec3 centre;
    double radius = 0.0;
    double start_angle = 0.0, end_angle = 0.0;
};
struct Ellipse { // WCS; the parameters in radians
    Vec3 centre, major_axis;
    double ratio = 1.0;
    double start = 0.0, end = 0.0;
};
struct Vertex {
    double x = 0.0, y = 0.0;
    double bulge = 0.0; // tan(included angle / 4) of the arc to the next vertex; > 0 turns left
};
struct Polyline { // OCS: 2-D POLYLINE and LWPOLYLINE
    std::vector<Vertex> vertices;
    double elevation = 0.0;
    bool closed = false;
    bool three_d = false; // 3-D polylines, meshes and polyface meshes give no geometry
    bool lightweight = false; // LWPOLYLINE rather than POLYLINE
};
struct HatchLoop {
    std::vector<Vertex> vertices;
    bool closed = false;
};
struct Hatch { // OCS; only the polyline kind of boundary is kept
    std::vector<HatchLoop> loops;
    double elevation = 0.0;
    std::optional<unsigned> background_rgb; // 0xRRGGBB
};
struct MText { // WCS
    Vec3 insertion;
    double height = 0.0;
    std::string text; // as stored, formatting codes included
};
struct Text { // OCS
    Vec3 insertion;
    double height = 0.0;
    std::string text;
};
struct Solid { // SOLID and TRACE, OCS; corners in the file's order
    std::array<Vec3, 4> corners;
};
struct ControlPoint {
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};
struct Spline { // WCS
    unsigned degree = 0;
    std::vector<double> knots;
    std::vector<ControlPoint> control;
    std::vector<Vec3> fit;
    std::optional<Vec3> start_tangent, end_tangent; // of a curve through the fit points
    bool closed = false;
};
struct Insert { // OCS
    std::string block;
    Vec3 insertion;
    double sx = 1.0, sy = 1.0;
    double angle = 0.0; // degrees
    int columns = 1, rows = 1;
    double column_spacing = 0.0, row_spacing = 0.0;
};

using elements::Boxed;

// Drawings are mostly lines, arcs, circles, polylines and texts: the larger, rarer shapes are
// boxed, so that the entities of the common ones (a drawing holds them all at once) stay small.
using Shape = std::variant<Line, Circle, Arc, Boxed<Ellipse>, Polyline, Hatch, Boxed<MText>, Text,
                           Boxed<Solid>, Boxed<Spline>, Boxed<Insert>>;

struct Entity {
    Shape shape;
    std::string layer;
    int color = 256;                 // ACI; 256 by layer, 0 by block
    std::optional<unsigned> rgb;     // true colour 0xRRGGBB
    Vec3 extrusion{0.0, 0.0, 1.0};
    std::size_t line = 0;            // where the entity starts in the file
};

struct Layer {
    int color = 7; // negative when the layer is off
};

struct Block {
    std::string name;
    Vec3 base;
    std::vector<Entity> entities;
};

struct Drawing {
    std::optional<int> insunits;
    std::map<std::string, Layer, std::less<>> layers;
    std::map<std::string, Block, std::less<>> blocks;
    std::vector<Entity> entities; // the ENTITIES section, in file order
};

// A file that is not a readable DXF: the reason and the 1-based line it was found at.
class ReadError : public std::exception {
public:
    ReadError(std::string reason, std::size_t line);
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& reason() const { return reason_; }
    std::size_t line() const { return line_; }

private:
    std::string reason_, message_;
    std::size_t line_;
};

// Reads ASCII DXF text. Before the reader sees it, every group code and number is checked,
// so a binary or truncated file, a value that does not parse, or text without an ENTITIES
// section is a ReadError rather than a drawing of zeros. `progress` (may be null) is called
// with the fraction of the text checked so far and may throw to stop the read.
Drawing read_dxf(std::string_view text, const std::function<void(double)>& progress = {});

} // namespace vantrel::io::dxf
