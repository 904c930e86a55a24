#pragma once
// The raster wizard's step panels as tables of setting rows: for each kind of step, its group,
// its rows bound by key to the step's fields (check boxes, sliders with their read-outs) and its
// reset. A panel edits the wizard's own copy of one step through a StepForm and, after each
// change, asks for a new picture (the output panel excepted). The toolkit side only lays out
// the controls the shared setting controls build for these rows.
#include "gui/windows/setting_form.h"
#include "kernel/attributes.h"
#include "kernel/base/value.h"
#include "planning/raster_scripts.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::gui {

enum class PanelKind {
    crop,
    resample,
    grayscale,
    tone,
    gamma,
    sharpen,
    dither,
    output,
    contrast,
    halftone,
    basic
};

// The panel of a step, by the step's name; any name not listed gets the basic panel.
PanelKind panel_kind(std::string_view step_name);

// A panel's rows are keyed by the step's fields, "enable" being the step's own flag. A Check
// row's box carries its label; a ReadOutSlider row stands in a titled group of its own, its
// label the title. The "Enable" box comes first.
struct StepPanelTable {
    PanelKind kind = PanelKind::basic;
    std::string group = {};
    std::vector<SettingRow> rows = {};
    // A "Reset" button when it has a tooltip: the fields it writes.
    std::string reset_tooltip = {};
    std::vector<std::pair<std::string, Value>> reset_values = {};
    // An edit of any slider writes every slider's field from where it stands (the grayscale
    // weights).
    bool sliders_write_all = false;
    // The changes ask for no new picture (the output panel).
    bool silent = false;
    // Rows whose control is shown but never enabled.
    std::vector<std::string> fixed = {};
};

const StepPanelTable& panel_table(PanelKind kind);

// The choices of the dither panel's drop-down (shown, disabled, the first chosen).
const std::vector<std::string>& dither_choices();

// One step's fields by name, for the setting rows: "enable" is the step's flag.
class StepFields final : public Reflectable {
public:
    explicit StepFields(planning::ScriptStep& step)
        : step_(&step) {}
    std::vector<std::string> attribute_names() const override;
    std::optional<Value> get_attr(std::string_view name) const override;
    SetResult set_attr(std::string_view name, Value value) override;

private:
    planning::ScriptStep* step_;
};

// A panel's rows bound to one step at a time. Each accepted edit is followed by what the table
// adds (the other weights written from where their sliders stand) and a call of `changed`,
// which asks for a new picture (never for a silent table).
class StepForm {
public:
    StepForm(const StepPanelTable& table, std::function<void()> changed);
    StepForm(const StepForm&) = delete;
    StepForm& operator=(const StepForm&) = delete;

    const StepPanelTable& table() const { return *table_; }
    SettingForm& form() { return form_; }
    // The step (which outlives the form or its next binding) is shown; null unbinds.
    void bind(planning::ScriptStep* step);
    // Null until bound.
    planning::ScriptStep* step() const { return step_; }

    // The reset button: its values written, a new picture asked for, every row shown again.
    void reset();

private:
    void edited(std::size_t row, const Value& value);
    // Where each slider stands, from the step's fields, as the slider shows them.
    void place_sliders();
    void notify();

    const StepPanelTable* table_;
    std::function<void()> changed_;
    SettingForm form_;
    planning::ScriptStep* step_ = nullptr;
    std::unique_ptr<StepFields> fields_;
    // A position per row; only the sliders' are read.
    std::vector<int> positions_;
};

// "Enable %s" with the step's name: the basic panel's box once bound. `pattern` is that text
// in the interface's language.
std::string basic_enable_label(const planning::ScriptStep& step,
                               const std::string& pattern = "Enable %s");

} // namespace vantrel::gui
