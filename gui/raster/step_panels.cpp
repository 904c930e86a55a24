/*
 * Describes each raster script step's settings panel as a fixed table of rows and binds one table
 * to a step for editing. panel_kind maps a step's name to a PanelKind, with unknown names mapped
 * to basic, and panel_table returns that kind's table, built once on first use. StepFields
 * presents a ScriptStep as named attributes: "enable" lives on the step itself and every other
 * name lives in its fields. StepForm builds its form from a table whose rows report edits back to
 * it, and it tracks each slider's integer position. It writes reset values and calls changed after
 * edits unless the table is silent. bind must attach a step before edits or resets reach one.
 */
#include "gui/raster/step_panels.h"

#include "gui/windows/slider_row.h"
#include "kernel/base/textform.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace vantrel::gui {

namespace {

// A box's row: any value the step holds reads as ticked or not.
SettingRow step_check(std::string label, std::string tooltip, std::string key, bool initial) {
    // The fallback is the ticked state for a step lacking the field, and any held value is shown
    // as its truthiness.
    return {
        .key = std::move(key),
        .fallback = Value(initial),
        .kind = ControlKind::Check,
        .label = std::move(label),
        .tooltip = std::move(tooltip),
        .check = [](const Value& held) -> std::optional<Value> { return Value(held.truthy()); }};
}

// The Enable box, ticked by default, with a panel-specific tooltip.
SettingRow enable(std::string tooltip) {
    return step_check("Enable", std::move(tooltip), "enable", true);
}

// A slider from `low` to `high` in positions, `initial` where it stands when the step has no
// such field; the field holds the position divided by `scale`, a real number when `real`. The
// read-out shows the field as the step holds it.
struct StepSliderSpec {
    std::string group;
    std::string slider_tooltip;
    std::string readout_tooltip;
    int low = 0, high = 100, initial = 0;
    std::string key;
    int scale = 1;
    bool real = false;
};

// Positions low..high become field values by dividing by scale. Gamma's 0..500 at scale 100 gives
// 0.0..5.0, with a fallback of 1.0 from position 100.
SettingRow step_slider(StepSliderSpec spec) {
    const double scale = spec.scale;
    return {.key = std::move(spec.key),
            .fallback = spec.real ? Value(spec.initial / scale)
                                  : Value(static_cast<std::int64_t>(spec.initial / spec.scale)),
            .kind = ControlKind::ReadOutSlider,
            .label = std::move(spec.group),
            .tooltip = std::move(spec.slider_tooltip),
            .min = spec.low / scale,
            .max = spec.high / scale,
            .check = [](const Value& held) -> std::optional<Value> { return held; },
            .slider_scale = spec.scale,
            .readout_tooltip = std::move(spec.readout_tooltip)};
}

// Builds a list of [x, y] pairs, as used for the tone curve's reset points.
Value points(std::initializer_list<std::pair<int, int>> list) {
    std::vector<Value> items;
    for (const auto& [x, y] : list)
        items.push_back(Value::list({Value(x), Value(y)}));
    return Value::list(std::move(items));
}

std::map<PanelKind, StepPanelTable> make_tables() {
    std::map<PanelKind, StepPanelTable> tables;
    tables[PanelKind::dither] = {PanelKind::dither, "Dither", {enable("Enable Dither")}};
    tables[PanelKind::crop] = {
        PanelKind::crop,
        "Crop",
        {enable("Enable Cropping")},
        "Reset Cropping",
        {{"bounds", Value::tuple({Value(0), Value(0), Value(100), Value(100)})}}};
    tables[PanelKind::resample] = {
        PanelKind::resample,
        "Resample",
        {enable("Enable Resampling"),
         step_check("Maintain Aspect Ratio", "Maintain Aspect Ratio for Resample", "aspect",
                    true)}};
    tables[PanelKind::gamma] = {
        PanelKind::gamma,
        "Gamma",
        {enable("Enable Gamma Shift"),
         step_slider({"Gamma Factor", "Gamma factor slider", "Amount of gamma factor", 0, 500, 100,
                      "factor", 100, true})},
        "Reset Gamma Shift",
        {{"factor", Value(3.5)}}};
    tables[PanelKind::grayscale] = {
        PanelKind::grayscale,
        "Grayscale",
        {enable("Enable Grayscale Convert"),
         step_check("Invert", "Invert Grayscale", "invert", false),
         step_slider(
             {"Red", "Red component amount", "Red Factor", -1000, 1000, 0, "red", 500, true}),
         step_slider({"Green", "Green component control", "Green Factor", -1000, 1000, 0, "green",
                      500, true}),
         step_slider(
             {"Blue", "Blue component control", "Blue Factor", -1000, 1000, 0, "blue", 500, true}),
         step_slider({"Lightness", "", "", 0, 1000, 500, "lightness", 500, true})},
        "",
        {},
        true};
    tables[PanelKind::tone] = {
        PanelKind::tone,
        "Tone Curve",
        {enable("Enable Tone Curve")},
        "Reset Tone Curve",
        {{"values", points({{0, 0}, {100, 150}, {255, 255}})}, {"type", Value("spline")}}};
    tables[PanelKind::sharpen] = {
        PanelKind::sharpen,
        "Sharpen",
        {enable("Enable Sharpen"),
         step_slider({"Percent", "Strength of sharpening in percent", "amount of sharpening in %",
                      0, 1000, 500, "percent"}),
         step_slider({"Radius", "Blur radius for the sharpening operation", "Sharpen radius amount",
                      0, 50, 20, "radius"}),
         step_slider({"Threshold",
                      "Threshold controls the minimum brighteness change to be sharpened.",
                      "Sharpen Threshold Amount", 0, 50, 6, "threshold"})},
        "Sharpen Reset",
        {{"percent", Value(500)}, {"radius", Value(20)}, {"threshold", Value(6)}}};
    tables[PanelKind::contrast] = {
        PanelKind::contrast,
        "Contrast",
        {enable("Enable Contrast"),
         step_slider({"Contrast Amount", "Contrast amount",
                      "Contrast the lights and darks by how much?", -127, 127, 0, "contrast"}),
         step_slider({"Brightness Amount", "Brightness amount",
                      "Make the image how much more bright?", -127, 127, 0, "brightness"})},
        "Reset Contrast",
        {{"contrast", Value(0)}, {"brightness", Value(0)}}};
    tables[PanelKind::halftone] = {
        PanelKind::halftone,
        "Halftone",
        {enable("Enable Halftone"),
         step_check("Black", "Use black rather than white dots", "black", false),
         step_slider(
             {"Sample", "Sample size for halftone dots", "Halftone dot size", 0, 50, 10, "sample"}),
         step_slider(
             {"Angle", "Angle for halftone dots", "Halftone dot angle", 0, 90, 22, "angle"}),
         step_slider({"Oversample", "Oversampling amount for halftone-dots",
                      "Halftone dot oversampling amount", 0, 50, 2, "oversample"})},
        "Halftone Reset",
        {{"black", Value(false)},
         {"sample", Value(10)},
         {"angle", Value(22.0)},
         {"oversample", Value(2)},
         {"scale", Value(2)}}};
    tables[PanelKind::output] = {
        PanelKind::output,
        "Output",
        {enable("Enable Output"),
         step_check("Replace Image", "Replace image with this output", "replace", true)},
        "",
        {},
        false,
        true,
        {"replace"}};
    tables[PanelKind::basic] = {
        PanelKind::basic, "Enable", {step_check("Enable", "Enable Operation", "enable", true)}};
    return tables;
}

} // namespace

