#pragma once
// The raster wizard's worker: runs the script over the picture off the GUI thread and keeps
// requests from piling up. A request made while a pass runs marks one more pass; any number of
// them during that pass give exactly one, run on the newest inputs. A picture printed larger
// than the preview shows it is made twice: first a quick pass at the preview's pixel size
// (preview_script.h), shown at once, then the full-size pass on a second worker, which Apply
// and a zoom past the quick picture's pixels take; a newer request stops a full pass at its
// next step and its picture is never shown. The pass works on a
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
    // The preview's size in window pixels; 0: no quick pass, the full one only.
    int preview_width = 0;
    int preview_height = 0;
};

// What a pass made.
struct WizardOutput {
    // The full-size picture, null until its pass is done (or when there is none).
    std::shared_ptr<const image::Image> picture;
    geom::Matrix matrix;
    std::int64_t step = 1;
    // What the preview shows: the quick picture (or the full one, its longer side capped) as
    // RGB on white, standing for `shown_size` full-size pixels; the box of the non-zero pixels
    // in full-size pixels (nothing when all is black), which the preview is fitted to.
    std::shared_ptr<const image::Image> thumbnail;
    int shown_width = 0;
    int shown_height = 0;
    std::optional<geom::BBox> content_box;
    // The pipeline's message when the pass failed (the picture is then the last good one).
    std::string error;
    // Counts the passes that finished, so the GUI thread knows a new picture from the last.
    std::uint64_t serial = 0;
};

// Two inputs make the same picture: the same picture object and placement, and steps equal
// field by field.
bool same_input(const WizardInput& a, const WizardInput& b);

// Made with std::make_shared: the worker holds the runner alive to the end of its pass.
class WizardRunner : public std::enable_shared_from_this<WizardRunner> {
public:
    // Nothing when `keep_going` said no before a step.
    using Pipeline = std::function<std::optional<planning::WizardResult>(
        const image::Image& picture, const geom::Matrix& matrix,
        const planning::RasterScript& steps, const std::function<bool()>& keep_going)>;
    // Starts the loop on a thread of its own (the device's `threaded`).
    using StartThread = std::function<void(std::function<void()> loop)>;
    // Called on the worker after each pass, outside the lock (the wizard posts a repaint).
    using Finished = std::function<void()>;

    WizardRunner(Pipeline pipeline, StartThread start, Finished finished);
    // The pipeline of the raster scripts.
    static Pipeline script_pipeline();

    WizardRunner(const WizardRunner&) = delete;
    WizardRunner& operator=(const WizardRunner&) = delete;

    // A new picture is wanted from these inputs. Starts the worker when none runs, else leaves
    // the request to the running one. Inputs the last pass was already given ask for nothing:
    // the window's several reasons to ask on opening (the script, the image, the signal) give
    // one pass.
    void request(WizardInput input);
    // The image is chosen anew: the last result is dropped (nothing to show until the next
    // pass).
    void clear_output();

    // A pass of either kind runs, or is asked for.
    bool running() const;
    bool pending() const;
    WizardOutput output() const;
    // The result Apply may take: nothing while a pass runs, before any picture was made, or
    // when the last pass failed (the picture on show was made with other settings).
    std::optional<WizardOutput> output_for_apply() const;

    // The window is going away: a running pass finishes but nothing more is run or reported.
    void detach();

private:
    struct WorkerRelease;
    void loop();
    void full_loop();
    void start_worker(void (WizardRunner::*body)());
    // Publishes a made output (or the error beside the last good picture) and reports it.
    void publish(WizardOutput made);

    Pipeline pipeline_;
    StartThread start_;
    Finished finished_;
    mutable std::mutex mutex_;
    WizardInput input_;
    // What the last pass was given, once one has started.
    std::optional<WizardInput> last_taken_;
    WizardOutput output_;
    bool needs_update_ = false;
    bool running_ = false;
    bool detached_ = false;
    // The full-size pass: the input it is to make, the number of the quick pass it belongs
    // to (a newer number makes it useless), and whether its worker runs.
    std::optional<WizardInput> full_input_;
    std::uint64_t generation_ = 0;
    std::uint64_t full_generation_ = 0;
    bool full_running_ = false;
};

} // namespace vantrel::gui
