#include "gui/raster/wizard_runner.h"

#include "gui/raster/preview_script.h"
#include "gui/render/laser_render.h"
#include "platform/image/convert.h"
#include "platform/image/enhance.h"
#include "platform/image/geometry.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace vantrel::gui {

namespace {

// The longer side of the preview's picture when the full one is shown; a picture past it is
// shown shrunk (the preview draws the full picture's own pixels when zoomed in past that).
constexpr int preview_maximum = 2048;

} // namespace

WizardRunner::WizardRunner(Pipeline pipeline, StartThread start, Finished finished)
    : pipeline_(std::move(pipeline))
    , start_(std::move(start))
    , finished_(std::move(finished)) {}

WizardRunner::Pipeline WizardRunner::script_pipeline() {
    return [](const image::Image& picture, const geom::Matrix& matrix,
              const planning::RasterScript& steps, const std::function<bool()>& keep_going) {
        return planning::RasterScripts::wizard_image(picture, matrix, steps, keep_going);
    };
}

bool same_input(const WizardInput& a, const WizardInput& b) {
    if (a.picture != b.picture || a.matrix != b.matrix || a.step != b.step ||
        a.steps.size() != b.steps.size())
        return false;
    for (std::size_t i = 0; i < a.steps.size(); ++i) {
        const planning::ScriptStep &x = a.steps[i], &y = b.steps[i];
        if (x.name != y.name || x.enable != y.enable || x.fields.size() != y.fields.size())
            return false;
        for (std::size_t k = 0; k < x.fields.size(); ++k)
            if (x.fields.at_position(k) != y.fields.at_position(k))
                return false;
    }
    return true;
}

void WizardRunner::request(WizardInput input) {
    bool start = false;
    {
        std::lock_guard lock(mutex_);
        if (detached_)
            return;
        if (last_taken_ && same_input(input, *last_taken_)) {
            // Back to what the last pass works on: a pass asked for meanwhile is not wanted.
            needs_update_ = false;
            return;
        }
        input_ = std::move(input);
        needs_update_ = true;
        if (!running_)
            start = running_ = true;
    }
    if (!start)
        return;
    try {
        start_worker(&WizardRunner::loop);
    } catch (...) {
        std::lock_guard lock(mutex_);
        running_ = false;
        throw;
    }
}

void WizardRunner::start_worker(void (WizardRunner::*body)()) {
    start_([self = shared_from_this(), body] { ((*self).*body)(); });
}

void WizardRunner::clear_output() {
    std::lock_guard lock(mutex_);
    const std::uint64_t serial = output_.serial;
    output_ = WizardOutput{};
    output_.serial = serial;
    last_taken_.reset();
}

bool WizardRunner::running() const {
    std::lock_guard lock(mutex_);
    return running_ || full_running_;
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
    if (running_ || full_running_ || !output_.picture || !output_.error.empty())
        return std::nullopt;
    return output_;
}

void WizardRunner::detach() {
    std::lock_guard lock(mutex_);
    detached_ = true;
    needs_update_ = false;
    full_input_.reset();
}

// Whatever ends a worker's loop lets the worker go, so the next request starts a new one; a
// loop that ends normally clears its flag itself, under the lock it tested for work with.
struct WizardRunner::WorkerRelease {
    WizardRunner& runner;
    bool WizardRunner::*running;
    bool done = false;
    ~WorkerRelease() {
        if (done)
            return;
        std::lock_guard lock(runner.mutex_);
        runner.*running = false;
    }
};

void WizardRunner::loop() {
    WorkerRelease release{*this, &WizardRunner::running_};
    for (;;) {
        WizardInput input;
        std::uint64_t generation = 0;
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
            last_taken_ = input_;
            generation = ++generation_;
        }
        int reduction = 1;
        WizardOutput made;
        made.step = input.step;
        try {
            if (input.picture) {
                reduction =
                    preview_reduction(input.steps, input.picture->width(), input.picture->height(),
                                      input.matrix, input.preview_width, input.preview_height);
                std::optional<planning::WizardResult> result = pipeline_(
                    *input.picture, input.matrix, reduced_script(input.steps, reduction), {});
                if (!result)
                    throw std::runtime_error("the picture could not be made");
                made.matrix = result->matrix;
                made.step = result->step ? *result->step / reduction : input.step;
                // Made here rather than on the GUI thread, which then only copies the bytes.
                const image::Image& shown = result->picture;
                made.thumbnail =
                    std::make_shared<const image::Image>(image::to_rgb(image::transparent_to_white(
                        reduction > 1 ? shown : make_thumbnail(shown, preview_maximum))));
                made.shown_width = shown.width() * reduction;
                made.shown_height = shown.height() * reduction;
                if (const auto box = image::content_box(shown))
                    made.content_box = geom::BBox(box->left * reduction, box->upper * reduction,
                                                  box->right * reduction, box->lower * reduction);
                if (reduction == 1)
                    made.picture = std::make_shared<const image::Image>(std::move(result->picture));
            }
        } catch (const std::exception& e) {
            made.error = e.what();
        } catch (...) {
            made.error = "the picture could not be made";
        }
        const bool full_wanted = reduction > 1 && made.error.empty();
        publish(std::move(made));
        if (!full_wanted)
            continue;
        bool start = false;
        {
            std::lock_guard lock(mutex_);
            full_input_ = std::move(input);
            full_generation_ = generation;
            if (!full_running_)
                start = full_running_ = true;
        }
        if (start) {
            try {
                start_worker(&WizardRunner::full_loop);
            } catch (...) {
                std::lock_guard lock(mutex_);
                full_running_ = false;
                throw;
            }
        }
    }
}

void WizardRunner::full_loop() {
    WorkerRelease release{*this, &WizardRunner::full_running_};
    for (;;) {
        WizardInput input;
        std::uint64_t generation = 0;
        {
            std::lock_guard lock(mutex_);
            if (!full_input_ || detached_) {
                full_running_ = false;
                release.done = true;
                return;
            }
            input = std::move(*full_input_);
            full_input_.reset();
            generation = full_generation_;
        }
        const auto current = [this, generation] {
            std::lock_guard lock(mutex_);
            return generation == generation_ && !detached_;
        };
        std::optional<planning::WizardResult> result;
        std::string error;
        try {
            result = pipeline_(*input.picture, input.matrix, input.steps, current);
        } catch (const std::exception& e) {
            error = e.what();
        } catch (...) {
            error = "the picture could not be made";
        }
        std::shared_ptr<const image::Image> picture =
            result ? std::make_shared<const image::Image>(std::move(result->picture)) : nullptr;
        bool report = false;
        {
            std::lock_guard lock(mutex_);
            if (generation == generation_ && !detached_ && (picture || !error.empty())) {
                // The quick picture stays on show; the full one joins it.
                if (picture) {
                    output_.picture = std::move(picture);
                    output_.matrix = result->matrix;
                    output_.step = result->step.value_or(input.step);
                } else {
                    output_.error = error;
                }
                ++output_.serial;
                report = true;
            }
            // Letting the worker go under the same lock, so a newer full pass handed on
            // meanwhile either is taken by this loop or starts a worker of its own.
            if (!full_input_) {
                full_running_ = false;
                release.done = true;
            }
        }
        if (report && finished_)
            finished_();
        if (release.done)
            return;
    }
}

void WizardRunner::publish(WizardOutput made) {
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

} // namespace vantrel::gui
