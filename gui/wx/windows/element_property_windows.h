/*
 * Three wx tool windows, each a ToolWindow that privately implements one view interface from the
 * presenter header and owns the matching presenter through a unique_ptr. The presenter decides
 * what is shown by calling the private show_ overrides. on_open and restore are the ToolWindow
 * hooks for the first and a later opening. Control pointers start as nullptr and are reached from
 * outside only through the public accessors.
 */
#pragma once
// The path, text and image windows: each edits one element and points itself at another on a
// second open. The rules are in gui/windows/element_property.h; these only show and report.
#include "gui/windows/element_property.h"
#include "gui/wx/windows/colour_palette_panel.h"
#include "gui/wx/windows/number_field.h"
#include "gui/wx/windows/tool_window.h"

#include <memory>

// Forward declarations are enough because the header holds only pointers to these controls; the
// full wx headers are needed only where the windows are built.
class wxComboBox;
class wxStaticText;
class wxTextCtrl;

namespace vantrel::gui {

// Sends what an element window's edits announce on the window's device.
ElementHooks element_hooks(ToolWindow& window, bool refresh_with_zero);

// Private inheritance of the view stops outside code from converting the window to its view, so
// only the window itself can hand that interface to its presenter.
class PathPropertyWindow final : public ToolWindow, private PathPropertyView {
public:
    PathPropertyWindow(Device& device, const OpenArgs& args);
    void restore(const OpenArgs& args) override;

    wxTextCtrl* id_field() const { return id_; }
    ColourPalettePanel* palette() const { return palette_; }

private:
    void on_open(Channel& channel) override;
    void show_id(const std::string& id) override;
    void show_id_background(std::optional<geom::Color> colour) override;

    elements::ElementPtr initial_;
    std::unique_ptr<PathProperty> presenter_;
    wxTextCtrl* id_ = nullptr;
    ColourPalettePanel* palette_ = nullptr;
    bool filling_ = false;
};

class TextPropertyWindow final : public ToolWindow, private TextPropertyView {
public:
    TextPropertyWindow(Device& device, const OpenArgs& args);
    void restore(const OpenArgs& args) override;

    wxTextCtrl* text_field() const { return text_; }
    wxStaticText* label() const { return label_; }

private:
    void on_open(Channel& channel) override;
    void show_text(const std::string& text) override;
    void show_label(const std::string& text, const std::optional<FontChoice>& font,
                    std::optional<geom::Color> colour) override;

    elements::ElementPtr initial_;
    std::unique_ptr<TextProperty> presenter_;
    wxTextCtrl* text_ = nullptr;
    wxStaticText* label_ = nullptr;
    bool filling_ = false;
};

class ImagePropertyWindow final : public ToolWindow, private ImagePropertyView {
public:
    ImagePropertyWindow(Device& device, const OpenArgs& args);
    void restore(const OpenArgs& args) override;

    NumberField* step_field() const { return step_; }
    wxComboBox* dpi_list() const { return dpi_; }

private:
    void on_open(Channel& channel) override;
    void show_step(std::int64_t step, std::optional<int> dpi_entry) override;
    void show_position(const std::array<std::string, 4>& texts) override;

    elements::ElementPtr initial_;
    std::unique_ptr<ImageProperty> presenter_;
    NumberField* step_ = nullptr;
    wxComboBox* dpi_ = nullptr;
    // Value-initialised to four nullptrs, one field for each of the four texts that show_position
    // receives.
    std::array<wxTextCtrl*, 4> position_{};
};

} // namespace vantrel::gui
