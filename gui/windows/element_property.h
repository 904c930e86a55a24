#pragma once
// The presenters of the path, text and image windows: each edits one element of the store in
// place, under the model lock, and announces the edit through its hooks (the window sends
// element_property_update with the element and refresh_scene). Showing an element is never an
// edit of it.
#include "gui/prompts.h"
#include "gui/windows/colour_palette.h"
#include "gui/windows/step_dpi_pair.h"
#include "kernel/elements/elemental.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace vantrel::gui {

struct ElementHooks {
    std::function<void(const elements::ElementPtr&)> changed = {};
    std::function<void()> refresh_scene = {};
    // A line for the device's console.
    std::function<void(const std::string&)> console = {};
};

// --- Path ---

class PathPropertyView {
public:
    virtual ~PathPropertyView() = default;
    // Puts the id into its field without it counting as typing.
    virtual void show_id(const std::string& id) = 0;
    // The id field's background; nothing for white.
    virtual void show_id_background(std::optional<geom::Color> colour) = 0;
};

class PathProperty {
public:
    PathProperty(PathPropertyView& view, elements::Elemental& store, ElementHooks hooks);

    void show(const elements::ElementPtr& element);
    void id_edited(const std::string& id);
    // A palette button: its colour, or nothing for "none". The element leaves its operations
    // and is classified again by its new colour.
    void paint_chosen(PaintBox box, const std::optional<geom::Color>& colour);

private:
    PathPropertyView& view_;
    elements::Elemental& store_;
    ElementHooks hooks_;
    elements::ElementPtr element_;
};

// --- Text ---

class TextPropertyView {
public:
    virtual ~TextPropertyView() = default;
    virtual void show_text(const std::string& text) = 0;
    // The preview label: its text, the element's font when it has one, and its colour
    // (nothing keeps the label's colour as it is).
    virtual void show_label(const std::string& text, const std::optional<FontChoice>& font,
                            std::optional<geom::Color> colour) = 0;
};

class TextProperty {
public:
    TextProperty(TextPropertyView& view, elements::Elemental& store, Prompts& prompts,
                 ElementHooks hooks);

    void show(const elements::ElementPtr& element);
    void text_edited(const std::string& text);
    void font_clicked();
    void paint_chosen(PaintBox box, const std::optional<geom::Color>& colour);

    // The element's font; nothing when it has none.
    static std::optional<FontChoice> font_of(const elements::Element& element);

private:
    void update_label();
    void edited();

    TextPropertyView& view_;
    elements::Elemental& store_;
    Prompts& prompts_;
    ElementHooks hooks_;
    elements::ElementPtr element_;
};

// --- Image ---

class ImagePropertyView {
public:
    virtual ~ImagePropertyView() = default;
    // The spin's step and the DPI list's entry (nothing: no entry selected).
    virtual void show_step(std::int64_t step, std::optional<int> dpi_entry) = 0;
    // X, Y, width, height.
    virtual void show_position(const std::array<std::string, 4>& texts) = 0;
};

class ImageProperty {
public:
    ImageProperty(ImagePropertyView& view, elements::Elemental& store, ElementHooks hooks);

    const StepDpiPair& steps() const { return steps_; }
    void show(const elements::ElementPtr& element);
    // The spin field's step (1 to 63).
    void step_chosen(std::int64_t step);
    // An entry of the DPI list.
    void dpi_chosen(int entry);

private:
    void apply(std::int64_t step);

    ImagePropertyView& view_;
    elements::Elemental& store_;
    ElementHooks hooks_;
    StepDpiPair steps_{DpiRounding::truncate};
    elements::ElementPtr element_;
};

} // namespace vantrel::gui
