#pragma once
// What the plotter reads from the objects its commands carry, and where it finds the extent of
// the design. Commands carry planning's PlotPath and PlotRaster; the element store is not part
// of this library and plugs in through the two hooks of HalvornDevice (a shape reader for other
// objects and a bounds source).
#include "kernel/base/value.h"
#include "planning/plot_objects.h"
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

// The shape of a command's object; nothing for an object that has none.
using ShapeReader = std::function<std::optional<PlotShape>(const Object&)>;
// The bounding box of every element of the store that has one; nothing when none has.
using BoundsSource = std::function<std::optional<geom::BBox>()>;

// Reads a PlotPath.
std::optional<PlotShape> read_plot_shape_object(const Object& object);

} // namespace vantrel::plotter
