/*
 * Presenters behind the path, text and image property windows. Each keeps the element last passed
 * to show and ignores edits while that element is null. It reads and writes the element only
 * inside a model-lock scope and calls views, prompts and hooks outside those scopes. Paint and
 * text edits mark the element altered in the store, image steps go through set_image_step, and
 * most edits end by announcing the element through the changed and refresh_scene hooks.
 */
#include "gui/windows/element_property.h"

#include "gui/menu/menu_actions.h"
#include "gui/windows/image_rules.h"
#include "kernel/elements/model_lock.h"

namespace vantrel::gui {

namespace {

// Calls changed first, then refresh_scene; an empty hook is skipped.
void announce(const ElementHooks& hooks, const elements::ElementPtr& element) {
    if (hooks.changed)
        hooks.changed(element);
    if (hooks.refresh_scene)
        hooks.refresh_scene();
}

// Treats an absent colour and a colour without a value (a "none" paint) alike, so views get
// nothing in both cases.
std::optional<geom::Color> valued(const std::optional<geom::Color>& colour) {
    if (colour && colour->has_value())
        return colour;
    return std::nullopt;
}

} // namespace

// --- Path ---

PathProperty::PathProperty(PathPropertyView& view, elements::Elemental& store, ElementHooks hooks)
    : view_(view)
    , store_(store)
    , hooks_(std::move(hooks)) {}

void PathProperty::show(const elements::ElementPtr& element) {
    // The element is stored before the null check, so showing null clears the target and every
    // later edit returns early.
    element_ = element;
    if (!element_)
        return;
    std::string id;
    std::optional<geom::Color> background;
    {
        auto lock = elements::lock_model();
        // An element without an id shows an empty field.
        if (const std::string* found = element_->values.find("id"))
            id = *found;
        // This is read under the same lock as the id, so the field and its background come from
        // one state of the element.
        background = id_background(*element_);
    }
    view_.show_id(id);
    view_.show_id_background(background);
}

void PathProperty::id_edited(const std::string& id) {
    if (!element_)
        return;
    {
        auto lock = elements::lock_model();
        // An id edit announces only through changed; it neither marks the element altered nor
        // refreshes the scene.
        element_->values.set("id", id);
    }
    if (hooks_.changed)
        hooks_.changed(element_);
}

void PathProperty::paint_chosen(PaintBox box, const std::optional<geom::Color>& colour) {
    if (!element_)
        return;
    std::optional<geom::Color> background;
    {
        auto lock = elements::lock_model();
        apply_paint(*element_, box, colour);
        // This is recomputed after the paint, so a red stroke turns the id background red, and a
        // stroke of none turns it to nothing.
        background = id_background(*element_);
    }
    store_.altered(element_);
    // Only a stroke changes the id background; a fill leaves the field as it was.
    if (box == PaintBox::stroke)
        view_.show_id_background(background);
    store_.emphasize(element_);
    if (hooks_.console) {
        // Declassify comes before classify, so the element leaves its old operations before it is
        // sorted by its new colour.
        hooks_.console("declassify");
        hooks_.console("classify");
    }
    announce(hooks_, element_);
}

// --- Text ---

TextProperty::TextProperty(TextPropertyView& view, elements::Elemental& store, Prompts& prompts,
                           ElementHooks hooks)
    : view_(view)
    , store_(store)
    , prompts_(prompts)
    , hooks_(std::move(hooks)) {}

std::optional<FontChoice> TextProperty::font_of(const elements::Element& element) {
    const auto* text = element.text();
    // With no text payload or no family, the result is nothing, and the label keeps its own font.
    if (!text || text->font_family.empty())
        return std::nullopt;
    FontChoice font{.family = text->font_family,
                    .size = text->font_size,
                    .weight = text->font_weight,
                    .style = text->font_style,
                    .colour = {}};
    if (auto fill = valued(element.fill))
        font.colour = fill->argb() & 0xffffff;
    return font;
}

void TextProperty::show(const elements::ElementPtr& element) {
    element_ = element;
    // A non-text element is still kept as the target, but nothing is shown; every text edit checks
    // is_text again. Showing refreshes the scene but is not announced as a change.
    if (!element_ || !element_->is_text())
        return;
    std::string text;
    {
        auto lock = elements::lock_model();
        text = element_->text()->text;
    }
    view_.show_text(text);
    update_label();
    if (hooks_.refresh_scene)
        hooks_.refresh_scene();
}

void TextProperty::update_label() {
    std::string text;
    std::optional<FontChoice> font;
    std::optional<geom::Color> colour;
    {
        auto lock = elements::lock_model();
        // This assumes element_ is a non-null text element, which show and every caller of edited
        // have already checked.
        text = element_->text()->text;
        font = font_of(*element_);
        colour = valued(element_->fill);
    }
    view_.show_label(text, font, colour);
}

// The renderer keeps a text's layout in its cache: a new text or font must drop it.
void TextProperty::edited() {
    store_.altered(element_);
    update_label();
    announce(hooks_, element_);
}

void TextProperty::text_edited(const std::string& text) {
    if (!element_ || !element_->is_text())
        return;
    {
        auto lock = elements::lock_model();
        element_->text()->text = text;
    }
    edited();
}

void TextProperty::font_clicked() {
    if (!element_ || !element_->is_text())
        return;
    std::optional<FontChoice> initial;
    {
        auto lock = elements::lock_model();
        initial = font_of(*element_);
    }
    // The font dialog runs outside the lock. A cancel returns before any write or announcement.
    auto chosen = prompts_.font(initial);
    if (!chosen)
        return;
    {
        auto lock = elements::lock_model();
        auto& payload = *element_->text();
        payload.font_family = chosen->family;
        payload.font_size = chosen->size;
        payload.font_weight = chosen->weight;
        payload.font_style = chosen->style;
        if (chosen->colour)
            apply_paint(*element_, PaintBox::fill, geom::Color::from_argb(*chosen->colour));
    }
    edited();
}

void TextProperty::paint_chosen(PaintBox box, const std::optional<geom::Color>& colour) {
    if (!element_ || !element_->is_text())
        return;
    {
        auto lock = elements::lock_model();
        apply_paint(*element_, box, colour);
    }
    edited();
}

// --- Image ---

ImageProperty::ImageProperty(ImagePropertyView& view, elements::Elemental& store,
                             ElementHooks hooks)
    : view_(view)
    , store_(store)
    , hooks_(std::move(hooks)) {}

void ImageProperty::show(const elements::ElementPtr& element) {
    element_ = element;
    if (!element_)
        return;
    std::int64_t step = 1;
    std::array<std::string, 4> position;
    {
        auto lock = elements::lock_model();
        step = shown_image_step(*element_);
        position = image_position_texts(*element_);
    }
    // The DPI entry is nothing when the step matches no entry, such as step 12.
    view_.show_step(step, StepDpiPair::entry_of_step(step));
    view_.show_position(position);
}

void ImageProperty::step_chosen(std::int64_t step) {
    // A step outside the range is dropped without touching the view; after 64, the view still
    // shows the previous step.
    if (step < IMAGE_STEP_MIN || step > IMAGE_STEP_MAX)
        return;
    apply(step);
}

void ImageProperty::dpi_chosen(int entry) {
    // An entry that maps to no step is ignored.
    if (auto step = StepDpiPair::step_of_entry(entry))
        apply(*step);
}

void ImageProperty::apply(std::int64_t step) {
    if (!element_ || !element_->is_image())
        return;
    // The position fields are not shown again, so they keep the texts from show even after the
    // matrix is rescaled.
    set_image_step(store_, element_, static_cast<int>(step));
    view_.show_step(step, StepDpiPair::entry_of_step(step));
    announce(hooks_, element_);
}

} // namespace vantrel::gui
