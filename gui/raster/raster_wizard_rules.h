#pragma once
// The raster wizard without the toolkit: the script being edited (the wizard's own copy of a
// registered one), the image it prepares (the first emphasized picture of the store), the
// step whose panel is shown, the worker's requests, and Apply. The frame (gui/wx/raster/) shows
// and reports; everything it decides is here.
#include "gui/raster/step_panels.h"
#include "gui/raster/wizard_runner.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"
#include "planning/raster_scripts.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::gui {

// What a press of the process button came to.
struct ApplyAnswer {
    bool applied = false;
    // Why nothing was applied, for the user; empty when there is nothing to say (a pass still
    // runs, or there is no image).
    std::string refusal;
};

class RasterWizardRules {
public:
    static constexpr const char* default_script = "Gold";

    // `runner` does the passes; the rules ask it for one after every change.
    explicit RasterWizardRules(std::shared_ptr<WizardRunner> runner);

    // The names of the registered scripts, in registry order.
    static std::vector<std::string> script_names(const Device& device);
    // The error a name that is not registered gets; nothing for a registered one.
    static std::optional<std::string> refuse_script(const Device& device, const std::string& name);

    // The edited script becomes a copy of the registered one and a pass is asked for; false,
    // with nothing changed, for a name that is not registered.
    bool load_script(const Device& device, const std::string& name);
    const std::string& script_name() const { return script_name_; }
    planning::RasterScript& steps() { return steps_; }

    // The first emphasized picture of the store, in store order, becomes the image (the last
    // picture dropped, the preview to be fitted anew, a pass asked for); none, or the image
    // already chosen with the same picture, leaves the image as it was. True when one was
    // newly chosen. Takes the model lock.
    bool choose_image(const elements::Elemental& store);
    const elements::ElementPtr& image() const { return image_; }

    // The step list's selection (nothing: no row selected); the shown panel's step is the
    // selected one, else the last of the script.
    void select(std::optional<std::size_t> row) { selected_ = row; }
    std::optional<std::size_t> shown_step() const;

    // A step changed: a pass on the steps as they now stand.
    void changed();
    // The preview's size in window pixels, which the quick pass is made for.
    void set_preview_size(int width, int height);

    // "Processing..." while a pass runs, "No image..." without image or picture, else nothing.
    std::optional<std::string> status_text() const;
    // True once, after the first picture of a newly chosen image: the preview is fitted to it.
    bool take_centering(const WizardOutput& output);

    // Puts the last picture on the element (replaced whole, its matrix, its raster step, its
    // size values, locked, altered). Nothing changes while a pass runs, when no picture has
    // been made, when the last pass failed (the picture on show was made with other settings:
    // the refusal repeats the pass's error) or when the element has left the design. Takes the
    // model lock.
    ApplyAnswer apply(elements::Elemental& store);

private:
    std::shared_ptr<WizardRunner> runner_;
    std::string script_name_;
    planning::RasterScript steps_;
    std::optional<std::size_t> selected_;
    elements::ElementPtr image_;
    std::shared_ptr<const image::Image> picture_;
    geom::Matrix matrix_;
    std::int64_t step_ = 1;
    bool needs_centering_ = true;
    int preview_width_ = 0;
    int preview_height_ = 0;
};

} // namespace vantrel::gui
