#include "gui/raster/step_panels.h"

#include "kernel/base/textform.h"

#include <cmath>
#include <map>

namespace vantrel::gui {

namespace {

CheckRow enable(std::string tooltip) {
    return {"Enable", std::move(tooltip), "enable", true, false};
}

Value points(std::initializer_list<std::pair<int, int>> list) {
    std::vector<Value> items;
    for (const auto& [x, y] : list)
        items.push_back(Value::list({Value(x), Value(y)}));
    return Value::list(std::move(items));
}

std::map<PanelKind, StepPanelSpec> make_specs() {
    std::map<PanelKind, StepPanelSpec> specs;
    specs[PanelKind::dither] = {PanelKind::dither, "Dither", {enable("Enable Dither")}};
    specs[PanelKind::crop] = {
        PanelKind::crop,
        "Crop",
        {enable("Enable Cropping")},
        {},
        "Reset Cropping",
        {{"bounds", Value::tuple({Value(0), Value(0), Value(100), Value(100)})}}};
    specs[PanelKind::resample] = {
        PanelKind::resample,
        "Resample",
        {enable("Enable Resampling"),
         {"Maintain Aspect Ratio", "Maintain Aspect Ratio for Resample", "aspect", true, false}}};
    specs[PanelKind::gamma] = {PanelKind::gamma,
                               "Gamma",
                               {enable("Enable Gamma Shift")},
                               {{"Gamma Factor", "Gamma factor slider", "Amount of gamma factor", 0,
                                 500, 100, "factor", 100, true}},
                               "Reset Gamma Shift",
                               {{"factor", Value(3.5)}}};
    specs[PanelKind::grayscale] = {
        PanelKind::grayscale,
        "Grayscale",
        {enable("Enable Grayscale Convert"),
         {"Invert", "Invert Grayscale", "invert", false, false}},
        {{"Red", "Red component amount", "Red Factor", -1000, 1000, 0, "red", 500, true},
         {"Green", "Green component control", "Green Factor", -1000, 1000, 0, "green", 500, true},
         {"Blue", "Blue component control", "Blue Factor", -1000, 1000, 0, "blue", 500, true},
         {"Lightness", "", "", 0, 1000, 500, "lightness", 500, true}},
        "",
        {},
        true};
    specs[PanelKind::tone] = {
        PanelKind::tone,
        "Tone Curve",
        {enable("Enable Tone Curve")},
        {},
        "Reset Tone Curve",
        {{"values", points({{0, 0}, {100, 150}, {255, 255}})}, {"type", Value("spline")}}};
    specs[PanelKind::sharpen] = {
        PanelKind::sharpen,
        "Sharpen",
        {enable("Enable Sharpen")},
        {{"Percent", "Strength of sharpening in percent", "amount of sharpening in %", 0, 1000, 500,
          "percent"},
         {"Radius", "Blur radius for the sharpening operation", "Sharpen radius amount", 0, 50, 20,
          "radius"},
         {"Threshold", "Threshold controls the minimum brighteness change to be sharpened.",
          "Sharpen Threshold Amount", 0, 50, 6, "threshold"}},
        "Sharpen Reset",
        {{"percent", Value(500)}, {"radius", Value(20)}, {"threshold", Value(6)}}};
    specs[PanelKind::contrast] = {
        PanelKind::contrast,
        "Contrast",
        {enable("Enable Contrast")},
        {{"Contrast Amount", "Contrast amount", "Contrast the lights and darks by how much?", -127,
          127, 0, "contrast"},
         {"Brightness Amount", "Brightness amount", "Make the image how much more bright?", -127,
          127, 0, "brightness"}},
        "Reset Contrast",
        {{"contrast", Value(0)}, {"brightness", Value(0)}}};
    specs[PanelKind::halftone] = {
        PanelKind::halftone,
        "Halftone",
        {enable("Enable Halftone"),
         {"Black", "Use black rather than white dots", "black", false, false}},
        {{"Sample", "Sample size for halftone dots", "Halftone dot size", 0, 50, 10, "sample"},
         {"Angle", "Angle for halftone dots", "Halftone dot angle", 0, 90, 22, "angle"},
         {"Oversample", "Oversampling amount for halftone-dots", "Halftone dot oversampling amount",
          0, 50, 2, "oversample"}},
        "Halftone Reset",
        {{"black", Value(false)},
         {"sample", Value(10)},
         {"angle", Value(22.0)},
         {"oversample", Value(2)},
         {"scale", Value(2)}}};
    specs[PanelKind::output] = {
        PanelKind::output,
        "Output",
        {enable("Enable Output"),
         {"Replace Image", "Replace image with this output", "replace", true, true}},
        {},
        "",
        {},
        false,
        true};
    specs[PanelKind::basic] = {
        PanelKind::basic, "Enable", {{"Enable", "Enable Operation", "enable", true, false}}};
    return specs;
}

} // namespace

PanelKind panel_kind(std::string_view name) {
    static const std::map<std::string_view, PanelKind> kinds = {
        {"crop", PanelKind::crop},           {"resample", PanelKind::resample},
        {"grayscale", PanelKind::grayscale}, {"tone", PanelKind::tone},
        {"gamma", PanelKind::gamma},         {"unsharp_mask", PanelKind::sharpen},
        {"dither", PanelKind::dither},       {"output", PanelKind::output},
        {"contrast", PanelKind::contrast},   {"halftone", PanelKind::halftone}};
    const auto it = kinds.find(name);
    return it == kinds.end() ? PanelKind::basic : it->second;
}

const StepPanelSpec& panel_spec(PanelKind kind) {
    static const std::map<PanelKind, StepPanelSpec> specs = make_specs();
    return specs.at(kind);
}

const std::vector<std::string>& dither_choices() {
    static const std::vector<std::string> choices = {
        "Floyd-Steinberg", "Jarvis, Judice, Ninke", "Stucki",     "Atkinson", "Burkes",
        "Sierra",          "Ordered 4x4",           "Ordered 8x8"};
    return choices;
}

std::vector<std::string> StepFields::attribute_names() const {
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
        if (!value.is_bool())
            return SetResult::BadValue;
        step_->enable = value.as_bool();
        return SetResult::Ok;
    }
    step_->fields.set(std::string(name), std::move(value));
    return SetResult::Ok;
}

