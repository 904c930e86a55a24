#pragma once
// The raster wizard's step panels as tables: for each kind of step, its group, its check
// boxes, its sliders and its reset. A panel edits the wizard's own copy of one step and, after
// each change, asks for a new picture (the output panel excepted). The toolkit side only builds
// the controls these tables name; the rules of the sliders and resets are here.
#include "kernel/attributes.h"
#include "kernel/base/value.h"
#include "planning/raster_scripts.h"

#include <cstdint>
#include <functional>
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

// A slider with a read-only text beside it, in a titled group of its own. The field holds the
// slider's position divided by scale, a real number when `real`, else a whole one.
struct SliderRow {
    std::string group;
    std::string slider_tooltip;
    std::string text_tooltip;
    int min = 0, max = 100, initial = 0;
    std::string field;
    int scale = 1;
    bool real = false;
};

// A check box; "enable" is the step's own flag, anything else a field.
struct CheckRow {
    std::string label;
    std::string tooltip;
    std::string field;
    bool initial = true;
    bool disabled = false;
};

struct StepPanelSpec {
    PanelKind kind = PanelKind::basic;
    std::string group = {};
    std::vector<CheckRow> checks = {}; // the "Enable" box first
    std::vector<SliderRow> sliders = {};
    // A "Reset" button when it has a tooltip: the fields it writes.
    std::string reset_tooltip = {};
    std::vector<std::pair<std::string, Value>> reset_values = {};
    // A change of any slider writes every slider's field (the grayscale weights).
    bool sliders_write_all = false;
    // The changes ask for no new picture (the output panel).
    bool silent = false;
};

const StepPanelSpec& panel_spec(PanelKind kind);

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

// The rules of one panel bound to one step: where its sliders stand, what their texts say,
// what a slider move and a reset write. `changed` asks for a new picture.
class StepPanelRules {
public:
    StepPanelRules(const StepPanelSpec& spec, planning::ScriptStep& step,
                   std::function<void()> changed);

    const StepPanelSpec& spec() const { return *spec_; }
    planning::ScriptStep& step() { return *step_; }

    // The slider's position from its field (the field times the scale, whole part; the
    // initial position when the field is missing or not a number), and its text.
    int position(std::size_t slider) const;
    std::string text(std::size_t slider) const;
    // The slider was moved there: its field (or every slider's, from their positions) is
    // written and a new picture asked for. `positions` are where the sliders stand now.
    void slider_moved(std::size_t slider, const std::vector<int>& positions);
    // A check box was ticked or cleared.
    void check_changed(std::size_t check, bool ticked);
    bool checked(std::size_t check) const;
    // The reset button: its values written, a new picture asked for.
    void reset();

private:
    void write_slider(std::size_t slider, int position);
    void notify();

    const StepPanelSpec* spec_;
    planning::ScriptStep* step_;
    std::function<void()> changed_;
};

// "Enable %s" with the step's name: the basic panel's box once bound. `pattern` is that text
// in the interface's language.
std::string basic_enable_label(const planning::ScriptStep& step,
                               const std::string& pattern = "Enable %s");

} // namespace vantrel::gui