PanelKind panel_kind(std::string_view name) {
    // "unsharp_mask" is the step name behind the Sharpen panel; names not listed here map to
    // basic.
    static const std::map<std::string_view, PanelKind> kinds = {
        {"crop", PanelKind::crop},           {"resample", PanelKind::resample},
        {"grayscale", PanelKind::grayscale}, {"tone", PanelKind::tone},
        {"gamma", PanelKind::gamma},         {"unsharp_mask", PanelKind::sharpen},
        {"dither", PanelKind::dither},       {"output", PanelKind::output},
        {"contrast", PanelKind::contrast},   {"halftone", PanelKind::halftone}};
    const auto it = kinds.find(name);
    return it == kinds.end() ? PanelKind::basic : it->second;
}

const StepPanelTable& panel_table(PanelKind kind) {
    static const std::map<PanelKind, StepPanelTable> tables = make_tables();
    // Built once on first call; at() throws std::out_of_range for a kind make_tables left out.
    return tables.at(kind);
}

const std::vector<std::string>& dither_choices() {
    static const std::vector<std::string> choices = {
        "Floyd-Steinberg", "Jarvis, Judice, Ninke", "Stucki",     "Atkinson", "Burkes",
        "Sierra",          "Ordered 4x4",           "Ordered 8x8"};
    return choices;
}