StepPanelRules::StepPanelRules(const StepPanelSpec& spec, planning::ScriptStep& step,
                               std::function<void()> changed)
    : spec_(&spec)
    , step_(&step)
    , changed_(std::move(changed)) {}

int StepPanelRules::position(std::size_t slider) const {
    const SliderRow& row = spec_->sliders.at(slider);
    const Value* v = step_->field(row.field);
    const std::optional<double> real = v && v->is_number() ? v->to_real() : std::nullopt;
    if (!real || !std::isfinite(*real))
        return row.initial;
    return static_cast<int>(std::trunc(*real * row.scale));
}

std::string StepPanelRules::text(std::size_t slider) const {
    const SliderRow& row = spec_->sliders.at(slider);
    const Value* v = step_->field(row.field);
    if (!v)
        return row.real ? real_repr(static_cast<double>(row.initial) / row.scale)
                        : std::to_string(row.initial);
    return str_of(*v);
}

void StepPanelRules::write_slider(std::size_t slider, int position) {
    const SliderRow& row = spec_->sliders.at(slider);
    step_->fields.set(row.field, row.real ? Value(static_cast<double>(position) / row.scale)
                                          : Value(position / row.scale));
}

void StepPanelRules::slider_moved(std::size_t slider, const std::vector<int>& positions) {
    if (spec_->sliders_write_all) {
        for (std::size_t i = 0; i < spec_->sliders.size() && i < positions.size(); ++i)
            write_slider(i, positions[i]);
    } else {
        write_slider(slider, positions.at(slider));
    }
    notify();
}

void StepPanelRules::check_changed(std::size_t check, bool ticked) {
    StepFields(*step_).set_attr(spec_->checks.at(check).field, Value(ticked));
    notify();
}

bool StepPanelRules::checked(std::size_t check) const {
    const CheckRow& row = spec_->checks.at(check);
    const std::optional<Value> v = StepFields(*step_).get_attr(row.field);
    return v ? v->truthy() : row.initial;
}

void StepPanelRules::reset() {
    for (const auto& [field, value] : spec_->reset_values)
        step_->fields.set(field, value);
    notify();
}

void StepPanelRules::notify() {
    if (!spec_->silent && changed_)
        changed_();
}

std::string basic_enable_label(const planning::ScriptStep& step, const std::string& pattern) {
    return format_text(pattern, {Value(step.name)});
}

} // namespace vantrel::gui
