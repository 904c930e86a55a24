#pragma once
// Prepares a job list before it is spooled: removes texts from cut and engrave operations,
// scales for a rotary attachment, resamples pictures onto the raster grid, renders raster
// operations into one picture, and orders cuts. The steps work on the job's own copies of the
// operations and elements, never on the live design: copies the caller made, or, from the live
// operations, copies made only of what the job keeps.
#include "kernel/elements/element.h"
#include "kernel/elements/laser_operation.h"
#include "planning/job_steps.h"
#include "platform/geom/bbox.h"
#include "platform/image/image.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace vantrel {
class Device;
} // namespace vantrel

namespace vantrel::planning {

// One entry of a job list: an operation copy, a job step, or a note the job window shows.
using JobEntry = std::variant<elements::OperationPtr, JobStep, std::string>;
using JobList = std::vector<JobEntry>;

struct PreparationStep {
    // "strip_text", "scale_for_rotary", "actualize", "make_image" or "optimize_cuts".
    std::string name;
    std::function<void()> run;
};

// Renders an operation's elements inside bounds (scene units) into one picture at the raster
// step. The element renderer provides it; without one, raster operations are left as they are.
using Rasterizer = std::function<std::shared_ptr<const image::Image>(
    const elements::LaserOperation& operation, const geom::BBox& bounds, std::int64_t step)>;

// The rasteriser every new preprocessor starts with. The program's start-up sets it once,
// before any job runs (the renderer lives above this room); tests may set and clear it.
void set_default_rasterizer(Rasterizer rasterizer);
const Rasterizer& default_rasterizer();

class OperationPreprocessor {
public:
    OperationPreprocessor() = default;

    // The device whose settings (rotary, scale_x, scale_y, current_x, current_y) the rotary
    // step reads; may be null (no rotary). Not owned.
    Device* device = nullptr;
    Rasterizer rasterizer = default_rasterizer();

    // Remembers the list (shared with the caller, changed in place by execute) and appends
    // the steps it needs; steps queued before are kept.
    void process(std::shared_ptr<JobList> operations);
    // The same from the live operations of the design, without copying every element first:
    // the list gets a copy of each operation's settings holding the design's own elements,
    // which the steps read where they are. A step that changes an element changes a copy put
    // in its place, and execute() ends by copying every element the list still shares, so the
    // job stays as it was whatever is edited after. An ordered cut so copies only its joined
    // path, not each shape the path replaces. The caller holds the model lock from here until
    // execute() has returned. Answers the list.
    std::shared_ptr<JobList> process_live(std::span<const elements::OperationPtr> live);
    // Runs the pending steps in order and clears them; a step queued meanwhile waits.
    void execute();

    const std::vector<PreparationStep>& commands() const { return commands_; }
    const std::shared_ptr<JobList>& operations() const { return operations_; }

    // Whether the picture's placement is not a pure scale by the step (step_level, else the
    // element's own raster step, else 1). False for anything but a picture.
    static bool needs_actualization(const elements::Element& element,
                                    std::optional<double> step_level = std::nullopt);
    // Resamples the element's picture onto the raster grid at that step (ceil(box / step)
    // pixels; transparent corners after a rotation; only fully transparent pixels count as
    // empty). Throws ValueError when the raster would be too large; the element is then left
    // as it was.
    static void make_actual(elements::Element& element,
                            std::optional<double> step_level = std::nullopt);
    static std::optional<geom::BBox> bounding_box(std::span<const elements::ElementPtr> elements);

private:
    bool needs_actualize_step() const;
    void queue(const char* name, void (OperationPreprocessor::*step)());

    void strip_text();
    void scale_for_rotary();
    void actualize();
    void make_image();
    void optimize_cuts();
    // Whether the element reaches past what any plotter is allowed by default: the bed (of
    // the device, else the default one) times default_reach_factor.
    bool beyond_reach(const elements::Element& element) const;
    // Puts a copy in place of an element the list still shares with the design.
    void own(elements::ElementPtr& element) const;
    void own_every_element();

    std::shared_ptr<JobList> operations_;
    std::vector<PreparationStep> commands_;
    // The design's elements the list holds (process_live), sorted.
    std::vector<const elements::Element*> borrowed_;
};

} // namespace vantrel::planning
