#pragma once
// The objects that COMMAND_PLOT and COMMAND_RASTER carry from an operation to a device
// interpreter: the element store makes them, the interpreters read them. Header-only.
#include "kernel/base/value.h"
#include "planning/raster_plotter.h"
#include "platform/geom/path.h"

#include <memory>
#include <string>
#include <utility>

namespace vantrel::planning {

// A path in scene units, ready to plot (the element's matrix is applied). Never changed after
// it is sent.
class PlotPath final : public Object {
public:
    explicit PlotPath(geom::Path path)
        : path_(std::make_shared<const geom::Path>(std::move(path))) {}
    explicit PlotPath(std::shared_ptr<const geom::Path> path)
        : path_(std::move(path)) {}
    const geom::Path& path() const { return *path_; }
    const std::shared_ptr<const geom::Path>& shared() const { return path_; }
    std::string repr() const override { return "Path(" + std::to_string(path_->size()) + ")"; }

private:
    std::shared_ptr<const geom::Path> path_;
};

// A raster plotter whose stream the interpreter pulls once.
class PlotRaster final : public Object {
public:
    explicit PlotRaster(std::shared_ptr<const planning::RasterPlotter> plotter)
        : plotter_(std::move(plotter)) {}
    const planning::RasterPlotter& plotter() const { return *plotter_; }
    const std::shared_ptr<const planning::RasterPlotter>& shared() const { return plotter_; }
    std::string repr() const override { return "RasterPlotter()"; }

private:
    std::shared_ptr<const planning::RasterPlotter> plotter_;
};

} // namespace vantrel::planning
