/*
 * Presents one laser operation in the operation window. rows() builds the setting boxes, each of
 * whose rows reports back through after_edit; show() binds them to an operation through a
 * LockedTarget and fills the view, while the kind, colour and preview paths work beside them.
 * Reads and writes of the operation's fields here happen under elements::lock_model(), and the
 * view is called only after each lock's scope has ended. Edits reach the outside through
 * announce(), which does nothing until an operation is shown, and showing or hiding the advanced
 * half never announces.
 */
#include "gui/windows/operation_property.h"

#include "gui/windows/row_checks.h"

namespace vantrel::gui {

namespace {

using elements::LaserOperation;

// A check box row whose fallback is the given bool; it sets no bounds.
SettingRow check_row(const char* key, bool fallback, const char* label, const char* tooltip) {
    return {.key = key,
            .fallback = Value(fallback),
            .kind = ControlKind::Check,
            .label = label,
            .tooltip = tooltip};
}

// A text field of a whole number ("12.5" is refused).
SettingRow whole_row(const char* key, const char* label, const char* tooltip, double min) {
    // The fallback is 1 and only the lower bound is set, so min decides whether 0 is allowed:
    // raster step and passes pass 1, dot length passes 0.
    return {.key = key,
            .fallback = Value(std::int64_t{1}),
            .kind = ControlKind::Text,
            .label = label,
            .tooltip = tooltip,
            .min = min};
}

// A start preference, -1 to 1 (shown only).
SettingRow preference_row(const char* key, const char* label) {
    // The fallback 0 is the slider's middle.
    return {.key = key,
            .fallback = Value(std::int64_t{0}),
            .kind = ControlKind::Slider,
            .label = label,
            .min = -1,
            .max = 1};
}

} // namespace

// boxes_ is built from rows() in the initialiser list. Its after callbacks capture this, but they
// run only on later edits, by which time op_ and the members declared after boxes_ exist.
OperationProperty::OperationProperty(OperationPropertyView& view, Prompts& prompts, Hooks hooks)
    : view_(view)
    , prompts_(prompts)
    , hooks_(std::move(hooks))
    , boxes_(rows()) {}

SettingBoxes::Spec OperationProperty::rows() {
    // Overscan takes its values through overscan_check rather than a min. The raster_direction
    // choices are indexed 0 to 4 in the order listed, 4 being Crosshatch.
    SettingBoxes::Spec boxes{
        {"Layer",
         {check_row("output", true, "Output", "Output This Layer"),
          check_row("show", true, "Show", "Show This Layer")}},
        {"Speed (mm/s)",
         {{.key = "speed",
           .fallback = Value(20.0),
           .kind = ControlKind::Real,
           .tooltip = "Speed at which to perform the action in mm/s.",
           .max = SPEED_MAX_MM_S,
           .check = speed_check}}},
        {"Power (ppi)",
         {{.key = "power",
           .fallback = Value(1000.0),
           .kind = ControlKind::Real,
           .tooltip = "1000 always on. 500 it's half power (fire every other step). This is "
                      "software PPI control."}}},
        {"Raster",
         {whole_row("raster_step", "Raster Step (mils)",
                    "Scan gap / step size, is the distance between scanlines in a raster "
                    "engrave. Distance here is in 1/1000th of an inch.",
                    1),
          {.key = "overscan",
           .fallback = Value(std::int64_t{20}),
           .kind = ControlKind::Text,
           .label = "Overscan (mils)",
           .tooltip = "Overscan amount",
           .check = overscan_check},
          {.key = "raster_direction",
           .fallback = Value(std::int64_t{0}),
           .kind = ControlKind::Choice,
           .label = "Raster Direction",
           .tooltip = "Direction to perform a raster",
           .choices = {"Top To Bottom", "Bottom To Top", "Right To Left", "Left To Right",
                       "Crosshatch"}},
          {.key = "raster_swing",
           .fallback = Value(std::int64_t{0}),
           .kind = ControlKind::Choice,
           .label = "Directional Raster",
           .tooltip = "Rastering on forward and backswing or only forward swing?",
           .choices = {"Bidirectional", "Unidirectional"}}}},
        {"Start Preference",
         {preference_row("raster_preference_top", "Top"),
          preference_row("raster_preference_left", "Left"),
          preference_row("raster_preference_right", "Right"),
          preference_row("raster_preference_bottom", "Bottom")}},
        {"Options", {check_row("advanced", false, "Advanced", "Turn on advanced options?")}},
        {"Speedcode Advanced",
         {check_row("dratio_custom", false, "Custom D-Ratio",
                    "Enables the ability to modify the diagonal ratio."),
          {.key = "dratio",
           .fallback = Value(0.261),
           .kind = ControlKind::Real,
           .label = "D-Ratio",
           .tooltip = "Diagonal ratio is the ratio of additional time needed to perform a "
                      "diagonal step rather than an orthogonal step. (0.261 default)"},
          check_row("acceleration_custom", false, "Acceleration",
                    "Enables the ability to modify the acceleration factor."),
          {.key = "acceleration",
           .fallback = Value(std::int64_t{1}),
           .kind = ControlKind::Slider,
           .label = "Factor",
           .tooltip = "Acceleration Factor Override",
           .min = 1,
           .max = 4}}},
        {"PPI Advanced",
         {check_row("dot_length_custom", false, "Dot Length (mils)", "Enable Dot Length Feature"),
          whole_row("dot_length", "Length", "PPI minimum on length for making dash patterns", 0),
          check_row("group_pulses", false, "Group Pulses",
                    "Attempts to adjust the pulse grouping for data efficiency.")}},
        {"Passes",
         {check_row("passes_custom", false, "Passes", "Enable Passes"),
          whole_row("passes", "Count", "Run operation how many times?", 1)}},
    };
    // Every row in every box gets the same after callback. The key is copied into the lambda, so
    // after_edit can dispatch on it after the spec has been moved into SettingBoxes.
    for (auto& [title, rows] : boxes)
        for (auto& row : rows)
            row.after = [this, key = row.key](const Value& value) { after_edit(key, value); };
    return boxes;
}

// Runs the side effects that a key has, then announces once; keys with no case here only announce.
void OperationProperty::after_edit(const std::string& key, const Value& value) {
    if (key == "advanced") {
        const bool shown = value.truthy();
        // operation_frame_size gives a frame 612 wide with the advanced half and 350 without, both
        // 500 high.
        view_.show_advanced(shown, operation_frame_size(shown));
        return; // showing more controls is no edit of the operation
    }
    // Whether the d-ratio field is enabled depends on the kind too, so the whole KindEffects is
    // recomputed for the current shown_kind_. A raster direction that is not an integer is
    // forwarded as 0, and without a direction_chosen hook nothing is forwarded but the edit is
    // still announced.
    if (key == "dratio_custom")
        view_.show_kind_effects(kind_effects(shown_kind_, value.truthy()));
    else if (key == "acceleration_custom")
        view_.enable_acceleration(value.truthy());
    else if (key == "passes_custom")
        view_.enable_passes(value.truthy());
    else if (key == "raster_direction" && hooks_.direction_chosen)
        hooks_.direction_chosen(value.to_int().value_or(0));
    else if (key == "raster_step") {
        preview_step_.reset();
        view_.redraw_preview();
    }
    // Every key except advanced gets here, so each call of after_edit announces once.
    announce();
}

void OperationProperty::announce() {
    // Nothing is announced before show() has bound an operation, or when no changed hook was
    // given.
    if (op_ && hooks_.changed)
        hooks_.changed(op_);
}

void OperationProperty::show(const elements::OperationPtr& op) {
    // target_ is replaced before binding, so the boxes never keep the previous operation's target.
    // A null op binds them to no target and returns before the view is touched.
    op_ = op;
    target_ = op ? std::make_unique<LockedTarget<LaserOperation>>(op) : nullptr;
    boxes_.bind(target_.get());
    if (!op_)
        return;
    bool advanced = false, acceleration = false, passes = false;
    std::optional<geom::Color> colour;
    {
        // Everything the view needs is read under one lock and shown after the lock is released. A
        // kind outside OPERATION_KINDS leaves shown_kind_ as it was, so apply_kind then writes the
        // previously shown kind into this operation.
        auto lock = elements::lock_model();
        if (auto index = kind_index(op_->operation))
            shown_kind_ = *index;
        advanced = op_->advanced;
        acceleration = op_->acceleration_custom;
        passes = op_->passes_custom;
        // colour stays empty when the operation has none.
        if (op_->color.has_value())
            colour = op_->color;
    }
    view_.show_kind(shown_kind_);
    view_.show_colour(colour);
    view_.enable_acceleration(acceleration);
    view_.enable_passes(passes);
    view_.show_advanced(advanced, operation_frame_size(advanced));
    // The new operation may have a different step, so the cached lines are dropped.
    preview_step_.reset();
    // apply_kind both writes the kind and announces; that is the only announcement an opening
    // makes.
    apply_kind();
}

void OperationProperty::kind_chosen(int index) {
    // An index outside the list is ignored: nothing is written or announced.
    if (index < 0 || index >= static_cast<int>(OPERATION_KINDS.size()))
        return;
    shown_kind_ = index;
    apply_kind();
}

void OperationProperty::apply_kind() {
    if (!op_)
        return;
    bool dratio_custom = false;
    {
        auto lock = elements::lock_model();
        // shown_kind_ is always a valid index here: it starts at 0, kind_chosen checks it, and
        // show sets it only from kind_index.
        op_->operation = OPERATION_KINDS[shown_kind_];
        dratio_custom = op_->dratio_custom;
    }
    // Back from "Pass Through", the step field shows the operation's step again.
    boxes_.refill();
    // dratio_custom comes from the operation, so the d-ratio field follows the stored check.
    view_.show_kind_effects(kind_effects(shown_kind_, dratio_custom));
    announce();
}

void OperationProperty::colour_clicked() {
    if (!op_)
        return;
    // The dialog gets the colour as 24-bit RGB with the alpha byte masked off, or nothing when the
    // operation has no colour.
    std::optional<std::uint32_t> initial;
    {
        auto lock = elements::lock_model();
        if (op_->color.has_value())
            initial = op_->color.argb() & 0xffffff;
    }
    // Any answer is masked to 24 bits and made opaque; for example 0xff0000 becomes ARGB
    // 0xffff0000.
    if (auto rgb = prompts_.colour(initial)) {
        const auto colour = geom::Color::from_argb(0xff000000u | (*rgb & 0xffffff));
        {
            auto lock = elements::lock_model();
            op_->color = colour;
        }
        view_.show_colour(colour);
    }
    announce();
}

const std::vector<PreviewSegment>& OperationProperty::preview(int width, int height) {
    // With no operation the step is 1, which gives 20 lines.
    std::int64_t step = 1;
    if (op_) {
        auto lock = elements::lock_model();
        step = op_->raster_step;
    }
    // The lines are rebuilt only when the step or the panel size changed. The returned reference
    // is to the cached vector, whose contents a later rebuilding call replaces.
    if (preview_step_ != step || width != preview_width_ || height != preview_height_) {
        preview_ = preview_lines(step, width, height);
        preview_step_ = step;
        preview_width_ = width;
        preview_height_ = height;
    }
    return preview_;
}

} // namespace vantrel::gui
