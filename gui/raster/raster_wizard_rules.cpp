/*
 * Keeps the raster wizard's decisions apart from any window: a private copy of a registered
 * script, the chosen image element with its picture, matrix and raster step, and the selected step
 * row. Every change that should alter the result goes through changed(), which hands a snapshot of
 * those fields to the shared WizardRunner. The runner's output is then read back for the status
 * text, the one-time centering and apply. Order matters: until load_script sets a name, changed()
 * requests nothing, so choosing an image first only records it.
 */
#include "gui/raster/raster_wizard_rules.h"

#include "kernel/elements/model_lock.h"
#include "kernel/registry.h"

#include <algorithm>
#include <fmt/format.h>

namespace vantrel::gui {

RasterWizardRules::RasterWizardRules(std::shared_ptr<WizardRunner> runner)
    : runner_(std::move(runner)) {}

std::vector<std::string> RasterWizardRules::script_names(const Device& device) {
    return device.registry().names("raster_script");
}

std::optional<std::string> RasterWizardRules::refuse_script(const Device& device,
                                                            const std::string& name) {
    // A registered name gives no refusal; any other gets the registered names joined with ", ", or
    // "none" when the registry holds none.
    if (planning::RasterScripts::find(device, name))
        return std::nullopt;
    const auto names = script_names(device);
    std::string known;
    // For names {"Gold", "Stipo"} the first pass adds "Gold" with no separator, because known is
    // still empty, and the second adds ", Stipo".
    for (const auto& n : names)
        known += (known.empty() ? "" : ", ") + n;
    return fmt::format("Raster Script {} is not registered (the scripts are: {}).", name,
                       known.empty() ? "none" : known);
}

bool RasterWizardRules::load_script(const Device& device, const std::string& name) {
    const auto script = planning::RasterScripts::find(device, name);
    if (!script)
        return false;
    script_name_ = name;
    // The script is copied, so later edits through steps() never reach the registered script.
    steps_ = *script;
    // An old row index may not exist in the new script, so the selection is dropped and shown_step
    // falls back to the last step.
    selected_.reset();
    changed();
    return true;
}

bool RasterWizardRules::choose_image(const elements::Elemental& store) {
    const auto lock = elements::lock_model();
    // Only emphasized elements are looked at, in store order; elements without a picture are
    // passed over, and the first with one decides the outcome.
    for (const auto& e : store.elems({.emphasized = true})) {
        const elements::ImagePayload* payload = e->image();
        if (!payload || !payload->image)
            continue;
        // The same element holding the same picture pointer changes nothing, so no new pass is run
        // and there is no recentering. A replaced picture on the same element counts as new.
        if (e == image_ && payload->image == picture_)
            return false;
        image_ = e;
        picture_ = payload->image;
        matrix_ = e->matrix;
        step_ = e->raster_step();
        needs_centering_ = true;
        // Drops the previous image's output, so the status text and apply cannot act on a picture
        // made from another image.
        runner_->clear_output();
        changed();
        return true;
    }
    return false;
}

std::optional<std::size_t> RasterWizardRules::shown_step() const {
    // A selection past the end of the script is ignored. With nothing selected, Gold's six steps
    // show step 5.
    if (selected_ && *selected_ < steps_.size())
        return selected_;
    if (steps_.empty())
        return std::nullopt;
    return steps_.size() - 1;
}

void RasterWizardRules::changed() {
    // Before a script is loaded there is nothing to run (the window chooses its image first).
    if (script_name_.empty())
        return;
    // The runner gets its own snapshot of the current fields, including the preview size last set.
    runner_->request(
        WizardInput{picture_, matrix_, step_, steps_, preview_width_, preview_height_});
}

// No pass is requested here; the new size only reaches the runner with the next changed().
void RasterWizardRules::set_preview_size(int width, int height) {
    preview_width_ = width;
    preview_height_ = height;
}

std::optional<std::string> RasterWizardRules::status_text() const {
    // A running pass is checked first, so "Processing..." shows even before an image is chosen.
    if (runner_->running())
        return std::string("Processing...");
    if (!image_ || !runner_->output().thumbnail)
        return std::string("No image...");
    return std::nullopt;
}

bool RasterWizardRules::take_centering(const WizardOutput& output) {
    // Waits for an output with a thumbnail, then clears the flag so the preview is fitted only
    // once per chosen image.
    if (!needs_centering_ || !output.thumbnail)
        return false;
    needs_centering_ = false;
    return true;
}

ApplyAnswer RasterWizardRules::apply(elements::Elemental& store) {
    // An empty answer (not applied, no refusal) means there is nothing to say to the user.
    if (!image_ || runner_->running())
        return {};
    const WizardOutput shown = runner_->output();
    // The error of the output on show is checked before output_for_apply, so a failed pass is
    // reported even if an earlier picture exists.
    if (!shown.error.empty())
        return {false, fmt::format("These settings make no picture: {}", shown.error)};
    const std::optional<WizardOutput> out = runner_->output_for_apply();
    if (!out)
        return {};
    const auto lock = elements::lock_model();
    const auto& in_design = store.element_slots_in_place();
    // The element may have been deleted while the wizard was open; this check runs under the model
    // lock.
    if (std::find(in_design.begin(), in_design.end(), image_) == in_design.end())
        return {false, "The picture is gone: its element was deleted from the design."};
    // The new pixel size is recorded in the element's values, where resample_pixels_text reads it
    // back.
    image_->values["image_width"] = std::to_string(out->picture->width());
    image_->values["image_height"] = std::to_string(out->picture->height());
    planning::apply_wizard_result(store, image_, {*out->picture, out->matrix, out->step});
    return {true, {}};
}

} // namespace vantrel::gui
