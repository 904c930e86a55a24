#pragma once
// What the plotter reads from the objects its commands carry. Commands carry planning's PlotPath
// (with the design's box taken when the job started) and PlotRaster; other objects are read
// through HalvornDevice's shape reader.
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

// Reads a PlotPath.
std::optional<PlotShape> read_plot_shape_object(const Object& object);

} // namespace vantrel::plotter
