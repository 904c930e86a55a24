#pragma once
// What the plotter reads from the objects its commands carry, and where it finds the extent of
// the design. The element store is not part of this library: it plugs in through the two
// hooks of HalvornDevice (a shape reader and a bounds source), and until it does the plotter
// reads its own PlotShapeObject and RasterObject.
#include "kernel/base/value.h"
#include "planning/raster_plotter.h"
#include "platform/geom/bbox.h"
#include "platform/geom/path.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantrel::plotter {

// A path in scene units (1/1000 inch), or an image, which the plotter cuts as the outline of
// its box.
struct PlotShape {
    geom::Path path;
    std::optional<geom::BBox> image_box;
};

class PlotShapeObject : public Object {
public:
    explicit PlotShapeObject(PlotShape shape)
        : shape(std::move(shape)) {}
    std::string repr() const override { return "PlotShapeObject()"; }
    PlotShape shape;
};

// A raster plotter as a command's object.
class RasterObject : public Object {
public:
    explicit RasterObject(std::shared_ptr<const planning::RasterPlotter> plotter)
        : plotter(std::move(plotter)) {}
    std::string repr() const override { return "RasterObject()"; }
    std::shared_ptr<const planning::RasterPlotter> plotter;
};

// The shape of a command's object; nothing for an object that has none.
using ShapeReader = std::function<std::optional<PlotShape>(const Object&)>;
// The bounding box of every element of the store that has one; nothing when none has.
using BoundsSource = std::function<std::optional<geom::BBox>()>;

// Reads PlotShapeObject.
std::optional<PlotShape> read_plot_shape_object(const Object& object);

} // namespace vantrel::plotter
