#pragma once
// The raster wizard's worker: runs the script over the picture off the GUI thread and keeps
// requests from piling up. A request made while a pass runs marks one more pass; any number of
// them during that pass give exactly one, run on the newest inputs. The pass works on a
// snapshot (a copy of the steps, the picture shared as it is never written, its matrix) taken
// under the runner's lock, so the GUI thread may go on editing its own copy of the steps. The
// result is published under the same lock; the worker never touches the model lock or a
// toolkit object, and the GUI thread makes its bitmap from the result's thumbnail.
#include "planning/raster_scripts.h"
#include "platform/geom/bbox.h"
#include "platform/geom/matrix.h"
#include "platform/image/image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace vantrel::gui {

// What a pass works on.
struct WizardInput {
    // Null: no image is chosen, and a pass makes no picture.
    std::shared_ptr<const image::Image> picture;
    geom::Matrix matrix;
    // The step the result takes when no resample step ran: the element's raster step.
    std::int64_t step = 1;
    planning::RasterScript steps;
};

// What a pass made.
struct WizardOutput {
    std::shared_ptr<const image::Image> picture; // null when there is none
    geom::Matrix matrix;
    std::int64_t step = 1;
    // The picture as RGB on white for showing, its longer side capped; the box of its non-zero
    // pixels (nothing when it is all black), which the preview is fitted to.
    std::shared_ptr<const image::Image> thumbnail;
    std::optional<geom::BBox> content_box;
    // The pipeline's message when the pass failed (the picture is then the last good one).
    std::string error;
    // Counts the passes that finished, so the GUI thread knows a new picture from the last.
    std::uint64_t serial = 0;
};

// Made with std::make_shared: the worker holds the runner alive to the end of its pass.
class WizardRunner : public std::enable_shared_from_this<WizardRunner> {
public:
    using Pipeline = std::function<planning::WizardResult(const image::Image& picture,
                                                          const geom::Matrix& matrix,
                                                          const planning::RasterScript& steps)>;
    // Starts the loop on a thread of its own (the device's `threaded`).
    using StartThread = std::function<void(std::function<void()> loop)>;
    // Called on the worker after each pass, outside the lock (the wizard posts a repaint).
    using Finished = std::function<void()>;

    WizardRunner(Pipeline pipeline, StartThread start, Finished finished);
    // The pipeline of the raster scripts, the thumbnail capped at `maximum` pixels a side.
    static Pipeline script_pipeline();

    WizardRunner(const WizardRunner&) = delete;
    WizardRunner& operator=(const WizardRunner&) = delete;

    // A new picture is wanted from these inputs. Starts the worker when none runs, else leaves
    // the request to the running one.
    void request(WizardInput input);
    // The image is chosen anew: the last result is dropped (nothing to show until the next
    // pass).
    void clear_output();

    bool running() const;
    bool pending() const;
    WizardOutput output() const;
    // The result Apply may take: nothing while a pass runs or before any picture was made.
    std::optional<WizardOutput> output_for_apply() const;

    // The window is going away: a running pass finishes but nothing more is run or reported.
    void detach();

private:
    void loop();

    Pipeline pipeline_;
    StartThread start_;
    Finished finished_;
    mutable std::mutex mutex_;
    WizardInput input_;
    WizardOutput output_;
    bool needs_update_ = false;
    bool running_ = false;
    bool detached_ = false;
};

} // namespace vantrel::gui