std::vector<std::string> StepFields::attribute_names() const {
    // "enable" comes first, followed by every field key in the fields' own order.
    std::vector<std::string> names{"enable"};
    for (const auto& [key, value] : step_->fields)
        names.push_back(key);
    return names;
}

std::optional<Value> StepFields::get_attr(std::string_view name) const {
    if (name == "enable")
        return Value(step_->enable);
    if (const Value* v = step_->field(name))
        return *v;
    return std::nullopt;
}

SetResult StepFields::set_attr(std::string_view name, Value value) {
    if (name == "enable") {
        // enable accepts only a bool. Every other name accepts any value and is stored in the
        // fields.
        if (!value.is_bool())
            return SetResult::BadValue;
        step_->enable = value.as_bool();
        return SetResult::Ok;
    }
    step_->fields.set(std::string(name), std::move(value));
    return SetResult::Ok;
}

namespace {

std::vector<SettingRow> rows_reporting_to(const StepPanelTable& table,
                                          std::function<void(std::size_t, const Value&)> edited) {
    std::vector<SettingRow> rows = table.rows;
    // Each copied row gets an after callback carrying its own index, so one handler can tell the
    // rows apart.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].after = [edited, i](const Value& value) { edited(i, value); };
    return rows;
}

} // namespace

StepForm::StepForm(const StepPanelTable& table, std::function<void()> changed)
    : table_(&table)
    , changed_(std::move(changed))
    , form_(rows_reporting_to(
          table, [this](std::size_t row, const Value& value) { edited(row, value); })) {
    // One position per row; rows that are not sliders keep 0.
    positions_.assign(table.rows.size(), 0);
}

void StepForm::bind(planning::ScriptStep* step) {
    step_ = step;
    // Binding null drops the fields, so the form edits nothing. A new step gets fresh StepFields
    // and slider positions re-read from its values.
    fields_ = step ? std::make_unique<StepFields>(*step) : nullptr;
    form_.bind(fields_.get());
    place_sliders();
}

// Recomputes each slider's position from the value the form currently shows for that row.
void StepForm::place_sliders() {
    const auto& rows = table_->rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].kind == ControlKind::ReadOutSlider)
            positions_[i] = slider_position(rows[i], form_.value(i));
}

void StepForm::edited(std::size_t row, const Value& value) {
    const auto& rows = table_->rows;
    if (rows[row].kind == ControlKind::ReadOutSlider) {
        // The edit came from the slider: rounding finds its position again, where cutting
        // could fall one short of it.
        const double position = std::round(value.to_real().value_or(0.0) * rows[row].slider_scale);
        positions_[row] = static_cast<int>(
            std::clamp(position, double(slider_low(rows[row])), double(slider_high(rows[row]))));
        // For a table with sliders_write_all, every slider's current value is written into the
        // step, not only the edited one, so fields the step lacked get written too.
        if (table_->sliders_write_all && fields_)
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i].kind == ControlKind::ReadOutSlider)
                    fields_->set_attr(rows[i].key, slider_value(rows[i], positions_[i]));
    }
    notify();
}

void StepForm::reset() {
    // Without a bound step there is nothing to reset.
    if (!step_)
        return;
    for (const auto& [field, value] : table_->reset_values)
        step_->fields.set(field, value);
    // Sliders are re-placed from the reset values before the form is refilled, so positions and
    // controls agree.
    place_sliders();
    notify();
    form_.refill();
}

void StepForm::notify() {
    // A silent table never asks for a new pass, whatever is edited.
    if (!table_->silent && changed_)
        changed_();
}

// The step's name is the only argument given to the pattern.
std::string basic_enable_label(const planning::ScriptStep& step, const std::string& pattern) {
    return format_text(pattern, {Value(step.name)});
}

} // namespace vantrel::gui
