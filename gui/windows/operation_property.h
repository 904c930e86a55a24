#pragma once
// The operation window's presenter: its rows bound to one operation, the kind switch and its
// effects, the colour through Prompts, the advanced half and the preview's lines. Every edit
// the operation takes is announced once through `changed` (the window sends
// element_property_update with the operation); filling the controls is never an edit.
#include "gui/prompts.h"
#include "gui/windows/locked_target.h"
#include "gui/windows/operation_rules.h"
#include "gui/windows/setting_boxes.h"
#include "kernel/elements/laser_operation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::gui {

class OperationPropertyView {
public:
    virtual ~OperationPropertyView() = default;
    // Selects the kind without it counting as a choice.
    virtual void show_kind(int index) = 0;
    // The raster box, the raster step field ("Pass Through" in place of the step when
    // `effects.raster_step_pass_through`) and the d-ratio controls; then the window's layout.
    virtual void show_kind_effects(const KindEffects& effects) = 0;
    // The colour button's background; nothing for an operation without colour.
    virtual void show_colour(std::optional<geom::Color> colour) = 0;
    // The advanced half shown or hidden, the frame at the size.
    virtual void show_advanced(bool shown, FrameSize size) = 0;
    // The acceleration slider follows its check box.
    virtual void enable_acceleration(bool enabled) = 0;
    // So does the count of passes.
    virtual void enable_passes(bool enabled) = 0;
    // The scan lines changed: draw them again.
    virtual void redraw_preview() = 0;
};

class OperationProperty {
public:
    struct Hooks {
        // The operation was edited (one call per edit).
        std::function<void(const elements::OperationPtr&)> changed = {};
        // A raster direction was chosen: the kernel keeps the last one.
        std::function<void(std::int64_t)> direction_chosen = {};
    };

    OperationProperty(OperationPropertyView& view, Prompts& prompts, Hooks hooks);

    // The rows in their boxes: "Layer" (output, show), "Speed (mm/s)", "Power (ppi)", "Raster"
    // (shown for the raster kinds), "Start Preference", "Options" (the Advanced check), and
    // the advanced half: "Speedcode Advanced", "PPI Advanced", "Passes".
    SettingBoxes& boxes() { return boxes_; }
    const elements::OperationPtr& operation() const { return op_; }

    // Edits `op` from now on: every control shows it, then the kind the choice shows is
    // applied (written back into the operation and announced once).
    void show(const elements::OperationPtr& op);

    void kind_chosen(int index);
    // Asks for a colour preset with the operation's; an answer becomes its opaque colour. The
    // edit is announced whether or not a colour was chosen.
    void colour_clicked();

    // The preview's lines for a panel of that size, kept until the raster step changes.
    const std::vector<PreviewSegment>& preview(int width, int height);

private:
    SettingBoxes::Spec rows();
    void announce();
    void apply_kind();
    void after_edit(const std::string& key, const Value& value);

    OperationPropertyView& view_;
    Prompts& prompts_;
    Hooks hooks_;
    SettingBoxes boxes_;
    elements::OperationPtr op_;
    std::unique_ptr<LockedTarget<elements::LaserOperation>> target_;
    int shown_kind_ = 0;
    std::optional<std::int64_t> preview_step_;
    int preview_width_ = 0, preview_height_ = 0;
    std::vector<PreviewSegment> preview_;
};

} // namespace vantrel::gui
