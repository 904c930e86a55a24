#include "gui/raster/wizard_runner.h"

#include "gui/render/laser_render.h"
#include "platform/image/convert.h"
#include "platform/image/enhance.h"
#include "platform/image/geometry.h"

#include <exception>
#include <utility>

namespace vantrel::gui {

namespace {

// The longer side of the preview's picture; a picture past it is shown shrunk.
constexpr int preview_maximum = 2048;

} // namespace

WizardRunner::WizardRunner(Pipeline pipeline, StartThread start, Finished finished)
    : pipeline_(std::move(pipeline))
    , start_(std::move(start))
    , finished_(std::move(finished)) {}

WizardRunner::Pipeline WizardRunner::script_pipeline() {
    return [](const image::Image& picture, const geom::Matrix& matrix,
              const planning::RasterScript& steps) {
        return planning::RasterScripts::wizard_image(picture, matrix, steps);
    };
}

void WizardRunner::request(WizardInput input) {
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        if (detached_)
            return;
        input_ = std::move(input);
        needs_update_ = true;
        if (!running_)
            start = running_ = true;
    }
    if (!start)
        return;
    try {
        start_([self = shared_from_this()] { self->loop(); });
    } catch (...) {
        std::lock_guard lock(mutex_);
        running_ = false;
        throw;
    }
}

void WizardRunner::clear_output() {
    std::lock_guard lock(mutex_);
    const std::uint64_t serial = output_.serial;
    output_ = WizardOutput{};
    output_.serial = serial;
}

bool WizardRunner::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

bool WizardRunner::pending() const {
    std::lock_guard lock(mutex_);
    return needs_update_;
}

WizardOutput WizardRunner::output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

std::optional<WizardOutput> WizardRunner::output_for_apply() const {
    std::lock_guard lock(mutex_);
    if (running_ || !output_.picture)
        return std::nullopt;
    return output_;
}

void WizardRunner::detach() {
    std::lock_guard lock(mutex_);
    detached_ = true;
    needs_update_ = false;
}

void WizardRunner::loop() {
    // Whatever ends the loop lets the worker go, so the next request starts a new one.
    struct Release {
        WizardRunner& runner;
        bool done = false;
        ~Release() {
            if (done)
                return;
            std::lock_guard lock(runner.mutex_);
            runner.running_ = false;
        }
    } release{*this};
    for (;;) {
        WizardInput input;
        {
            // Testing for more work and letting the worker go are one step, so a request that
            // comes while the loop ends either is seen here or starts a new worker.
            std::lock_guard lock(mutex_);
            if (!needs_update_ || detached_) {
                running_ = false;
                release.done = true;
                return;
            }
            needs_update_ = false;
            input = input_;
        }
        WizardOutput made;
        made.step = input.step;
        try {
            if (input.picture) {
                planning::WizardResult result =
                    pipeline_(*input.picture, input.matrix, input.steps);
                made.matrix = result.matrix;
                made.step = result.step.value_or(input.step);
                // Made here rather than on the GUI thread, which then only copies the bytes.
                made.thumbnail = std::make_shared<const image::Image>(image::to_rgb(
                    image::transparent_to_white(make_thumbnail(result.picture, preview_maximum))));
                if (const auto box = image::content_box(result.picture))
                    made.content_box = geom::BBox(box->left, box->upper, box->right, box->lower);
                made.picture = std::make_shared<const image::Image>(std::move(result.picture));
            }
        } catch (const std::exception& e) {
            made.error = e.what();
        } catch (...) {
            made.error = "the picture could not be made";
        }
        bool report = false;
        {
            std::lock_guard lock(mutex_);
            if (!made.error.empty()) {
                // The last good picture stays on show beside the message.
                const std::string error = std::move(made.error);
                made = output_;
                made.error = error;
            }
            made.serial = output_.serial + 1;
            output_ = std::move(made);
            report = !detached_;
        }
        if (report && finished_)
            finished_();
    }
}

} // namespace vantrel::gui
