#pragma once
// The objects that COMMAND_PLOT and COMMAND_RASTER carry from an operation to a device
// interpreter: the operation streams make them, the interpreters read them. Header-only.
#include "kernel/base/value.h"
#include "planning/raster_plotter.h"
#include "platform/geom/bbox.h"
#include "platform/geom/path.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::planning {

// The design as it was when a job started, shared by every path of the job: the box of the
// whole design (none when nothing in it is bounded), the box of each element in it, so that a
// device that refuses one can place its origin by the others, and how many designs the store
// had loaded, and how many times it had been emptied, by then, so that a device sees a new
// design and a new scene.
struct DesignAtStart {
    std::optional<geom::BBox> bounds;
    std::vector<geom::BBox> parts;
    std::uint64_t loads = 0;
    std::uint64_t scenes = 0;
};
using DesignPtr = std::shared_ptr<const DesignAtStart>;

// A path in scene units, ready to plot (the element's matrix is applied), with the design as
// it was when the job started and the name of the element it came from, for messages. Never
// changed after it is sent.
class PlotPath final : public Object {
public:
    // The name is shared: every subpath of one element carries the same one, and the stream of
    // a path of a million subpaths must not copy it a million times.
    using Name = std::shared_ptr<const std::string>;

    explicit PlotPath(geom::Path path, std::optional<geom::BBox> design_bounds = std::nullopt,
                      Name element_name = {})
        : PlotPath(std::make_shared<const geom::Path>(std::move(path)), design_bounds,
                   std::move(element_name)) {}
    explicit PlotPath(std::shared_ptr<const geom::Path> path,
                      std::optional<geom::BBox> design_bounds = std::nullopt,
                      Name element_name = {})
        : PlotPath(std::move(path),
                   design_bounds ? std::make_shared<const DesignAtStart>(
                                       DesignAtStart{design_bounds, {}, 0, 0})
                                 : DesignPtr(),
                   std::move(element_name)) {}
    PlotPath(std::shared_ptr<const geom::Path> path, DesignPtr design, Name element_name)
        : path_(std::move(path))
        , design_(std::move(design))
        , element_name_(std::move(element_name)) {}
    const std::string& element_name() const {
        static const std::string none;
        return element_name_ ? *element_name_ : none;
    }
    const geom::Path& path() const { return *path_; }
    const std::shared_ptr<const geom::Path>& shared() const { return path_; }
    const std::optional<geom::BBox>& design_bounds() const {
        static const std::optional<geom::BBox> none;
        return design_ ? design_->bounds : none;
    }
    // Null when the job gave no design.
    const DesignPtr& design() const { return design_; }
    std::string repr() const override { return "Path(" + std::to_string(path_->size()) + ")"; }

private:
    std::shared_ptr<const geom::Path> path_;
    DesignPtr design_;
    Name element_name_;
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
